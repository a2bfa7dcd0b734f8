/*
 * Asks for a password and reports how the prompt ended, without checking what was typed. Each way
 * out sets DialogResult and then closes with a matching modal code, so the caller can read either.
 * The link for a forgotten password starts hidden; the caller switches it on before showing the
 * prompt.
 */
#include "ui/GetSenha.h"

#include "core/Geral.h"
#include "core/Language.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinLinkLabel.h"
#include "platform/bsSkinPasswordEdit.h"
#include "ui/FormControls.h"
#include "ui/Languages_viewer.h"
#include "ui/ScreenScale.h"

#include <QLabel>

TfrmGetSenha* frmGetSenha = nullptr;

TfrmGetSenha::TfrmGetSenha(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmGetSenha"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(396, 100);

    auto centred = [this](const char* name, int top) {
        // From 8 to 388 in a dialog 396 wide, so the centred text stands on the dialog's own
        // middle.
        QLabel* label = MakeLabel(this, name, 8, top, 380);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    Label1 = centred("Label1", 8);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    CodLab = centred("CodLab", 28);

    Codigo = MakePasswordEdit(this, "Codigo", 98, 50, 200, 0);

    Button1 = MakeButton(this, "Button1", "OK", 306, 48, 80, 25, true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = MakeButton(this, "Button2", "Cancelar", 306, 76, 80, 22, false);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    llSenha = new TbsSkinLinkLabel(this);
    llSenha->setObjectName(QStringLiteral("llSenha"));
    llSenha->setGeometry(12, 85, 200, 16);
    llSenha->hide();
    connect(llSenha, &TbsSkinLinkLabel::clicked, this, [this] { llSenhaClick(); });

    m_language = std::make_unique<Language>(GetSenhaTable, GetSenhaTableRows, CurrentLanguageNumber());
    // Translated once, at construction.
    std::int32_t shown = 0;
    ApplyFormLanguage(*m_language, shown, CurrentLanguageNumber(), this, true, true);
    if (dmGlobal)
        dmGlobal->ScaleToScreen(this, ScreenPixelsPerInch());
}

TfrmGetSenha::~TfrmGetSenha()
{
    if (frmGetSenha == this)
        frmGetSenha = nullptr;
}

void TfrmGetSenha::SetForgotLinkVisible(bool visible)
{
    // Compares with the stored flag and not with llSenha->isVisible(), which is false for any
    // child while the dialog itself isn't shown.
    if (visible == m_forgotLinkVisible)
        return;
    m_forgotLinkVisible = visible;
    llSenha->setVisible(visible);
    // Shown, the link takes 105 to 121 and the dialog grows from 100 to 135 to hold it; hidden,
    // both go back.
    llSenha->move(llSenha->x(), visible ? 105 : 85);
    resize(width(), visible ? 135 : 100);
}

std::string TfrmGetSenha::Password() const
{
    return Codigo->Text();
}

void TfrmGetSenha::Button1Click()
{
    // Set before done(), which ends the modal loop and lets the caller go on to read it.
    DialogResult = ResultOk;
    done(mrOk);
}

void TfrmGetSenha::Button2Click()
{
    DialogResult = ResultCancel;
    done(mrCancel);
}

void TfrmGetSenha::reject()
{
    // Goes through the button's handler so that Esc also leaves ResultCancel; closing alone would
    // leave ResultNone.
    Button2Click();
}

void TfrmGetSenha::llSenhaClick()
{
    // Any answer but Yes returns to the prompt, with the typed text and DialogResult as they were.
    if (SkinMessageBox().MessageDlg(m_language->Text("ENVIO_SENHA_EMAIL"), "", mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    DialogResult = ResultForgotten;
    done(mrYes);
}

void TfrmGetSenha::showEvent(QShowEvent* event)
{
    CentreOnOwner(this);
    QDialog::showEvent(event);
    Codigo->setFocus();
}
