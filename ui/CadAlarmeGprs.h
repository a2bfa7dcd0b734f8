#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Language;
class QComboBox;
class QLabel;
class QWheelEvent;
class TbsSkinEdit;
class TbsSkinMenuButton;
class TbsSkinNumericEdit;
class TbsSkinPanel;
class TbsSkinPopupMenu;
class TqvAlarmGprs;
class TqvAlarmVariaveisGprsList;
class TqvAlarmVariavelGprs;
struct GprsCompareValue;

// The condition symbols in the order of the condition menu; ConditionIndexOf
// gives a symbol's position in it.
int ConditionIndexOf(const std::string& text);

// One rule row of the GPRS alarm-rule editor: the rule's message, the watched
// variable, the condition and its compare values (or on/off for a digital
// variable). It edits a rule it does not own, over the variable list of the
// rule's instrument, which it does not own either: the editor keeps both
// alive while the row lives. Main thread.
class TfrmCadAlarmeGprs : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 49;

    explicit TfrmCadAlarmeGprs(QWidget* parent = nullptr);
    ~TfrmCadAlarmeGprs() override;

    TqvAlarmGprs* Alarme = nullptr;
    TqvAlarmVariaveisGprsList* Variaveis = nullptr;
    bool Selecionada = false;
    std::function<void(TfrmCadAlarmeGprs* row)> OnSelect;
    std::function<void(TfrmCadAlarmeGprs* row, QWidget* sender, Qt::KeyboardModifiers shift, int key)> OnNavigateKey;

    TbsSkinPanel* pnFundo = nullptr;
    TbsSkinEdit* edtDescricao = nullptr;
    QComboBox* cmbVariavel = nullptr;
    TbsSkinMenuButton* btnCondicao = nullptr;
    TbsSkinPopupMenu* pmCondicoes = nullptr;
    TbsSkinNumericEdit* edtValor1 = nullptr;
    QLabel* lblAte = nullptr;
    TbsSkinNumericEdit* edtValor2 = nullptr;
    QComboBox* cbLigDeslig = nullptr;

    void SetAlarm(TqvAlarmGprs* rule);
    void LoadFromAlarm();
    // Stores what the row shows into its rule; nothing without a rule or a
    // chosen variable. A compare value that is no number in range leaves the
    // rule's value as it was and is told by ValueError.
    void StoreToAlarm();
    void FillVariables();
    void SetTransparent(bool transparent);
    // The variable chosen in the row; nil when none.
    const TqvAlarmVariavelGprs* ChosenVariable() const;
    // The text of the first shown compare value that StoreToAlarm could not
    // take; nothing when both were taken.
    std::optional<std::string> ValueError() const { return m_valueError; }
    // A compare value that is a number but lies beyond what the variable's
    // data type holds: its text as typed, and the lowest and highest values
    // that fit, at the variable's decimals (in the operator's units).
    struct RangeError {
        std::string Typed;
        std::string Low;
        std::string High;
        bool operator==(const RangeError&) const = default;
    };
    // The first shown compare value StoreToAlarm found out of range (it
    // leaves the rule's value as it was); nothing when none.
    std::optional<RangeError> OutOfRange() const { return m_rangeError; }

    void pnFundoClick();
    void cmbVariavelChange();
    void btnCondicaoClick();
    void Extrafaixaexclusive1Click(int item);
    void FrameResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A compare value edit holds the exact value it was given and shows it
    // with the edit's decimals; what the user types replaces it, even a text
    // typed as it was shown.
    struct HeldValue {
        std::string exact = "0";
        bool typed = false;
    };
    void ShowValue(TbsSkinNumericEdit* edit, HeldValue& held, const std::string& exact);
    std::string ValueText(const TbsSkinNumericEdit* edit, const HeldValue& held) const;
    // The compare value to store for the variable, checked against what
    // its data type holds.
    GprsCompareValue StoredValue(const TbsSkinNumericEdit* edit, const HeldValue& held,
                                 const TqvAlarmVariavelGprs& variable) const;
    void SetValuesVisible(bool first, bool second);
    // Scrolls the list that holds the row, if any, with a wheel that no
    // control of the row takes.
    void ScrollListWith(QWheelEvent* wheel);

    HeldValue m_value1;
    HeldValue m_value2;
    std::optional<std::string> m_valueError;
    std::optional<RangeError> m_rangeError;
    std::unique_ptr<Language> m_language;
};
