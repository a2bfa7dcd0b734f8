#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>

class Language;
class TbsSkinButton;
class TqvVistaChooseButton;

// Asks which kind of server to add: a local monitoring server (modal result
// 10), a QVGPRS module (20) or nothing (2, also on Esc). The main window asks
// only while the open data file waits for GPRS modules.
class TfrmSelecServCad : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResultLocal = 10;
    static constexpr int ResultGprs = 20;

    explicit TfrmSelecServCad(QWidget* owner = nullptr);
    ~TfrmSelecServCad() override;

    TqvVistaChooseButton* btnServLocal = nullptr;
    TqvVistaChooseButton* btnServGPRS = nullptr;
    TbsSkinButton* btnCancel = nullptr;

    int ShowModal() { return exec(); }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Language> m_language;
    std::int32_t m_shownLanguage = 0;
};

extern TfrmSelecServCad* frmSelecServCad;
