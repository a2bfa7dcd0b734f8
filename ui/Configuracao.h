#pragma once

#include <QDialog>

#include <memory>

class Language;
class QLabel;
class TbsSkinBevel;
class TbsSkinButton;
class TbsSkinCheckRadioBox;
class TbsSkinEdit;
class TbsSkinPanel;
class TbsSkinSpinEdit;
class TConfiguracao;

// The options of the open data file: the supervisor's name and e-mail
// address, the file's password (register, change, remove), whether the
// password is asked before disconnecting or closing, and whether and on
// which port the viewer waits for GPRS modules. It edits a copy of the
// file's settings (ConfigToChange, not owned) that the caller stores and
// applies after OK, or discards. The address and the password stay in
// their stored (enciphered) form in the copy; the dialog holds them in
// plain only while it is shown.
class TfrmConfiguracao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfiguracao(QWidget* owner = nullptr);
    ~TfrmConfiguracao() override;

    TbsSkinPanel* bsSkinPanel1 = nullptr;
    TbsSkinPanel* bsSkinPanel2 = nullptr;
    TbsSkinBevel* bsSkinBevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    TbsSkinEdit* edtNome = nullptr;
    TbsSkinEdit* edtEmail = nullptr;
    TbsSkinButton* btnCadastrar = nullptr;
    TbsSkinButton* btnAlterar = nullptr;
    TbsSkinButton* btnRemover = nullptr;
    TbsSkinCheckRadioBox* ckSenhaSair = nullptr;
    TbsSkinCheckRadioBox* ckAguardarGPRS = nullptr;
    TbsSkinSpinEdit* edtPortaGPRS = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinButton* btnCancelar = nullptr;

    // The settings to edit; set before ShowModal.
    TConfiguracao* ConfigToChange = nullptr;
    // The file had a password when the dialog was shown and no new one was
    // entered in it: OK asks it before taking the values.
    bool AskPasswordOnOk = false;

    // Raises Exception "Property 'ConfigToChange' must be assigned." without
    // the settings; else runs the dialog and gives its modal result.
    int ShowModal();

    void btnCadastrarClick();
    void btnRemoverClick();
    void btnOKClick();

public slots:
    // Cancel and Esc: modal result cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdatePasswordButtons();
    // The file's password asked in a prompt without the forgotten-password
    // link: true when it was typed right.
    bool AskPassword();
    void ShowInvalidPassword();

    std::unique_ptr<Language> m_language;
};

extern TfrmConfiguracao* frmConfiguracao;
