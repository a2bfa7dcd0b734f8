/*
 * Edits one server through a two-page dialog, page 0 for a TServidorLocal and page 1 for a
 * TServidorGprs. ShowModal calls FormShow, which chooses the fields to fill by the pointer that is
 * set, while btnOkClick chooses the fields to check and write by the page in view, so page and
 * pointer must agree. The plug-in box has two fixed entries ahead of the plug-in names, a layout
 * on which the constructor, FormShow, cmbPluginsChange and btnOkClick all depend.
 */
#include "ui/CadServidor.h"

#include "core/Geral.h"
#include "core/Language.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinComboBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinGroupBox.h"
#include "platform/bsSkinNotebook.h"
#include "platform/bsSkinPasswordEdit.h"
#include "platform/bsSkinSpinEdit.h"
#include "ui/FormControls.h"
#include "ui/Languages_viewer.h"
#include "ui/PluginManager.h"

#include <QLabel>

#include <limits>

TfrmCadServidor* frmCadServidor = nullptr;

TfrmCadServidor::TfrmCadServidor(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCadServidor"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(314, 286);

    bsSkinNotebook1 = MakeNotebook(this, "bsSkinNotebook1", 0, 0, 314, 246, 2);
    QWidget* local = bsSkinNotebook1->widget(0);
    QWidget* gprs = bsSkinNotebook1->widget(1);

    Label1 = MakeLabel(local, "Label1", 12, 8, 290);
    edtNome = MakeEdit(this, local, "edtNome", 12, 24, 290, 35);
    Label2 = MakeLabel(local, "Label2", 12, 50, 290);
    edtIP = MakeEdit(this, local, "edtIP", 12, 66, 190, 30);
    Label3 = MakeLabel(local, "Label3", 212, 50, 90);
    // FormShow does not touch this field or the period below unless EditMode is on, so in a fresh
    // window the start values given here, 5001 and 5, are what a new server is offered.
    edtPorta = MakeSpin(local, "edtPorta", 212, 66, 90, 1, 65000, 5001);
    Label6 = MakeLabel(local, "Label6", 12, 94, 290);
    edtTempoVarredura = MakeSpin(local, "edtTempoVarredura", 12, 110, 90, 3, 60, 5);
    bsSkinGroupBox1 = MakeGroupBox(local, "bsSkinGroupBox1", 8, 140, 298, 100);
    Label4 = MakeLabel(bsSkinGroupBox1, "Label4", 10, 22, 130);
    edtLogin = MakeEdit(this, bsSkinGroupBox1, "edtLogin", 10, 38, 130, 15);
    Label5 = MakeLabel(bsSkinGroupBox1, "Label5", 152, 22, 136);
    edtSenha = MakePasswordEdit(bsSkinGroupBox1, "edtSenha", 152, 38, 136, 64);

    Label7 = MakeLabel(gprs, "Label7", 12, 8, 290);
    edNomeGPRS = MakeEdit(this, gprs, "edNomeGPRS", 12, 24, 290, 0);
    Label8 = MakeLabel(gprs, "Label8", 12, 50, 290);
    edNumTel = MakeEdit(this, gprs, "edNumTel", 12, 66, 290, 0);
    Label9 = MakeLabel(gprs, "Label9", 12, 94, 290);
    // The bounds are the whole int range, so the box itself limits no stored keep-alive value.
    edKeepAlive = MakeSpin(gprs, "edKeepAlive", 12, 110, 90, std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max(), 5);
    Label10 = MakeLabel(gprs, "Label10", 12, 138, 290);
    Label10->setText(QStringLiteral("IMEI"));
    edIMEI = MakeEdit(this, gprs, "edIMEI", 12, 154, 290, 0);
    // For display only: FormShow fills it and btnOkClick does not write it back.
    edIMEI->setReadOnly(true);
    lblPlugins = MakeLabel(gprs, "lblPlugins", 12, 182, 290);
    cmbPlugins = MakeComboBox(gprs, "cmbPlugins", 12, 198, 290);

    btnOk = MakeButton(this, "btnOk", "", 146, 254, 75, 25, true);
    btnCancelar = MakeButton(this, "btnCancelar", 231, 254);

    // The design page.
    bsSkinNotebook1->setCurrentIndex(1);

    m_language = std::make_unique<Language>(CadServidorTable, CadServidorTableRows, CurrentLanguageNumber());
    // Entry 0 stands for the default plug-in and is stored as an empty id. Entry 1 is a blank line
    // that cannot stay selected, and plug-in names start at index 2.
    cmbPlugins->addItem(ToQString(m_language->Text("PLUGIN_PADRAO")));
    cmbPlugins->addItem(QString());
    cmbPlugins->setCurrentIndex(0);

    // Connected after the fixed entries are in, so adding them does not call the handler.
    connect(cmbPlugins, &QComboBox::currentIndexChanged, this, [this] { cmbPluginsChange(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    // The caption is greyed while there is no IMEI to show.
    connect(edIMEI, &QLineEdit::textChanged, this, [this] { Label10->setEnabled(!edIMEI->text().isEmpty()); });
    Label10->setEnabled(false);
}

TfrmCadServidor::~TfrmCadServidor()
{
    // Destroying one window must not clear a pointer that already refers to another.
    if (frmCadServidor == this)
        frmCadServidor = nullptr;
}

void TfrmCadServidor::SetPage(int n)
{
    if (n >= 0 && n <= bsSkinNotebook1->count() - 1)
        bsSkinNotebook1->setCurrentIndex(n);
}

int TfrmCadServidor::ShowModal()
{
    FormShow();
    return exec();
}

void TfrmCadServidor::showEvent(QShowEvent* event)
{
    // Done on the show event rather than in ShowModal, so the window is also centred when it is
    // shown some other way.
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

void TfrmCadServidor::FormShow()
{
    // Entry 0 was added by code, so its text is renewed here. Replacing the text in place keeps
    // the entry's index and the current selection.
    if (ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, true, false))
        cmbPlugins->setItemText(0, ToQString(m_language->Text("PLUGIN_PADRAO")));
    // Refuse takes this title for its warnings too.
    setWindowTitle(ToQString(m_language->Text(EditMode ? "ALTERAR_SERVIDOR" : "NOVO_SERVIDOR")));
    if (!Servidor && !ServidorGprs)
        throw Exception("Parameter 'Servidor' must be implemented");

    // In edit mode a set Servidor is looked at before ServidorGprs. For a new local server neither
    // branch runs and the fields keep what they hold.
    if (EditMode && Servidor) {
        edtNome->SetText(Servidor->Name);
        edtIP->SetText(Servidor->Host());
        edtPorta->SetValue(Servidor->Port());
        edtTempoVarredura->SetValue(Servidor->PollPeriod());
        edtLogin->SetText(Servidor->User());
        edtSenha->SetText(Servidor->Password());
    } else if (ServidorGprs) {
        // The names are appended once per window, as a second pass would duplicate them. The flag
        // is set only if PluginManager existed, so a later run can still fill the box.
        if (!m_pluginsListed && PluginManager) {
            for (const auto& plugin : PluginManager->Plugins)
                cmbPlugins->addItem(ToQString(plugin->Name));
            m_pluginsListed = true;
        }
        if (EditMode) {
            edNomeGPRS->SetText(ServidorGprs->Name);
            edNumTel->SetText(ServidorGprs->Phone);
            edKeepAlive->SetValue(ServidorGprs->KeepAlive);
            edIMEI->SetText(ServidorGprs->Imei);
            // Stays 0, the default entry, when the server has no plug-in id or no listed name
            // matches. With two plug-ins listed at 2 and 3, a server holding the second one's id
            // ends with 3.
            int entry = 0;
            if (!ServidorGprs->PluginId.empty() && PluginManager) {
                const std::string name = PluginManager->NameOfId(ServidorGprs->PluginId);
                // Past the two fixed entries: a plug-in's name, never the
                // default entry's text or the empty line.
                for (int i = 2; !name.empty() && i < cmbPlugins->count(); ++i)
                    if (FromQString(cmbPlugins->itemText(i)) == name) {
                        // If two plug-ins share a name, the first one listed is shown.
                        entry = i;
                        break;
                    }
            }
            cmbPlugins->setCurrentIndex(entry);
        }
    }
    Label10->setEnabled(!edIMEI->text().isEmpty());
}

void TfrmCadServidor::cmbPluginsChange()
{
    // Setting index 0 fires the signal again, but that nested call sees 0 and does nothing, so
    // there is no loop.
    if (cmbPlugins->currentIndex() == 1)
        cmbPlugins->setCurrentIndex(0);
}

bool TfrmCadServidor::Refuse(const char* key, QWidget* field)
{
    SkinMessageBox().MessageDlg(m_language->Text(key), FromQString(windowTitle()), mtWarning, {mbOK});
    field->setFocus();
    return false;
}

void TfrmCadServidor::btnOkClick()
{
    // Only the page in view is checked, so empty fields on the other page never block OK.
    if (bsSkinNotebook1->currentIndex() == 0) {
        // Text of blanks alone counts as missing, while accepted text is stored as typed, without
        // trimming. The void(...) drops the false from Refuse, so the warning and the return fit
        // in one statement.
        if (Trim(edtNome->Text()).empty())
            return void(Refuse("MSG_SEM_NOME", edtNome));
        if (Trim(edtIP->Text()).empty())
            return void(Refuse("MSG_SEM_SERVIDOR", edtIP));
        if (Servidor) {
            Servidor->Name = edtNome->Text();
            Servidor->SetHost(edtIP->Text());
            Servidor->SetPort(edtPorta->Value());
            Servidor->SetPollPeriod(edtTempoVarredura->Value());
            Servidor->SetUser(edtLogin->Text());
            Servidor->SetPassword(edtSenha->Text());
        }
    } else {
        if (Trim(edNomeGPRS->Text()).empty())
            return void(Refuse("MSG_SEM_NOME", edNomeGPRS));
        if (Trim(edNumTel->Text()).empty())
            return void(Refuse("MSG_SEM_NUMERO", edNumTel));
        if (ServidorGprs) {
            ServidorGprs->Name = edNomeGPRS->Text();
            ServidorGprs->Phone = edNumTel->Text();
            ServidorGprs->KeepAlive = edKeepAlive->Value();
            // Entry 0, no selection (-1) and an absent PluginManager all store an empty id, which
            // FormShow shows as entry 0 again. Otherwise the name on display is turned back into
            // its id.
            ServidorGprs->PluginId = cmbPlugins->currentIndex() <= 0 || !PluginManager
                                         ? std::string()
                                         : PluginManager->IdOfName(FromQString(cmbPlugins->currentText()));
        }
    }
    done(mrOk);
}

// Escape and closing the window arrive here as well as btnCancelar, so each of them gives the
// caller mrCancel.
void TfrmCadServidor::reject()
{
    done(mrCancel);
}
