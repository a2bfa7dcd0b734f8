/*
 * Lets the user edit the credential and the two user names of a DadosMobile. ShowConfig, defined
 * here beside the window it uses, fills the fields through SetValues, runs the window, and writes
 * the texts back through SetValue only when Run returns true. ToQString and FromQString convert at
 * that border.
 */
#include "plugins/lyrasend/MobileConfig.h"

#include "plugins/lyrasend/DadosMobile.h"
#include "platform/QtText.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TfrmMobileConfig::TfrmMobileConfig(QWidget* owner) : TGatewayConfigWindow("TfrmMobileConfig", "Lyra Send Config", 277, 296)
{
    bsSkinGroupBox1 = AddGroupBox("bsSkinGroupBox1", "Configura\xE7\xE3o Lyra Send", 8, 8, 261, 201);
    // AddLabel returns the label, which AddRequiredMark then takes to mark the credential as
    // required.
    AddRequiredMark(AddLabel(bsSkinGroupBox1, "Label3", "Credencial", 21, 33), "Label2", 73, 33);
    edCredencial = AddEdit(bsSkinGroupBox1, "edCredencial", 21, 52, 224, 21, true);
    edCredencial->setMaxLength(40);
    AddLabel(bsSkinGroupBox1, "Label4", "Usu\xE1rio Principal", 21, 88);
    edUserPrincipal = AddEdit(bsSkinGroupBox1, "edUserPrincipal", 21, 107, 144, 20, false);
    AddLabel(bsSkinGroupBox1, "Label1", "Usu\xE1rio Auxiliar", 21, 137);
    edUserAux = AddEdit(bsSkinGroupBox1, "edUserAux", 21, 156, 144, 20, false);
    bsSkinLinkLabel1 = AddLink("bsSkinLinkLabel1", "LyrasendWebPage", 29, 222, 215, 17);
    // Passing this as the context object ends the connection when the window is destroyed.
    connect(bsSkinLinkLabel1, &TbsSkinLinkLabel::clicked, this, [this] { bsSkinLinkLabel1Click(); });
    btnSalvar = AddButton("btnSalvar", "Salvar", 56, 258, QDialog::Accepted);
    btnCancel = AddButton("btnCancel", "Cancelar", 148, 258, QDialog::Rejected);
    // Tab order: the form's Cancel, Salvar, then the group box's principal
    // user, auxiliary user and credential.
    setTabOrder(btnCancel, btnSalvar);
    // Each call links one pair, so it must start with the widget that ended the previous call.
    setTabOrder(btnSalvar, edUserPrincipal);
    setTabOrder(edUserPrincipal, edUserAux);
    setTabOrder(edUserAux, edCredencial);
}

void TfrmMobileConfig::SetValues(const std::string& credential, const std::string& principal,
                                 const std::string& auxiliary)
{
    edCredencial->setText(ToQString(credential));
    edUserPrincipal->setText(ToQString(principal));
    edUserAux->setText(ToQString(auxiliary));
}

void TfrmMobileConfig::bsSkinLinkLabel1Click()
{
    OpenLink(bsSkinLinkLabel1);
}

void DadosMobile::ShowConfig()
{
    if (!TGatewayConfigWindow::CanShow())
        return;
    TfrmMobileConfig window;
    // The indexes follow GetValue's order: credential, principal user, auxiliary user.
    window.SetValues(GetValue(0), GetValue(1), GetValue(2));
    if (!window.Run(Skin))
        return;
    // These keys must match the names SetValue compares with, since it ignores an unknown key
    // without a sign.
    SetValue("CREDENCIAL", FromQString(window.edCredencial->text()));
    SetValue("USUARIOPRINCIPAL", FromQString(window.edUserPrincipal->text()));
    SetValue("USUARIOAUXILIAR", FromQString(window.edUserAux->text()));
}
