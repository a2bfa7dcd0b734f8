#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class Language;
class QLabel;
class QPushButton;
class QTextEdit;

// The About box: the program's version and the licence agreement that lies
// beside the program, in the interface language. Every opening builds a new
// box (global Sobre while it is open).
class TSobre : public QDialog {
    Q_OBJECT
public:
    explicit TSobre(QWidget* owner = nullptr);
    ~TSobre() override;

    // Where the licence-agreement files are looked for: the program's folder.
    std::string AgreementFolder;

    QLabel* Image2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Versao = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* VersaoCompilada = nullptr;
    QLabel* lblGerenciadorRemoto = nullptr;
    QTextEdit* Contrato = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* LogoING = nullptr;
    QLabel* LogoESP = nullptr;

public slots:
    // Escape closes the box with OK, as the OK button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ApplyLanguage();
    void LoadAgreement();

    std::unique_ptr<Language> m_language;
    std::int32_t m_shownLanguage = 0;
    bool m_agreementLoaded = false;
};

extern TSobre* Sobre;

// The maker's logo drawn for a language's About box and splash screen:
// 1 and 4 the Portuguese one, 2 English, 3 Spanish.
QPixmap PaintAboutLogo(std::int32_t languageNumber);
