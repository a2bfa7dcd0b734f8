/*
 * Edits one settings object, ConfigToChange, in a modal dialog: the supervisor's name, e-mail and
 * password, and the GPRS options. The caller assigns the object and calls ShowModal; showEvent
 * fills the fields from it and btnOKClick copies them back. Password changes take another path:
 * the register, change and remove buttons write to the object at once, without waiting for OK.
 * AskPasswordOnOk links the two paths, deciding whether OK must first ask for the password.
 */
#include "ui/Configuracao.h"

#include "core/Geral.h"
#include "core/Language.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/bsSkinBevel.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinPanel.h"
#include "platform/bsSkinSpinEdit.h"
#include "ui/EditarSenha.h"
#include "ui/GetSenha.h"
#include "ui/FormControls.h"
#include "ui/Languages_viewer.h"

#include <QLabel>

TfrmConfiguracao* frmConfiguracao = nullptr;

TfrmConfiguracao::TfrmConfiguracao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmConfiguracao"));
    // CustomizeWindowHint drops the default title bar buttons, so the window keeps a title but no
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(528, 261);

    // The panels fill the fixed width: 8 + 314 leaves an 8 pixel gap before 330, and 330 + 190 =
    // 520 leaves the same margin at the right of 528.
    bsSkinPanel1 = new TbsSkinPanel(this);
    bsSkinPanel1->setObjectName(QStringLiteral("bsSkinPanel1"));
    bsSkinPanel1->setGeometry(8, 8, 314, 200);
    bsSkinPanel2 = new TbsSkinPanel(this);
    bsSkinPanel2->setObjectName(QStringLiteral("bsSkinPanel2"));
    bsSkinPanel2->setGeometry(330, 8, 190, 200);
    bsSkinBevel1 = new TbsSkinBevel(this);
    bsSkinBevel1->setParent(this);
    bsSkinBevel1->setObjectName(QStringLiteral("bsSkinBevel1"));
    bsSkinBevel1->setGeometry(8, 214, 512, 4);

    // The supervisor and the password, on the left.
    Label1 = MakeLabel(bsSkinPanel1, "Label1", 12, 8, 290);
    edtNome = MakeEdit(this, bsSkinPanel1, "edtNome", 12, 26, 290, 0);
    Label2 = MakeLabel(bsSkinPanel1, "Label2", 12, 54, 290);
    edtEmail = MakeEdit(this, bsSkinPanel1, "edtEmail", 12, 72, 290, 0);
    Label3 = MakeLabel(bsSkinPanel1, "Label3", 12, 104, 290);
    btnCadastrar = MakeButton(bsSkinPanel1, "btnCadastrar", 12, 124);
    btnAlterar = MakeButton(bsSkinPanel1, "btnAlterar", 95, 124);
    btnRemover = MakeButton(bsSkinPanel1, "btnRemover", 178, 124);
    ckSenhaSair = MakeCheck(this, bsSkinPanel1, "ckSenhaSair", 12, 160, 290, 20);

    // The GPRS modules, on the right.
    ckAguardarGPRS = MakeCheck(this, bsSkinPanel2, "ckAguardarGPRS", 10, 10, 170, 40);
    Label4 = MakeLabel(bsSkinPanel2, "Label4", 10, 60, 170);
    edtPortaGPRS = new TbsSkinSpinEdit(bsSkinPanel2);
    edtPortaGPRS->setObjectName(QStringLiteral("edtPortaGPRS"));
    edtPortaGPRS->setGeometry(10, 78, 100, 21);
    // A TCP port: the module server refuses any other rather than wrap it.
    edtPortaGPRS->setRange(1, 65535);

    btnOK = MakeButton(this, "btnOK", 352, 228);
    btnOK->setDefault(true);
    btnCancelar = MakeButton(this, "btnCancelar", 440, 228);

    connect(btnCadastrar, &QPushButton::clicked, this, [this] { btnCadastrarClick(); });
    // Registering and changing share one handler; UpdatePasswordButtons enables just one of the
    // two buttons at a time.
    connect(btnAlterar, &QPushButton::clicked, this, [this] { btnCadastrarClick(); });
    connect(btnRemover, &QPushButton::clicked, this, [this] { btnRemoverClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });

    m_language = std::make_unique<Language>(ConfiguracaoTable, ConfiguracaoTableRows, CurrentLanguageNumber());
    // Translated once, at construction.
    std::int32_t shown = 0;
    // Needs every control to exist already, as it goes through the form to set the texts.
    ApplyFormLanguage(*m_language, shown, CurrentLanguageNumber(), this, true, true);
    // Comes after the translation so that it works on the caption in the current language.
    WrapCaption(ckAguardarGPRS);
}

TfrmConfiguracao::~TfrmConfiguracao()
{
    // Another instance being destroyed must not clear the global pointer.
    if (frmConfiguracao == this)
        frmConfiguracao = nullptr;
}

int TfrmConfiguracao::ShowModal()
{
    // The button handlers use ConfigToChange without testing it, so a missing object is refused
    // before the dialog opens.
    if (!ConfigToChange)
        throw Exception("Property 'ConfigToChange' must be assigned.");
    return exec();
}

// Reloads on each show, so a reopened dialog drops field edits that were not accepted with OK.
void TfrmConfiguracao::showEvent(QShowEvent* event)
{
    if (ConfigToChange) {
        edtNome->SetText(ConfigToChange->AdmName);
        edtEmail->SetText(DecryptStoredText(ConfigToChange->AdmEmail));
        ckSenhaSair->SetChecked(ConfigToChange->PwToClose);
        // Taken at show time: a password that already existed must be confirmed before OK stores
        // anything.
        AskPasswordOnOk = !ConfigToChange->AdmPassword.empty();
        UpdatePasswordButtons();
        ckAguardarGPRS->SetChecked(ConfigToChange->WaitGprs);
        edtPortaGPRS->SetValue(ConfigToChange->GprsPort);
    }
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

void TfrmConfiguracao::UpdatePasswordButtons()
{
    const bool hasPassword = !ConfigToChange->AdmPassword.empty();
    btnCadastrar->setEnabled(!hasPassword);
    btnAlterar->setEnabled(hasPassword);
    btnRemover->setEnabled(hasPassword);
    ckSenhaSair->setEnabled(hasPassword);
}

// False both when the prompt is cancelled and when the password does not match, so callers give
// the same message for either.
bool TfrmConfiguracao::AskPassword()
{
    TfrmGetSenha prompt(this);
    prompt.SetForgotLinkVisible(false);
    prompt.exec();
    if (prompt.DialogResult != TfrmGetSenha::ResultOk)
        return false;
    return ConfigToChange->CheckPassword(prompt.Password());
}

void TfrmConfiguracao::ShowInvalidPassword()
{
    SkinMessageBox().MessageDlg(m_language->Text("MSG_SENHA_DB_INVALIDA"), FromQString(windowTitle()), mtError, {mbOK});
}

void TfrmConfiguracao::btnCadastrarClick()
{
    TfrmEditarSenha editor(this);
    editor.SetCurrentPassword(DecryptStoredText(ConfigToChange->AdmPassword));
    // Settings not bound to a data file have no provisional password.
    if (ConfigToChange->ManipulaDados)
        editor.ProvisionalPassword = ConfigToChange->GetTemporaryPassword();
    if (editor.exec() != mrOk)
        return;
    ConfigToChange->AdmPassword = EncryptStoredText(editor.NewPassword());
    UpdatePasswordButtons();
    // The password was just set in this session, so OK does not ask for it again.
    AskPasswordOnOk = false;
}

void TfrmConfiguracao::btnRemoverClick()
{
    if (!AskPassword()) {
        ShowInvalidPassword();
        return;
    }
    ConfigToChange->AdmPassword.clear();
    UpdatePasswordButtons();
}

void TfrmConfiguracao::btnOKClick()
{
    // The prompt comes last, so it opens just when needed. With a password present at show and
    // then removed, the flag is still true but the empty password skips the question.
    if (AskPasswordOnOk && !ConfigToChange->AdmPassword.empty() && !AskPassword()) {
        ShowInvalidPassword();
        return; // stays open
    }
    // Nothing is copied until the password check has passed, so a refused OK leaves these settings
    // as they were.
    ConfigToChange->AdmName = edtNome->Text();
    // Stored encrypted, matching the decryption in showEvent.
    ConfigToChange->AdmEmail = EncryptStoredText(edtEmail->Text());
    ConfigToChange->PwToClose = ckSenhaSair->Checked();
    ConfigToChange->WaitGprs = ckAguardarGPRS->Checked();
    ConfigToChange->GprsPort = edtPortaGPRS->Value();
    done(mrOk);
}

// Qt also calls this for the Esc key, so that ends with mrCancel just as the Cancel button does.
void TfrmConfiguracao::reject()
{
    done(mrCancel);
}
