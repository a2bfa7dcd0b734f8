/*
 * Lets the user edit the account's user name and password. ShowConfig, a method of DadosHuman,
 * loads the window from the record, runs it and stores both texts only when Run returns true, so a
 * cancelled window leaves the record as it was.
 */
#include "plugins/pellasend/HumanConfig.h"

#include "plugins/pellasend/DadosHuman.h"
#include "platform/QtText.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TfrmHumanConfig::TfrmHumanConfig(QWidget* owner) : TGatewayConfigWindow("TfrmHumanConfig", "Human Mobile Config", 223, 238)
{
    bsSkinGroupBox1 = AddGroupBox("bsSkinGroupBox1", "Configura\xE7\xE3o Pella Send", 8, 8, 206, 137);
    AddLabel(bsSkinGroupBox1, "Label1", "User Name", 21, 35);
    edUserName = AddEdit(bsSkinGroupBox1, "edUserName", 21, 54, 166, 20, false);
    AddLabel(bsSkinGroupBox1, "Label2", "Password", 21, 83);
    edPass = AddEdit(bsSkinGroupBox1, "edPass", 21, 102, 166, 21, true);
    bsSkinLinkLabel1 = AddLink("bsSkinLinkLabel1", "PellasendReportPage", 26, 160, 172, 17);
    connect(bsSkinLinkLabel1, &TbsSkinLinkLabel::clicked, this, [this] { bsSkinLinkLabel1Click(); });
    btnSalvar = AddButton("btnSalvar", "Salvar", 28, 196, QDialog::Accepted);
    btnCancel = AddButton("btnCancel", "Cancelar", 120, 196, QDialog::Rejected);
    // The calls form a chain from the user name to Cancel; each starts where the last one ended.
    setTabOrder(edUserName, edPass);
    setTabOrder(edPass, btnSalvar);
    setTabOrder(btnSalvar, btnCancel);
}

void TfrmHumanConfig::SetValues(const std::string& userName, const std::string& password)
{
    edUserName->setText(ToQString(userName));
    edPass->setText(ToQString(password));
}

void TfrmHumanConfig::bsSkinLinkLabel1Click()
{
    OpenLink(bsSkinLinkLabel1);
}

void DadosHuman::ShowConfig()
{
    // When the window cannot be shown, the method ends before it builds any widget or touches the
    // record.
    if (!TGatewayConfigWindow::CanShow())
        return;
    TfrmHumanConfig window;
    window.SetValues(GetValue(0), GetValue(1));
    if (!window.Run(Skin))
        return;
    // SetValue matches keys by name, so these must stay the ones it knows.
    SetValue("NOMEUSUARIO", FromQString(window.edUserName->text()));
    SetValue("SENHA", FromQString(window.edPass->text()));
}
