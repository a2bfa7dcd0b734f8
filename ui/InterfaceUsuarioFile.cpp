// The main window's data file: opening, creating and closing it with its
// password, the recent files and the layout kept in the file.
#include "ui/InterfaceUsuario.h"

#include "comm/GprsServerManager.h"
#include "components/qvWavePlayer.h"
#include "core/AlarmeListVwr.h"
#include "core/Geral.h"
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/ManipulaDadosDB.h"
#include "core/Servidor.h"
#include "core/ServidorList.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "core/UdmGlobal.h"
#include "core/qvSqliteStorage.h"
#include "platform/QtText.h"
#include "platform/bsSkinExPanel.h"
#include "ui/Configuracao.h"
#include "ui/DadosConfigViewer.h"
#include "ui/GetSenha.h"
#include "ui/MruList.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

#include <random>

namespace {

// An 8-character provisional password of A-Z and 0-9 from the system's
// cryptographic random source: it grants access to the data file.
std::string ProvisionalCode()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    // Both ends are included: 0 picks A, 25 picks Z, 26 picks the digit 0 and 35 the digit 9. An
    // index of 36 would pick the string's terminating null.
    std::uniform_int_distribution<int> pick(0, 35);
    std::string code;
    for (int i = 0; i < 8; ++i)
        code += alphabet[pick(source)];
    return code;
}

} // namespace

// Config outlives the data file, so its pointer has to be cleared along with the global. A null
// ManipulaDadosDB is also how the menu commands tell that closing succeeded.
void TForm1::FreeDataFile()
{
    delete ManipulaDadosDB;
    ManipulaDadosDB = nullptr;
    if (Config)
        Config->ManipulaDados = nullptr;
}

// The present file is closed first, so a failure further on leaves no file open rather than the
// previous one. The steps depend on each other: settings need the open file, the password check
// needs the settings, and nothing is shown before the password is accepted.
bool TForm1::OpenDataFile(const std::string& path)
{
    if (!CloseDataFile())
        return false;
    ManipulaDadosDB = new TManipulaDadosDB(m_language.get());
    if (!ManipulaDadosDB->Open(path)) {
        // The message is read before FreeDataFile deletes the object that holds it.
        ShowError(ManipulaDadosDB->GetLastError(), FromQString(windowTitle()));
        FreeDataFile();
        return false;
    }
    if (!Config)
        Config = std::make_unique<TConfiguracao>(ManipulaDadosDB);
    else
        Config->ManipulaDados = ManipulaDadosDB;
    // Settings that do not load would open the file past its password.
    if (!Config->Load()) { // shows its failure
        FreeDataFile();
        return false;
    }
    // A file without an administrator password opens without asking. Otherwise there is one try
    // per opening, since any result but 1 frees the file again.
    if (!Config->AdmPassword.empty()) {
        switch (AskPassword(true)) {
        case 1:
            break;
        case 2:
            // The new password is set before the mail is sent, and both happen while the file is
            // still open. The file is then closed all the same: the user opens it again with the
            // password received.
            Config->SetTemporaryPassword(ProvisionalCode());
            MailProvisionalPassword();
            FreeDataFile();
            return false;
        default:
            FreeDataFile();
            return false;
        }
    }
    LoadLayout();
    setWindowTitle(QFileInfo(ToQString(path)).fileName() + ToQString(" - " + BaseCaption));
    UpdateActions();
    UpdateGprsStatus();
    // The three lists are made once and serve every file opened afterwards.
    if (!Servers)
        Servers = std::make_unique<TServidorList>();
    if (!Groups)
        Groups = std::make_unique<TGrupoServidorList>();
    if (!Alarms)
        Alarms = std::make_unique<TAlarmeListVwr>();
    // Groups are loaded first so that a server's group id can be looked up. If they fail to load,
    // the servers are not read and the tree is not rebuilt.
    if (ManipulaDadosDB->LoadGroups(*Groups) && ManipulaDadosDB->LoadServers(*Servers)) {
        tvwServidores->clear();
        // Group nodes come before the servers because they are the parents of the server nodes.
        for (std::int32_t i = 0; i < Groups->Count(); ++i)
            AddGroupViews(Groups->Get(i));
        for (std::int32_t i = 0; i < Servers->Count(); ++i) {
            TServidor* server = Servers->Get(i);
            QTreeWidgetItem* parent = nullptr;
            if (server->GroupId() > 0) {
                if (TGrupoServidor* group = FindGroup(server->GroupId())) {
                    group->AddUnique(server);
                    parent = group->GetTreeNode();
                } else {
                    // A server that names a group not found is taken out of it and, with parent
                    // still null, goes to the top level of the tree.
                    server->SetGroup(0);
                }
            }
            AddServerNode(parent, server);
        }
        UpdateGeneralTab();
    }
    if (const std::string skipped = ManipulaDadosDB->TakeSkippedRowsText(); !skipped.empty())
        SkinMessageBox().MessageDlg(skipped, FromQString(windowTitle()), mtWarning, {mbOK});
    // The recent list leaves out the file now open; CloseDataFile puts it back.
    if (mruListArquivos->DeleteString(ManipulaDadosDB->GetFileName()))
        RefreshMruMenu();
    // The GPRS server gets its list and data file before it starts to listen, so both are in place
    // when a module connects.
    GprsServer->Servers = Servers.get();
    GprsServer->DataFile = ManipulaDadosDB;
    if (Config->WaitGprs)
        ListenGprs(Config->GprsPort);
    UpdateGprsStatus();
    return true;
}

// Returns 1 for the right password, 2 if the user chose the forgotten-password link and 0
// otherwise. A wrong password is reported here; a cancelled dialog gives 0 without a message.
int TForm1::AskPassword(bool showForgotLink)
{
    frmGetSenha = new TfrmGetSenha(this);
    frmGetSenha->SetForgotLinkVisible(showForgotLink);
    frmGetSenha->exec();
    int result = 0;
    if (frmGetSenha->DialogResult == TfrmGetSenha::ResultOk) {
        if (Config && Config->CheckPassword(frmGetSenha->Password()))
            result = 1;
        else
            ShowError(Text("MSG_SENHA_DB_INVALIDA"), FromQString(windowTitle()));
    } else if (frmGetSenha->DialogResult == TfrmGetSenha::ResultForgotten) {
        result = 2;
    }
    delete frmGetSenha;
    frmGetSenha = nullptr;
    return result;
}

bool TForm1::CloseDataFile()
{
    if (ManipulaDadosDB) {
        // The password is asked for only if the settings demand it on closing and one is set. A
        // refusal returns before anything has been changed, so the file stays in use.
        const bool mayClose = !Config || !Config->PwToClose || Config->AdmPassword.empty() || AskPassword(false) != 0;
        if (!mayClose) {
            ShowError(Text("MSG_ERRO_FECHAR"), FromQString(windowTitle()));
            return false;
        }
        // The operations on its modules end without a word: the operator
        // closes the file, and whatever of theirs is told would come after.
        if (GprsServer)
            GprsServer->EndOperationsQuietly();
        // The file's name, the layout and the settings all need the open data file, so these steps
        // come before FreeDataFile.
        mruListArquivos->AddString(ManipulaDadosDB->GetFileName());
        RefreshMruMenu();
        SaveLayout();
        // A provisional password ends with the file's closing.
        if (TqvSqliteStorage* settings = ManipulaDadosDB->Settings()) {
            // The store writes into its current section, so the one in use is remembered and put
            // back after the write.
            const std::string section = settings->SubPath();
            settings->SetSubPath("CONFIGS");
            settings->WriteString("senhaprovisoria", "");
            settings->SetSubPath(section);
        }
        FreeDataFile();
    }
    // Runs even with no file open, as on the first opening. Listening stops before the pointers
    // are cleared.
    if (GprsServer) {
        if (GprsServer->IsActive())
            GprsServer->Stop();
        GprsServer->Servers = nullptr;
        GprsServer->DataFile = nullptr;
    }
    setWindowTitle(ToQString(BaseCaption));
    UpdateActions();
    UpdateGprsStatus();
    // As for the modules' operations: a save of limits still waiting on a
    // server's link ends with the close, without a word.
    if (Servers)
        for (std::int32_t i = Servers->Count() - 1; i >= 0; --i)
            Servers->Get(i)->DisconnectQuietly();
    // The group nodes go while the servers still live: deleting a selected
    // node makes the tree select another one, whose server is then read.
    if (Groups) {
        for (std::int32_t i = Groups->Count() - 1; i >= 0; --i)
            RemoveGroupViews(Groups->Get(i));
    }
    tvwServidores->clear();
    // The servers go last, after the tree nodes that stand for them.
    if (Servers)
        Servers->Clear();
    return true;
}

// Writes through Config into the open data file, so CloseDataFile calls it before the file is
// freed.
void TForm1::SaveLayout()
{
    if (!Config)
        return;
    Config->WriteInteger("main", "panelTreeView.Width", panelTreeView->width());
    Config->WriteInteger("main", "panelAlarmes.Height", panelAlarmes->FullHeight());
    Config->WriteInteger("main", "actViewServidores.Checked", actViewServidores->isChecked() ? 1 : 0);
    Config->WriteInteger("main", "actViewAlarmes.Checked", actViewAlarmes->isChecked() ? 1 : 0);
    Config->WriteInteger("main", "actViewGrupoAlarmes.Checked", actViewGrupoAlarmes->isChecked() ? 1 : 0);
}

// Each missing value falls back to the present one, so a file without a saved layout leaves the
// window as it is.
void TForm1::LoadLayout()
{
    if (!Config)
        return;
    const int treeWidth = Config->ReadInteger("main", "panelTreeView.Width", panelTreeView->width());
    const int alarmHeight = Config->ReadInteger("main", "panelAlarmes.Height", panelAlarmes->FullHeight());
    QList<int> across = bsSkinSplitter1->sizes();
    if (across.size() == 2) {
        const int total = across[0] + across[1];
        // The sum is kept: with 200 and 800 on screen and a saved width of 300, the parts become
        // 300 and 700. A saved width above the total gives the second part 0 instead of a negative
        // size.
        across = {treeWidth, std::max(total - treeWidth, 0)};
        bsSkinSplitter1->setSizes(across);
    }
    panelTreeView->resize(treeWidth, panelTreeView->height());
    QList<int> down = bsSkinSplitter2->sizes();
    if (down.size() == 2) {
        const int total = down[0] + down[1];
        // Here the saved value belongs to the second part: 600 and 200 with a saved height of 250
        // become 550 and 250.
        bsSkinSplitter2->setSizes({std::max(total - alarmHeight, 0), alarmHeight});
    }
    panelAlarmes->SetFullHeight(alarmHeight);
    const struct {
        QAction* action;
        const char* key;
        void (TForm1::*execute)();
    } views[] = {
        {actViewServidores, "actViewServidores.Checked", &TForm1::actViewServidoresExecute},
        {actViewAlarmes, "actViewAlarmes.Checked", &TForm1::actViewAlarmesExecute},
        {actViewGrupoAlarmes, "actViewGrupoAlarmes.Checked", &TForm1::actViewGrupoAlarmesExecute},
    };
    for (const auto& view : views) {
        // Setting the check mark from code does not emit triggered, so the view's method is called
        // next to show or hide it accordingly.
        view.action->setChecked(Config->ReadInteger("main", view.key, view.action->isChecked() ? 1 : 0) != 0);
        (this->*view.execute)();
    }
}

void TForm1::RefreshMruMenu()
{
    // clear also deletes the actions, which belong to the menu, so each refresh builds them anew.
    mnArquivosRecentes->clear();
    mruListArquivos->EnumItems([this](const std::string& value, int index) { mruListArquivosEnumText(value, index); });
}

void TForm1::mruListArquivosEnumText(const std::string& value, int index)
{
    auto* item = new QAction(ToQString(std::to_string(index) + " - " + value), mnArquivosRecentes);
    connect(item, &QAction::triggered, this, [this, item] { MruItemClick(item); });
    const QList<QAction*> items = mnArquivosRecentes->actions();
    // An entry goes in at its own index if the menu already has that many actions, otherwise at
    // the end.
    if (index < items.size())
        mnArquivosRecentes->insertAction(items[index], item);
    else
        mnArquivosRecentes->addAction(item);
    mnArquivosRecentes->setEnabled(true);
}

void TForm1::MruItemClick(QAction* item)
{
    // The text is copied out before anything else, because opening a file refills the menu and so
    // deletes this action.
    const std::string caption = FromQString(item->text());
    // The first separator follows the number, so later ones stay in the path: "2 - /data/a - b" is
    // cut at position 1 and gives "/data/a - b".
    const std::size_t dash = caption.find(" - ");
    if (dash == std::string::npos)
        return;
    OpenDataFile(caption.substr(dash + 3));
}

void TForm1::actFileOpenExecute()
{
    if (FileDialog(false)->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    m_openFileName = OpenDialog->selectedFiles().front();
    const std::string path = FromQString(m_openFileName);
    if (ManipulaDadosDB && ManipulaDadosDB->IsOpen()) {
        actFileCloseExecute();
        // A data file that still exists means the closing was refused, so the chosen file is not
        // opened.
        if (ManipulaDadosDB)
            return;
    }
    OpenDataFile(path);
}

void TForm1::actFileNewExecute()
{
    if (FileDialog(true)->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return;
    const QString path = SaveDialog->selectedFiles().front();
    m_saveFileName = path;
    if (ManipulaDadosDB && ManipulaDadosDB->IsOpen()) {
        actFileCloseExecute();
        // Leaving here after a refused close also keeps the old file at the chosen path from being
        // removed.
        if (ManipulaDadosDB)
            return;
    }
    // A file that cannot be replaced is never opened in place of the new one.
    if (QFile old(path); old.exists() && !old.remove()) {
        ShowError(FromQString(old.errorString()), FromQString(windowTitle()));
        return;
    }
    OpenDataFile(FromQString(path));
    // Asks at once for the first server; a disabled action does nothing.
    if (actServerAdd->isEnabled())
        actServerAdd->trigger();
}

void TForm1::actFileCloseExecute()
{
    CloseDataFile();
}

void TForm1::actFileOptionsExecute()
{
    if (!Config || !ManipulaDadosDB)
        return;
    // The dialog edits a copy, so a cancel leaves the settings in use untouched.
    auto copy = std::make_unique<TConfiguracao>(*Config);
    auto dialog = std::make_unique<TfrmConfiguracao>(this);
    dialog->ConfigToChange = copy.get();
    if (dialog->ShowModal() != mrOk)
        return;
    // The settings in use take the new values only once they have been saved.
    if (copy->Save())
        Config->Assign(copy.get());
    // The listener is touched only if its state or port differs: listening on port 5000 with 5001
    // chosen, it stops and listens again on 5001. With equal values the running connections are
    // left alone.
    if (GprsServer->IsActive() != copy->WaitGprs || copy->GprsPort != GprsServer->Port()) {
        if (GprsServer->IsActive())
            GprsServer->Stop();
        if (copy->WaitGprs)
            ListenGprs(copy->GprsPort);
    }
    UpdateGprsStatus();
}

void TForm1::actFileViewerOptionsExecute()
{
    // The preferences window comes with the preferences' own unit.
    if (!PreferencesDialog)
        return;
    // The dialog is given this same store, and Save below writes to it too, so the section is
    // chosen before either.
    SQLiteStorage->SetSubPath("Configs");
    if (!PreferencesDialog(*Preferences))
        return;
    Preferences->Save(*SQLiteStorage);
    // The new sound and pause are handed over before the state is applied, so alarms already
    // active use them at once.
    WavePlayer->LoadFromStream(Preferences->Sonoro->ArqAudio.get());
    WavePlayer->SetPause(Preferences->Sonoro->TempoEmitirNovamente);
    UpdateAlarmSound();
}
