#pragma once

#include <QDialog>

#include <memory>
#include <string>

class Language;
class QLabel;
class TbsSkinButton;
class TbsSkinPasswordEdit;

// Enters a data file's new password twice, with the old one when the file
// has one (the provisional password stands for the old one too). Modal; on
// OK the new password is the text of edtNewPassword. Keeps no password
// beyond its life.
class TfrmEditarSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditarSenha(QWidget* owner = nullptr);
    ~TfrmEditarSenha() override;

    QLabel* Label1 = nullptr;
    TbsSkinPasswordEdit* edtOldPassword = nullptr;
    QLabel* Label2 = nullptr;
    TbsSkinPasswordEdit* edtNewPassword = nullptr;
    QLabel* Label3 = nullptr;
    TbsSkinPasswordEdit* edtRetypePassword = nullptr;
    TbsSkinButton* Button1 = nullptr;
    TbsSkinButton* Button2 = nullptr;

    // The file's password in plain, empty when none: the old password is
    // asked exactly when there is one.
    void SetCurrentPassword(const std::string& password);
    const std::string& CurrentPassword() const { return m_currentPassword; }
    // The provisional password in plain, empty when none; set by the caller.
    std::string ProvisionalPassword;
    // The accepted new password.
    std::string NewPassword() const;

    void Button1Click();

public slots:
    // Cancel and Esc: modal result cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Puts the edits after the real width of the widest caption.
    void PlaceEditsAfterLabels();
    // Shows the warning and focuses the field; the dialog stays open.
    void Refuse(const char* key, QWidget* field);

    std::string m_currentPassword;
    std::unique_ptr<Language> m_language;
};

extern TfrmEditarSenha* frmEditarSenha;
