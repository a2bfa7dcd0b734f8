// The main window's server and group commands.
#include "ui/InterfaceUsuario.h"

#include "core/Formata.h"
#include "core/GrupoServidor.h"
#include "core/Instrumento.h"
#include "core/UConfiguracao.h"
#include "core/GrupoServidorList.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/ProgramLauncher.h"
#include "platform/QtText.h"

#include <QFileInfo>
#include <QTreeWidget>

#include <memory>

namespace {

// Carries out the main window's commands on servers and groups: adding, editing, dropping,
// connecting and opening the remote program. A command finds its target from the selected tree
// node, lets the user edit through the ServerDialogs hooks, and writes a new, changed or dropped
// record to the database before it alters the lists and the tree, so a refused write leaves those
// as they were. Editing works on a copy, which reaches the live object only after the save. Group
// membership lives in each server's group id, so a change of members saves the servers concerned.
// The refresh calls come last, when lists and tree agree.
constexpr const char* kRemoteProgram = "TavrolRemote.exe";

bool Confirm(const std::string& text)
{
    // Only OK counts as consent; cancelling gives false.
    return SkinMessageBox().MessageDlg(text, "Tavrol Viewer", mtConfirmation, {mbOK, mbCancel}) == mrOk;
}

// A new server of the same kind, for editing a copy.
std::unique_ptr<TServidor> NewServerLike(const TServidor& server)
{
    // Whatever is not a GPRS server is taken as local, so a further kind of server would need its
    // own branch here.
    if (dynamic_cast<const TServidorGprs*>(&server))
        return std::make_unique<TServidorGprs>();
    return std::make_unique<TServidorLocal>();
}

// The edit dialog's event loop goes on while the copy waits in it: a link may
// log in (and get its profile), a module may connect or give its IMEI. What
// the dialog does not edit the copy takes from the live server before it is
// stored and assigned, so that nothing stale comes back.
void TakeRunTimeState(TServidor& copy, const TServidor& server)
{
    if (auto* local = dynamic_cast<TServidorLocal*>(&copy)) {
        // The reference cast throws if the two kinds differ; the copy comes from NewServerLike,
        // which keeps them the same.
        local->SetProfile(dynamic_cast<const TServidorLocal&>(server).Profile());
    } else if (auto* gprs = dynamic_cast<TServidorGprs*>(&copy)) {
        const auto& live = dynamic_cast<const TServidorGprs&>(server);
        gprs->Imei = live.Imei;
        gprs->ConnectionId = live.ConnectionId;
        gprs->Version = live.Version;
    }
}

bool SkippedByConnectAll(const TServidor* server)
{
    // A local server makes the cast null and is not skipped. A GPRS server is skipped while it has
    // no IMEI to tell its module by.
    const auto* gprs = dynamic_cast<const TServidorGprs*>(server);
    return gprs && gprs->Imei.empty();
}

} // namespace

void TForm1::actServerAddExecute()
{
    if (!actServerAdd->isEnabled() || !Servers || !ManipulaDadosDB || !ServerDialogs.EditServer)
        return;
    bool gprs = false;
    if (Config && Config->WaitGprs) {
        // The answer 2 gives up, 10 means a local server and any other a GPRS one. Without the
        // hook, or when the program does not wait for modules, the server is local.
        const int kind = ServerDialogs.ChooseKind ? ServerDialogs.ChooseKind() : 10;
        if (kind == 2)
            return;
        gprs = kind != 10;
    }
    std::unique_ptr<TServidor> server;
    if (gprs)
        server = std::make_unique<TServidorGprs>();
    else
        server = std::make_unique<TServidorLocal>();
    if (ServerDialogs.EditServer(*server, false)) {
        if (ManipulaDadosDB->AddServer(*server)) {
            // Ownership is given up only after the database took the server; on failure the
            // unique_ptr deletes it.
            TServidor* added = server.release();
            Servers->AddUnique(added);
            AddServerNode(nullptr, added);
        } else {
            ShowError(ManipulaDadosDB->GetLastError(), FromQString(windowTitle()));
        }
        UpdateGeneralTab();
    }
}

void TForm1::actServerEditExecute()
{
    TServidor* server = SelectedServer();
    if (!server || !ManipulaDadosDB || !ServerDialogs.EditServer)
        return;
    // The dialog changes this copy, so cancelling leaves the live server untouched.
    std::unique_ptr<TServidor> copy = NewServerLike(*server);
    copy->Assign(server);
    // A refused save comes back here with the same copy, so the dialog opens again with what the
    // user typed. The loop ends on cancel or after a good save.
    while (ServerDialogs.EditServer(*copy, true)) {
        TakeRunTimeState(*copy, *server);
        if (!ManipulaDadosDB->SaveServer(*copy)) {
            ShowError(ManipulaDadosDB->GetLastError(), FromQString(windowTitle()));
            continue;
        }
        if (server->TreeNode && server->TreeNode->text(0) != ToQString(copy->Name))
            server->TreeNode->setText(0, ToQString(copy->Name));
        // Must be worked out before Assign: afterwards both hold the same values and no difference
        // would be found. A server that was not connected is not connected by an edit.
        const bool reconnect = server->IsConnected() && !server->SameAs(copy.get());
        // The copy carries the node the server has; take the values only.
        server->Assign(copy.get());
        if (reconnect) {
            // The open link was made with the earlier settings, so it is closed and made again
            // with the new ones.
            server->Disconnect();
            ConnectServer(server);
        }
        break;
    }
}

void TForm1::actServerDropExecute()
{
    QTreeWidgetItem* node = SelectedNode();
    TServidor* server = ServerOfNode(node);
    if (!server || !ManipulaDadosDB)
        return;
    if (!Confirm(FormatText(Text("MSG_REMOVER_SERVIDOR"), {server->Name})))
        return;
    server->Disconnect();
    if (ManipulaDadosDB->DeleteServer(server->Id)) {
        // Cleared before the node is deleted, so the server never points at a freed node.
        server->TreeNode = nullptr;
        delete node;
        // The server leaves its group before it leaves the main list; otherwise the group would
        // keep a pointer to a server already dropped.
        if (TGrupoServidor* group = FindGroup(server->GroupId()))
            group->Extract(server);
        Servers->Remove(server);
    }
    UpdateGeneralTab();
}

// The commands that connect or disconnect change what the selected server
// allows without changing the selection: its actions follow at once.
void TForm1::actServerConnectExecute()
{
    if (TServidor* server = SelectedServer()) {
        // Connecting starts from a closed link, so the command also serves to reconnect.
        server->Disconnect();
        ConnectServer(server);
    }
    UpdateActions();
}

void TForm1::actServerDisconnectExecute()
{
    if (TServidor* server = SelectedServer())
        server->Disconnect();
    UpdateActions();
}

void TForm1::actServerConnectAllExecute()
{
    if (!Servers)
        return;
    // Unlike the single command, this closes no link first; GPRS servers without an IMEI are left
    // out.
    for (std::int32_t i = 0; i < Servers->Count(); ++i)
        if (!SkippedByConnectAll(Servers->Get(i)))
            ConnectServer(Servers->Get(i));
    UpdateActions();
}

QStringList TForm1::RemoteArguments(const TServidorLocal& server, std::int32_t selectedId)
{
    // Each option and its value are separate entries, so a name with spaces such as "North plant"
    // arrives whole without quoting.
    QStringList arguments {QStringLiteral("-AUTOLOGIN"),
                           QStringLiteral("/descr"),
                           ToQString(server.Name),
                           QStringLiteral("/host"),
                           ToQString(server.Host()),
                           QStringLiteral("/port"),
                           QString::number(server.Port()),
                           QStringLiteral("/user"),
                           ToQString(server.User()),
                           QStringLiteral("/pwr"),
                           ToQString(server.GetEncryptedPassword())};
    // Any negative id means no instrument and adds nothing; 12 adds "/selid" and "12", and 0 is
    // passed on as an id.
    if (selectedId >= 0)
        arguments << QStringLiteral("/selid") << QString::number(selectedId);
    return arguments;
}

void TForm1::actServerOpenRemoteExecute()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    std::int32_t selectedId = -1;
    if (TInstrumento* instrument = InstrumentOfNode(node))
        selectedId = instrument->Id;
    // Only a local server has the host, port and user the remote program is given; for another
    // kind the command does nothing.
    auto* server = dynamic_cast<TServidorLocal*>(SelectedServer());
    if (!server)
        return;
    std::string folder;
    if (dmGlobal)
        dmGlobal->ReadInstallValue("InstallLocation", folder);
    // The two are joined as they stand, so the folder has to end with its separator.
    const std::string program = folder + kRemoteProgram;
    if (!QFileInfo(ToQString(program)).isFile()) {
        ShowError(FormatText(Text("MSG_FILE_NOT_FOUND"), {program}), FromQString(windowTitle()));
        return;
    }
    // Started with an argument list and never through a shell, so that no
    // server field can change what runs; the viewer does not wait for it.
    if (!StartProgram(ToQString(program), RemoteArguments(*server, selectedId), ToQString(folder)))
        ShowError(FormatText(Text("MSG_PROGRAMA_NAO_INICIADO"), {program}), FromQString(windowTitle()));
}

// Brings the servers' group ids in line with the dialog's two lists, touching only those that
// changed sides. If the group holds A and B, and the dialog gives members B and C and non-members
// A and D, then A gets group 0, C gets this group's id, and B and D are neither changed nor saved.
void TForm1::ApplyGroupMembers(TGrupoServidor* group, TServidorList& members, TServidorList& nonMembers)
{
    // Runs over the dialog's list rather than the group, whose contents may change as group ids
    // are set.
    for (std::int32_t i = 0; i < nonMembers.Count(); ++i) {
        TServidor* server = nonMembers.Get(i);
        if (group->IndexOf(server) < 0)
            continue;
        server->SetGroup(0);
        (void)ManipulaDadosDB->SaveServer(*server);
    }
    for (std::int32_t i = 0; i < members.Count(); ++i) {
        TServidor* server = members.Get(i);
        if (group->IndexOf(server) >= 0)
            continue;
        // Uses the group's id, so a new group must be stored before its members are applied.
        server->SetGroup(group->Id);
        (void)ManipulaDadosDB->SaveServer(*server);
    }
}

void TForm1::actGroupAddExecute()
{
    if (!actGroupAdd->isEnabled() || !Groups || !ManipulaDadosDB || !ServerDialogs.EditGroup)
        return;
    auto group = std::make_unique<TGrupoServidor>();
    TServidorList available(false), members(false), nonMembers(false);
    // A group id below 1 means no group. Servers of other groups are not offered, so one must
    // leave its group before it can join this one.
    for (std::int32_t i = 0; i < Servers->Count(); ++i)
        if (Servers->Get(i)->GroupId() < 1)
            available.AddUnique(Servers->Get(i));
    if (!ServerDialogs.EditGroup(*group, available, members, nonMembers))
        return;
    if (!ManipulaDadosDB->AddGroup(*group)) {
        ShowError(ManipulaDadosDB->GetLastError(), FromQString(windowTitle()));
        return;
    }
    // The database has accepted the group, so it passes from the unique_ptr to the list; on the
    // earlier returns it is simply deleted.
    TGrupoServidor* added = group.release();
    Groups->AddUnique(added);
    AddGroupViews(added);
    ApplyGroupMembers(added, members, nonMembers);
    UpdateGeneralTab();
    UpdateActions();
}

void TForm1::actGroupEditExecute()
{
    TGrupoServidor* group = GetGroupOfNode(SelectedNode());
    if (!group || !ManipulaDadosDB || !ServerDialogs.EditGroup)
        return;
    // Holds the same server pointers as the group but its own name, so the dialog can change it
    // freely while the live group stays as it is.
    TGrupoServidor copy;
    copy.Id = group->Id;
    copy.Name = group->Name;
    for (std::int32_t i = 0; i < group->Count(); ++i)
        copy.AddUnique(group->Get(i));
    TServidorList available(false);
    for (std::int32_t i = 0; i < Servers->Count(); ++i)
        if (Servers->Get(i)->GroupId() < 1)
            available.AddUnique(Servers->Get(i));
    for (;;) {
        // Fresh lists for each round, so that moves from a refused OK are not counted twice.
        TServidorList members(false), nonMembers(false);
        // Cancelling leaves the live group unchanged, even after one or more refused saves.
        if (!ServerDialogs.EditGroup(copy, available, members, nonMembers))
            return;
        if (!ManipulaDadosDB->SaveGroup(copy)) {
            ShowError(ManipulaDadosDB->GetLastError(), FromQString(windowTitle()));
            // The dialog comes back as the user left it: the copy holds the
            // name typed, its lists the servers as the user moved them.
            copy.Clear();
            for (std::int32_t i = 0; i < members.Count(); ++i)
                copy.AddUnique(members.Get(i));
            available.Clear();
            for (std::int32_t i = 0; i < nonMembers.Count(); ++i)
                available.AddUnique(nonMembers.Get(i));
            continue;
        }
        group->SetName(copy.Name);
        // Measured against the servers the group holds: after a refused OK
        // the copy holds those the dialog showed instead.
        ApplyGroupMembers(group, members, nonMembers);
        UpdateGeneralTab();
        UpdateActions();
        return;
    }
}

void TForm1::actGroupDropExecute()
{
    TGrupoServidor* group = GetGroupOfNode(SelectedNode());
    if (!group || !ManipulaDadosDB)
        return;
    if (!Confirm(FormatText(Text("MSG_REMOVER_GRUPO"), {group->Name})))
        return;
    // A refused deletion ends the command with the members still in the group.
    if (!ManipulaDadosDB->DeleteGroup(group->Id))
        return;
    // Takes the first member until none is left. Counting an index up would miss servers: once the
    // one at 0 leaves, the one at 1 moves into its place.
    while (group->Count() > 0) {
        TServidor* server = group->Get(0);
        server->SetGroup(0);
        // A server whose group id was already 0 leaves the members here.
        group->Extract(server);
        (void)ManipulaDadosDB->SaveServer(*server);
    }
    // Comes last because the loop above still reads the group.
    RemoveGroupViews(group);
}

void TForm1::actGroupConnectAllExecute()
{
    TGrupoServidor* group = GetGroupOfNode(SelectedNode());
    if (!group)
        return;
    // Follows the same rule as connecting all servers: a GPRS member without an IMEI is passed
    // over.
    for (std::int32_t i = 0; i < group->Count(); ++i)
        if (!SkippedByConnectAll(group->Get(i)))
            ConnectServer(group->Get(i));
    UpdateActions();
}
