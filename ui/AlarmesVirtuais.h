#pragma once

#include "viewers/VirtualAlarmDialog.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class Language;
class TbsSkinButton;
class TbsSkinGroupBox;
class TbsSkinNumericEdit;
class TLabel;

// The modal dialog in which the user edits an instrument's virtual alarms:
// up to six slots of an upper and a lower limit. A passive editor: the
// instrument's viewer sets it up, shows it and reads the limits back; it
// stores, sends and checks nothing itself. Made for one edit, freed by its
// maker. Main thread.
class TfrmAlarmesVirtuais : public QDialog, public IVirtualAlarmDialog {
    Q_OBJECT
public:
    explicit TfrmAlarmesVirtuais(QWidget* owner = nullptr);
    ~TfrmAlarmesVirtuais() override;

    // Makes this dialog the one the viewers' virtual-alarm edit shows.
    static void Install();

    // The components of slot 0 to 5, and the buttons.
    TbsSkinGroupBox* Alarme[6] = {};
    TLabel* LimiteSuperior[6] = {};
    TLabel* LimiteInferior[6] = {};
    TbsSkinNumericEdit* Max[6] = {};
    TbsSkinNumericEdit* Min[6] = {};
    TbsSkinButton* btnOK = nullptr;
    TbsSkinButton* Sair = nullptr;

    std::string Caption() const override;
    void SetupSlot(std::int32_t slot, bool enabled, const std::string& caption, std::int32_t decimals) override;
    void SetUpperLimit(std::int32_t slot, std::int32_t value) override;
    void SetLowerLimit(std::int32_t slot, std::int32_t value) override;
    void SetExtraSlotsVisible(bool visible) override;
    void SetLimitLabels(std::int32_t slot, const std::string& upper, const std::string& lower) override;
    int ShowModal() override;
    bool Accepted() const override { return m_accepted; }
    VirtualAlarmSlot Slot(std::int32_t slot) const override;

    bool ExtraSlots() const { return m_extraSlots; }
    void ApplyLanguage(bool force);

    void btnOKClick();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButtons();
    // Puts each slot's edits after the real width of its limit captions and
    // widens the boxes and the dialog by what that takes (never narrower
    // than the design).
    void PlaceSlots();

    VirtualAlarmSlot m_slots[6];
    bool m_extraSlots = true;
    std::int32_t m_shownLanguage = 0;
    bool m_accepted = false;
    int m_buttonsFromBottom = 0;
    // The design's places once scaled to the screen: each box, and its edits' left.
    QRect m_designBoxes[6];
    int m_designEditLeft[6] = {};
    int m_designWidth = 0;
    std::unique_ptr<Language> m_language;
};
