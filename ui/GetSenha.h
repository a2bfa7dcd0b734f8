#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class Language;
class QLabel;
class TbsSkinButton;
class TbsSkinLinkLabel;
class TbsSkinPasswordEdit;

// The prompt for a data file's password, optionally with the link for a
// forgotten password. Modal; the caller reads DialogResult and, for 1, the
// typed password, and frees the prompt (which keeps the password no longer).
class TfrmGetSenha : public QDialog {
    Q_OBJECT
public:
    // What ended the prompt.
    enum : std::int16_t { ResultNone = 0, ResultOk = 1, ResultCancel = 2, ResultForgotten = 15 };

    explicit TfrmGetSenha(QWidget* owner = nullptr);
    ~TfrmGetSenha() override;

    QLabel* Label1 = nullptr;
    QLabel* CodLab = nullptr;
    TbsSkinPasswordEdit* Codigo = nullptr;
    TbsSkinButton* Button1 = nullptr;
    TbsSkinButton* Button2 = nullptr;
    TbsSkinLinkLabel* llSenha = nullptr;

    std::int16_t DialogResult = ResultNone;
    bool ForgotLinkVisible() const { return m_forgotLinkVisible; }
    void SetForgotLinkVisible(bool visible);
    // The typed password, plain.
    std::string Password() const;

    void Button1Click();
    void Button2Click();
    void llSenhaClick();

public slots:
    // Esc: the Cancel button.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_forgotLinkVisible = false;
    std::unique_ptr<Language> m_language;
};

extern TfrmGetSenha* frmGetSenha;
