// The main window's server and group commands driven as a user would: the
// actions of the menus, the real kind chooser, server and group dialogs
// answered field by field, against tools/monitor-sim and tools/gprs-sim
// through real sockets; the data file is read back by the data-file code.
#include "comm/GprsServerManager.h"
#include "components/qvSkinListView.h"
#include "components/qvVistaChooseButton.h"
#include "core/AlarmeListVwr.h"
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/ServidorGPRS.h"
#include "platform/QtText.h"
#include "platform/ScrollBox.h"
#include "platform/bsSkinExPanel.h"
#include "platform/bsSkinListBox.h"
#include "platform/bsSkinSpinEdit.h"
#include "tests/comm/GprsTestSupport.h"
#include "tests/comm/MonitorSim.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/CadGrupo.h"
#include "ui/CadServidor.h"
#include "ui/PluginManager.h"
#include "ui/PluginSms.h"
#include "ui/SelecServCad.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <vector>

namespace {

using test::Child;
using test::Click;
using test::DisplayText;
using test::kScenario;
using test::OnNextModal;
using test::Type;

// A second site with one instrument and no alarms, where the common scenario has five instruments.
// An instrument count of 1 therefore proves that the link reached this site. Its Temperatura of 35
// is expected on the display as "3.5".
const char* const kOtherSite = R"({"profile": 2, "instruments": [
  {"endereco": 1, "id": 21, "status": 0, "descricao": "Camara B", "modelo": 16, "tipo": 0, "Temperatura": 35}],
 "alarms": []})";

// What a user types into the local page of the server dialog; a field
// without a value is left as it is.
struct LocalFields {
    // Absent and empty differ: an empty string is typed and so clears the field, while an absent
    // value leaves the dialog's own content. The case {"  ", ""} types two blanks as name, empties
    // the address and leaves port, user and password alone. The members are filled by position, so
    // their order is part of every braced use.
    std::optional<std::string> name {}, address {}, port {}, user {}, password {};
};

void Fill(QWidget* dialog, const LocalFields& f)
{
    // The pairs refer to the optionals inside f instead of copying them, so the table is usable
    // only while f lives. The left side is the object name of the edit field in the dialog, which
    // is how the typing helper finds it.
    const std::pair<const char*, const std::optional<std::string>&> fields[] = {
        {"edtNome", f.name}, {"edtIP", f.address}, {"edtPorta", f.port}, {"edtLogin", f.user}, {"edtSenha", f.password}};
    for (const auto& [field, text] : fields)
        if (text)
            Type(dialog, field, ToQString(*text));
}

// A site's local server as the server dialog should receive it.
LocalFields Site(const char* name, int port)
{
    // The port is turned into text because it is typed into the dialog like the other values. The
    // tests compare the stored user and password as "operador/segredo", so changing them here
    // changes what those tests must expect.
    return {name, "127.0.0.1", std::to_string(port), "operador", "segredo"};
}

// A modal dialog blocks the action that opened it, so whatever answers it has to be prepared
// first. A test gives a hand, triggers the action, and the hand fills and closes the window from
// inside the dialog's own event loop. When one window leads to another, the second hand is given
// from within the first, just before the click that opens the next window.
class MainWindowServersTest : public test::MainWindowTest {
protected:
    // Hands are dropped before the base class takes the window down. A test that ended early on a
    // failed ASSERT can leave a timer running whose function refers to locals of the test body,
    // and these no longer exist at this point.
    void TearDown() override
    {
        DropHands();
        MainWindowTest::TearDown();
    }
    // A hand for the next modal window (see test::OnNextModal).
    void Hand(std::function<void(QWidget*)> act) { m_hands.push_back(OnNextModal(std::move(act))); }
    // Runs the action as the menu would; every hand given before must have
    // found its window by the time it returns.
    void Trigger(QAction* action)
    {
        // The call returns after the dialogs it opened have been answered, so locals captured by
        // reference in the hands are still alive while they run. A disabled QAction ignores
        // trigger(); a hand waiting for its window is then reported by DropHands.
        action->trigger();
        DropHands();
    }
    // A hand whose timer is gone or stopped has done its work. One still active was waiting for a
    // window that did not come: it is reported and deleted, so that it cannot answer a window of a
    // later action.
    void DropHands()
    {
        for (const QPointer<QTimer>& hand : m_hands)
            if (hand && hand->isActive()) {
                // ADD_FAILURE records the failure and goes on, so the timer is still deleted and
                // the remaining hands are looked at too.
                ADD_FAILURE() << "a window that was expected did not open";
                delete hand.data();
            }
        m_hands.clear();
    }
    // A data file without servers; one that waits for GPRS modules listens
    // on a free port.
    std::string MakeEmptyDataFile(const std::string& name, bool waitGprs = false)
    {
        // The settings are loaded, two of them changed and the whole saved, so the rest keeps what
        // the file was created with. EXPECT is used because the ASSERT macros need a function that
        // returns void; a failure here shows up in the test, which continues with the path.
        const std::string path = dir.File(name);
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        EXPECT_TRUE(data.Open(path)) << data.GetLastError();
        TConfiguracao config(&data);
        EXPECT_TRUE(config.Load());
        config.WaitGprs = waitGprs;
        // The port is set even when the file does not wait for modules. Tests that do need it ask
        // GprsServer for the port it is bound to instead of remembering this one.
        config.GprsPort = test::FreePort();
        EXPECT_TRUE(config.Save());
        return path;
    }
    // The servers and groups the open data file holds now, read by another
    // connection to it.
    std::unique_ptr<TServidorList> StoredServers()
    {
        // The path comes from the window's own ManipulaDadosDB, so a data file must be open in the
        // window. Reading the file anew shows what was really written; the window's lists could
        // hold a change that was not saved.
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        EXPECT_TRUE(data.Open(ManipulaDadosDB->GetFileName()));
        auto servers = std::make_unique<TServidorList>();
        EXPECT_TRUE(data.LoadServers(*servers));
        return servers;
    }
    // Each group becomes "name=id", such as "Filiais=1" for a group with id 1, in the order in
    // which the file gives them. Tests build the expected id from the window's group, so an id
    // that differs between memory and file is noticed.
    std::vector<std::string> StoredGroups()
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        EXPECT_TRUE(data.Open(ManipulaDadosDB->GetFileName()));
        TGrupoServidorList groups;
        EXPECT_TRUE(data.LoadGroups(groups));
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < groups.Count(); ++i)
            names.push_back(groups.Get(i)->Name + "=" + std::to_string(groups.Get(i)->Id));
        return names;
    }
    static std::string Describe(const TServidorList& servers)
    {
        std::string text;
        for (std::int32_t i = 0; i < servers.Count(); ++i) {
            const TServidor* s = servers.Get(i);
            text += s->Name + " g" + std::to_string(s->GroupId());
            if (const auto* local = dynamic_cast<const TServidorLocal*>(s))
                text += " " + local->Host() + ":" + std::to_string(local->Port()) + " " + local->User() + "/" +
                        local->Password() + " " + std::to_string(local->PollPeriod()) + "s";
            // The IMEI stands in brackets so that a module without one is still visible in the
            // text, as "[]".
            if (const auto* gprs = dynamic_cast<const TServidorGprs*>(s))
                text += " tel " + gprs->Phone + " " + std::to_string(gprs->KeepAlive) + "min [" + gprs->Imei + "]";
            text += ";";
        }
        return text;
    }
    // The tree as text: a node a line (';'), its depth as '-', its image.
    std::string Tree(bool images = true) const
    {
        std::string text;
        // A std::function, because the lambda calls itself and must have a name it can capture. A
        // node is written before its children, so a group with one server reads "Filiais(8);-Loja
        // B(4);", and a tree without nodes gives an empty string.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int depth) {
            text += std::string(depth, '-') + FromQString(node->text(0));
            // Images the tests rely on: a local server has 4 when disconnected, 2 just after a
            // connect, 0 when linked without alarm and 1 with one. A group has 8, or 9 while a
            // member has an active alarm. A module has 14 without IMEI, 13 while its call is
            // awaited, 11 when connected and 15 after its connection ended.
            if (images)
                text += "(" + std::to_string(TForm1::NodeImage(node)) + ")";
            text += ";";
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        for (int i = 0; i < form->tvwServidores->topLevelItemCount(); ++i)
            walk(form->tvwServidores->topLevelItem(i), 0);
        return text;
    }
    // Presses one of the kind chooser's buttons ("btnServLocal",
    // "btnServGPRS").
    static void Choose(QWidget* chooser, const char* button)
    {
        QTest::mouseClick(Child<TqvVistaChooseButton>(chooser, button)->ClickSurface(), Qt::LeftButton);
    }
    // Adds a local server through the Server menu's add action, the kind
    // chooser when the file waits for GPRS modules, and the server dialog.
    void AddLocal(const LocalFields& fields)
    {
        // The fields are captured by value because the function is copied into a hand, and in the
        // chooser case into a hand inside another one, and each copy carries what it has to type.
        auto dialogHand = [this, fields](QWidget* dialog) {
            Fill(dialog, fields);
            Click(dialog, "btnOk");
        };
        // The setting is read from the open file's configuration, so the same call works for both
        // kinds of file. A hand prepared for the wrong window would look for fields which that
        // window does not have.
        if (form->Config->WaitGprs)
            Hand([this, dialogHand](QWidget* chooser) {
                // Given here and not together with the chooser's hand: both would otherwise be
                // waiting for the next modal window, which is the chooser. It must come before the
                // button is pressed, since the press leads to the dialog.
                Hand(dialogHand);
                Choose(chooser, "btnServLocal");
            });
        else
            Hand(dialogHand);
        Trigger(form->actServerAdd);
    }
    // QPointers, because a timer may be destroyed before the list is looked through; such an entry
    // then reads as null and not as a dangling address.
    std::vector<QPointer<QTimer>> m_hands;

    // Gives the first server with the name, or nullptr when there is none. The list keeps the
    // server, so the pointer is good only until that server is dropped or the file is closed.
    TServidor* ServerNamed(const std::string& name) const
    {
        for (std::int32_t i = 0; i < form->Servers->Count(); ++i)
            if (form->Servers->Get(i)->Name == name)
                return form->Servers->Get(i);
        return nullptr;
    }
    // Goes through the tree's current item, as a click would, so the window updates its actions
    // for the selection. The server must be in the tree already.
    void Select(TServidor* server) { form->tvwServidores->setCurrentItem(server->TreeNode); }
    // Selects the items of the list with the texts, as Ctrl+clicks.
    static void Pick(QListWidget* list, const std::vector<QString>& texts)
    {
        // A Ctrl+click toggles an item, so one selected before would be deselected by it. Starting
        // from an empty selection makes the result exactly the texts given.
        list->clearSelection();
        for (const QString& text : texts) {
            const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
            // A failed ASSERT leaves only this helper, not the calling hand, which goes on to
            // press its buttons and so still closes the dialog.
            ASSERT_EQ(found.size(), 1) << text.toStdString();
            // The click goes to the viewport, because that is the widget which receives a list's
            // mouse events and whose coordinates visualItemRect uses.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(found[0]).center());
        }
    }
    static std::vector<std::string> Texts(const QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(FromQString(list->item(i)->text()));
        return texts;
    }
    // Takes the message boxes shown since the last call, each as "title: text", and leaves none
    // behind. A call whose result is not used therefore clears what the preparation of a test may
    // have shown.
    std::vector<std::string> BoxTexts()
    {
        return test::TakeBoxes(script);
    }
    bool WaitConnected(TServidor* server) { return test::WaitUntil([server] { return server->IsConnected(); }); }
    std::string Caption() const { return FromQString(form->windowTitle()); }
};

// Follows one server from the dialog to the list, the tree, the link, the file and back from the
// file after reopening. Each stage checks the same values, so a failure tells at which stage they
// were lost.
TEST_F(MainWindowServersTest, ALocalServerAddedThroughTheDialogIsPolledAndFoundAgainAfterReopening)
{
    // The scenario file must be written before the simulator starts, since its path is passed on
    // the command line.
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario)});
    const std::string path = MakeEmptyDataFile("nova.vwr");
    ASSERT_TRUE(form->OpenDataFile(path));
    ASSERT_TRUE(form->mnServidor->actions().contains(form->actServerAdd));
    ASSERT_TRUE(form->actServerAdd->isEnabled());

    // No kind chooser: the file does not wait for GPRS modules.
    std::string title;
    Hand([&](QWidget* dialog) {
        title = FromQString(dialog->windowTitle());
        // Read before Fill types over it: this is the port the dialog offers by itself for a new
        // server.
        EXPECT_EQ(Child<TbsSkinSpinEdit>(dialog, "edtPorta")->Value(), 5001);
        Fill(dialog, Site("Loja Nova", sim.Port()));
        // Three seconds and not the five a server gets when the field is left alone, as the other
        // tests show. A period that was not taken from the dialog would appear as "5s" in the
        // description.
        Type(dialog, "edtTempoVarredura", QStringLiteral("3"));
        Click(dialog, "btnOk");
    });
    Trigger(form->actServerAdd);
    EXPECT_EQ(title, "New Server");
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(form->Servers->Count(), 1);
    auto* server = dynamic_cast<TServidorLocal*>(form->Servers->Get(0));
    ASSERT_NE(server, nullptr);
    EXPECT_GT(server->Id, 0);
    EXPECT_EQ(Tree(), "Loja Nova(4);");
    EXPECT_TRUE(form->PgCtrlGrupos->isTabVisible(form->PgCtrlGrupos->indexOf(form->tsGeral)));
    EXPECT_EQ(frmCadServidor, nullptr);

    Select(server);
    Trigger(form->actServerConnect);
    // The active alarm comes out of the site's data, so waiting for it makes sure that the link is
    // up and data has arrived before the panel and the instruments are looked at.
    ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->CountActive() == 1; }));
    ASSERT_NE(server->Panel, nullptr);
    EXPECT_EQ(server->Panel->parentWidget(), form->ScrollBox->Content());
    EXPECT_EQ(qobject_cast<TbsSkinExPanel*>(server->Panel)->Caption(), "Loja Nova");
    EXPECT_FALSE(server->Panel->isHidden());
    ASSERT_EQ(server->Instruments.Count(), 5);
    EXPECT_EQ(DisplayText(server->Instruments.Get(0), 0), "-18.5");
    EXPECT_EQ(DisplayText(server->Instruments.Get(1), 0), "N/R");
    EXPECT_EQ(server->TreeNode->childCount(), 5);

    EXPECT_EQ(Describe(*StoredServers()), "Loja Nova g0 127.0.0.1:" + std::to_string(sim.Port()) + " operador/segredo 3s;");
    // Closing empties the window's list, so the server compared after the reopening can only come
    // from the file. The tree shows image 4 again: opening a file does not connect its servers.
    ASSERT_TRUE(form->CloseDataFile());
    ASSERT_TRUE(form->OpenDataFile(path));
    EXPECT_EQ(Describe(*form->Servers), "Loja Nova g0 127.0.0.1:" + std::to_string(sim.Port()) + " operador/segredo 3s;");
    EXPECT_EQ(Tree(), "Loja Nova(4);");
}

// Three edits of one server, each with another effect on its link: a new name leaves it alone, a
// new port while connected replaces it, and a new address while disconnected starts nothing. Two
// simulators with different numbers of instruments show which site is answering.
TEST_F(MainWindowServersTest, EditingAServerRenamesItsNodeKeepsItsPanelCaptionAndAChangedPortReconnects)
{
    WriteScenario(kScenario);
    test::MonitorSim first({QStringLiteral("--scenario"), QString::fromStdString(scenario)});
    const std::string other = dir.File("other.json");
    std::ofstream(other) << kOtherSite;
    test::MonitorSim second({QStringLiteral("--scenario"), QString::fromStdString(other)});
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("editar.vwr")));
    AddLocal(Site("Matriz", first.Port()));
    TServidor* server = ServerNamed("Matriz");
    ASSERT_NE(server, nullptr);
    Select(server);
    Trigger(form->actServerConnect);
    ASSERT_TRUE(test::WaitUntil([&] { return server->Instruments.Count() == 5; }));

    // Only the name: the link goes on; the panel keeps its caption. (The
    // first alarm selected its instrument: back to the server's node.)
    Select(server);
    // Kept as an address to compare with later, not to be used as an object. An equal address
    // alone could also belong to a new thread created in the same place, so the simulator's count
    // of one CONNECT is checked as well.
    const QObject* thread = dynamic_cast<QObject*>(dynamic_cast<TServidorLocal*>(server)->Thread());
    std::string shown;
    Hand([&](QWidget* dialog) {
        shown = FromQString(dialog->windowTitle()) + " " + FromQString(Child<QLineEdit>(dialog, "edtNome")->text()) +
                " " + std::to_string(Child<TbsSkinSpinEdit>(dialog, "edtPorta")->Value());
        Type(dialog, "edtNome", QStringLiteral("Matriz Centro"));
        Click(dialog, "btnOk");
    });
    Trigger(form->actServerEdit);
    EXPECT_EQ(shown, "Modify Server Matriz " + std::to_string(first.Port()));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(server->Name, "Matriz Centro");
    EXPECT_EQ(FromQString(server->TreeNode->text(0)), "Matriz Centro");
    EXPECT_TRUE(server->IsConnected());
    EXPECT_EQ(dynamic_cast<QObject*>(dynamic_cast<TServidorLocal*>(server)->Thread()), thread);
    EXPECT_EQ(first.Count("CONNECT "), 1);
    EXPECT_EQ(server->Instruments.Count(), 5);
    ASSERT_NE(server->Panel, nullptr);
    EXPECT_EQ(qobject_cast<TbsSkinExPanel*>(server->Panel)->Caption(), "Matriz");
    // The user, password and five second period were not typed in this edit, so finding them
    // unchanged shows that the dialog was loaded with the server's values before it gave them
    // back.
    EXPECT_EQ(Describe(*StoredServers()),
              "Matriz Centro g0 127.0.0.1:" + std::to_string(first.Port()) + " operador/segredo 5s;");

    // Another port: disconnected and connected to the other site.
    Select(server);
    Hand([&](QWidget* dialog) {
        Type(dialog, "edtPorta", QString::number(second.Port()));
        Click(dialog, "btnOk");
    });
    Trigger(form->actServerEdit);
    // Checked directly after the action, before any event is processed by a wait: the edit itself
    // has already started the new connection, and image 2 shows the attempt.
    EXPECT_EQ(form->NodeImage(server->TreeNode), 2);
    // The count goes from five to one. Waiting for IsConnected would not tell the old link from
    // the new one, while one instrument exists only at the second site.
    ASSERT_TRUE(test::WaitUntil([&] { return server->Instruments.Count() == 1; }));
    EXPECT_EQ(server->Instruments.Get(0)->Description, "Camara B");
    EXPECT_EQ(DisplayText(server->Instruments.Get(0), 0), "3.5");
    EXPECT_EQ(Tree(), "Matriz Centro(0);-Camara B(5);");
    // The first site's alarm ended with its link.
    EXPECT_EQ(form->Alarms->CountActive(), 0);
    EXPECT_EQ(Describe(*StoredServers()),
              "Matriz Centro g0 127.0.0.1:" + std::to_string(second.Port()) + " operador/segredo 5s;");

    // Disconnected, a new address is only stored: nothing connects.
    Trigger(form->actServerDisconnect);
    Hand([&](QWidget* dialog) {
        Type(dialog, "edtIP", QStringLiteral("matriz.example"));
        Click(dialog, "btnOk");
    });
    Trigger(form->actServerEdit);
    // Status 2 is what the tests see for a server that has no link and is not trying to get one.
    // Together with image 4 it shows that the edited address was not dialled.
    EXPECT_EQ(server->Status(), 2);
    EXPECT_EQ(Tree(), "Matriz Centro(4);");
    EXPECT_EQ(server->GetHint(), "Matriz Centro\nmatriz.example");
    EXPECT_EQ(Describe(*StoredServers()),
              "Matriz Centro g0 matriz.example:" + std::to_string(second.Port()) + " operador/segredo 5s;");
}

// The login is slowed down so that the server changes behind an open dialog. Pressing OK must then
// bring over only what the user edited; writing back the whole server as it was when the dialog
// opened would return the profile from 3 to 0.
TEST_F(MainWindowServersTest, AServerEditedWhileItsLinkLogsInKeepsTheProfileOfThatLogin)
{
    WriteScenario(kScenario);
    // A login that gives a profile whose virtual alarms are read-only.
    test::MonitorSim sim(
        {QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--profile"), QStringLiteral("3")});
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("perfil.vwr")));
    AddLocal(Site("Matriz", sim.Port()));
    auto* server = dynamic_cast<TServidorLocal*>(ServerNamed("Matriz"));
    ASSERT_NE(server, nullptr);
    // Holds the login back for 300 ms, which leaves time to open the dialog first. The check for
    // profile 0 after the connect confirms that the login was not yet through.
    LinkTimings().LoginPause = std::chrono::milliseconds(300);
    Select(server);
    Trigger(form->actServerConnect);
    ASSERT_EQ(server->Profile(), 0);

    // The dialog is open while the link logs in.
    Hand([&](QWidget* dialog) {
        // The wait runs inside the dialog's hand, so the profile arrives while the dialog is open.
        // EXPECT is needed here: an ASSERT would leave the hand before OK is pressed, the dialog
        // would stay open and Trigger would not return.
        EXPECT_TRUE(test::WaitUntil([&] { return server->Profile() == 3; }));
        Type(dialog, "edtNome", QStringLiteral("Matriz Centro"));
        Click(dialog, "btnOk");
    });
    Trigger(form->actServerEdit);
    EXPECT_EQ(server->Name, "Matriz Centro");
    EXPECT_TRUE(server->IsConnected());
    // (A profile of 0 would open the virtual alarms to this login.)
    EXPECT_EQ(server->Profile(), 3);
}

// The same race for a module: its call is accepted while the dialog is open, and the edit must
// keep the connection's id and version in the server. Without the id, the end of that connection
// could no longer be matched to the server, which the later steps check.
TEST_F(MainWindowServersTest, AModuleEditedWhileItCallsInStaysTiedToItsConnection)
{
    // A module woken through the test plug-in, which sends nothing.
    std::string nullsend;
    // The plug-in is looked up by its file name because its id is needed for the server and is
    // known only from the loaded list. An empty result means that the plug-in was not loaded, and
    // the test stops there.
    for (const auto& plugin : PluginManager->Plugins)
        if (plugin->FileName.find("Nullsend") != std::string::npos)
            nullsend = plugin->Id;
    ASSERT_FALSE(nullsend.empty());
    const std::string path = MakeEmptyDataFile("chamada.vwr", true);
    {
        // The module is written straight to the file, IMEI and plug-in included; modules added
        // through the dialog in this file are stored without IMEI. The braces end this second
        // connection before the window opens the same file.
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        ASSERT_TRUE(data.Open(path));
        TServidorGprs module;
        module.Name = "Sitio";
        module.Phone = "5511999990001";
        module.Imei = "356938035643809";
        module.PluginId = nullsend;
        ASSERT_TRUE(data.AddServer(module)) << data.GetLastError();
    }
    ASSERT_TRUE(form->OpenDataFile(path));
    auto* server = dynamic_cast<TServidorGprs*>(form->Servers->Get(0));
    ASSERT_NE(server, nullptr);
    Select(server);
    Trigger(form->actServerConnect);
    EXPECT_EQ(form->NodeImage(server->TreeNode), 13);
    EXPECT_TRUE(BoxTexts().empty());

    // The user edits the server while its module calls in.
    std::unique_ptr<gprs::GprsSim> module;
    // The simulator starts inside the hand, so the call surely falls within the time the dialog is
    // open. Its IMEI equals the stored one, which is how the call finds this server. The pointer
    // is declared outside because the module is commanded again after the dialog has closed.
    Hand([&](QWidget* dialog) {
        module = std::make_unique<gprs::GprsSim>(GprsServer->BoundPort(),
                                                 QStringList {QStringLiteral("--imei"), QStringLiteral("356938035643809"),
                                                              QStringLiteral("--conex"), QStringLiteral("1")});
        EXPECT_TRUE(test::WaitUntil([&] { return server->IsConnected(); }));
        Type(dialog, "edNomeGPRS", QStringLiteral("Sitio Norte"));
        Click(dialog, "btnOk");
    });
    Trigger(form->actServerEdit);
    // Remembered so that the next call can be told from this one: the server gives the later
    // connection a greater id, and waiting for merely a positive id could be satisfied by the old
    // one.
    const std::int32_t connection = server->ConnectionId;
    EXPECT_EQ(server->Name, "Sitio Norte");
    EXPECT_TRUE(server->IsConnected());
    EXPECT_GT(connection, 0);
    EXPECT_NE(server->Version, 0u);
    EXPECT_EQ(form->NodeImage(server->TreeNode), 11);
    EXPECT_EQ(Describe(*StoredServers()), "Sitio Norte g0 tel 5511999990001 5min [356938035643809];");

    // Its connection's end still reaches it.
    module->Command("close");
    EXPECT_TRUE(test::WaitUntil([&] { return form->NodeImage(server->TreeNode) == 15; }));

    // Still counted as on the line, it may call back by itself; dropped
    // then, its link goes with it.
    EXPECT_FALSE(form->actServerConnect->isEnabled());
    module->Command("connect");
    ASSERT_TRUE(test::WaitUntil([&] { return server->ConnectionId > connection; }));
    EXPECT_TRUE(test::WaitUntil([&] { return form->NodeImage(server->TreeNode) == 11; }));
    Select(server);
    // The answer is laid ready before the action, because the confirmation box appears and must be
    // answered while the action is still running.
    script.Answer(mrOk);
    Trigger(form->actServerDrop);
    EXPECT_EQ(form->Servers->Count(), 0);
    EXPECT_EQ(Tree(), "");
    EXPECT_EQ(StoredServers()->Count(), 0);
    // Two closings in all: the first by the module's own "close" command, the second when the
    // dropped server takes its connection down. A count of one would mean that the drop had left
    // the second connection open.
    EXPECT_TRUE(module->WaitForCount("CLOSED", 2));
    EXPECT_TRUE(test::WaitUntil([] { return GprsServer->LiveConnections() == 0; }));
}

// A module goes through two windows, the kind chooser and then the server dialog. The test also
// calls the module server from outside, to show that opening such a file made it listen and that
// it looks its callers up among the servers.
TEST_F(MainWindowServersTest, AGprsModuleAddedThroughTheKindChooserIsStoredAndTheModuleServerListens)
{
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("gprs.vwr", true)));
    ASSERT_TRUE(GprsServer->IsActive());
    const int port = GprsServer->BoundPort();
    ASSERT_GT(port, 0);

    std::string pages;
    Hand([&](QWidget* chooser) {
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Select Server"));
        Hand([&](QWidget* dialog) {
            pages = FromQString(dialog->windowTitle());
            Type(dialog, "edNomeGPRS", QStringLiteral("Sitio Norte"));
            Type(dialog, "edNumTel", QStringLiteral("5511999990001"));
            // Seven minutes, where a module whose value was not set is stored with 5, so the
            // description "7min" shows that the typed value was kept.
            Type(dialog, "edKeepAlive", QStringLiteral("7"));
            Click(dialog, "btnOk");
        });
        Choose(chooser, "btnServGPRS");
    });
    Trigger(form->actServerAdd);
    EXPECT_EQ(pages, "New Server");
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(frmSelecServCad, nullptr);
    ASSERT_EQ(form->Servers->Count(), 1);
    auto* server = dynamic_cast<TServidorGprs*>(form->Servers->Get(0));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(Tree(), "Sitio Norte(14);");
    EXPECT_EQ(Describe(*StoredServers()), "Sitio Norte g0 tel 5511999990001 7min [];");

    // The module server sees the list the window keeps: a module whose IMEI
    // no server has is told so on the data file's port.
    gprs::GprsSim module(port, {QStringLiteral("--imei"), QStringLiteral("111")});
    ASSERT_TRUE(module.WaitForViewer(19));
    // The payload is compared in hex, byte for byte, so the exact spelling of the text is part of
    // what the module receives.
    EXPECT_EQ(module.FromViewer().front().Payload, gprs::Hex("Unknow IMEI"));

    // Connect all passes over a module without IMEI.
    Trigger(form->actServerConnectAll);
    EXPECT_EQ(server->Status(), 2);
    EXPECT_EQ(Tree(), "Sitio Norte(14);");

    // The chooser's local button leads to the local page.
    Hand([&](QWidget* chooser) {
        Hand([&](QWidget* dialog) {
            // Both pages belong to the same dialog and their fields exist at the same time. The
            // button chosen before decides which page is visible, so visibility is what must be
            // checked and not existence.
            EXPECT_TRUE(Child<QWidget>(dialog, "edtNome")->isVisible());
            EXPECT_FALSE(Child<QWidget>(dialog, "edNomeGPRS")->isVisible());
            Fill(dialog, Site("Loja Sul", 5005));
            Click(dialog, "btnOk");
        });
        Choose(chooser, "btnServLocal");
    });
    Trigger(form->actServerAdd);
    ASSERT_EQ(form->Servers->Count(), 2);
    EXPECT_NE(dynamic_cast<TServidorLocal*>(form->Servers->Get(1)), nullptr);
    EXPECT_EQ(Tree(), "Sitio Norte(14);Loja Sul(4);");
}

// Every way to leave a dialog without OK is run against the same starting state: two servers, one
// of them in a group. Each run must leave the tree, the lists, the tab, the file and the dialog
// pointers as they were, so the cases do not depend on their order.
TEST_F(MainWindowServersTest, CancelInEveryDialogLeavesTreeListsAndFileAsTheyWere)
{
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("cancelar.vwr", true)));
    // Two servers, one of them in a group, through the dialogs.
    AddLocal(Site("Loja A", 5005));
    AddLocal(Site("Loja B", 5006));
    Hand([&](QWidget* dialog) {
        Type(dialog, "edtNome", QStringLiteral("Filiais"));
        Pick(Child<QListWidget>(dialog, "SrcList"), {QStringLiteral("Loja B")});
        Click(dialog, "IncludeBtn");
        Click(dialog, "btnOk");
    });
    Trigger(form->actGroupAdd);
    // Loja B was the second server at the top; in the group it moves below the group's node, which
    // stands after Loja A.
    const std::string tree = "Loja A(4);Filiais(8);-Loja B(4);";
    ASSERT_EQ(Tree(), tree);
    const std::string stored = Describe(*StoredServers());
    const std::vector<std::string> groups = StoredGroups();
    ASSERT_EQ(groups.size(), 1u);
    TServidor* a = ServerNamed("Loja A");
    TGrupoServidor* group = form->Groups->Get(0);

    // Each case selects, then runs an action whose dialogs it cancels.
    struct Case {
        const char* what;
        std::function<void()> select;
        QAction* action;
        std::function<void(QWidget*)> cancel;
    };
    // Returns a hand that makes a real change before it cancels. Without the change, a dialog that
    // wrongly saved on cancel would store the old values and go unnoticed. The pointers captured
    // are string literals, so they outlive the call.
    auto typeThenCancel = [](const char* field, const char* button) {
        return [field, button](QWidget* dialog) {
            Type(dialog, field, QStringLiteral("mudado"));
            Click(dialog, button);
        };
    };
    // The functions capture the servers, the group and the helper above by reference, so the table
    // must not outlive this test body. In the cases through the chooser, the function gives the
    // second hand itself before it presses the button.
    const Case cases[] = {
        {"kind chooser", [] {}, form->actServerAdd, [](QWidget* chooser) { Click(chooser, "btnCancel"); }},
        {"kind chooser by Esc", [] {}, form->actServerAdd,
         [](QWidget* chooser) { QTest::keyClick(chooser, Qt::Key_Escape); }},
        {"new local server", [] {}, form->actServerAdd,
         [&](QWidget* chooser) {
             Hand(typeThenCancel("edtNome", "btnCancelar"));
             Choose(chooser, "btnServLocal");
         }},
        {"new GPRS module", [] {}, form->actServerAdd,
         [&](QWidget* chooser) {
             Hand([](QWidget* dialog) {
                 Type(dialog, "edNomeGPRS", QStringLiteral("mudado"));
                 QTest::keyClick(dialog, Qt::Key_Escape);
             });
             Choose(chooser, "btnServGPRS");
         }},
        {"server edit", [&] { Select(a); }, form->actServerEdit, typeThenCancel("edtIP", "btnCancelar")},
        {"new group", [] {}, form->actGroupAdd,
         [](QWidget* dialog) {
             Type(dialog, "edtNome", QStringLiteral("Outro"));
             // Moves every server offered into the group before the cancel, so that the lists of
             // the dialog differ from the group as well as the name does.
             Click(dialog, "IncAllBtn");
             Click(dialog, "btnCancelar");
         }},
        {"group edit", [&] { form->tvwServidores->setCurrentItem(group->GetTreeNode()); }, form->actGroupEdit,
         [](QWidget* dialog) {
             Type(dialog, "edtNome", QStringLiteral("Outro"));
             Click(dialog, "ExAllBtn");
             Click(dialog, "btnCancelar");
         }},
    };
    for (const Case& c : cases) {
        c.select();
        bool asked = false;
        // The flag shows that this very case got its window. It is checked with the case's name,
        // while a hand left over is reported by Trigger without saying which case it was.
        Hand([&](QWidget* shown) {
            asked = true;
            c.cancel(shown);
        });
        Trigger(c.action);
        EXPECT_TRUE(asked) << c.what;
        EXPECT_EQ(Tree(), tree) << c.what;
        EXPECT_EQ(form->Servers->Count(), 2) << c.what;
        EXPECT_EQ(form->Groups->Count(), 1) << c.what;
        EXPECT_EQ(group->Name, "Filiais") << c.what;
        EXPECT_EQ(group->Count(), 1) << c.what;
        EXPECT_EQ(FromQString(form->PgCtrlGrupos->tabText(form->PgCtrlGrupos->indexOf(group->GetTabSheet()))), "Filiais")
            << c.what;
        EXPECT_EQ(Describe(*StoredServers()), stored) << c.what;
        EXPECT_EQ(StoredGroups(), groups) << c.what;
        EXPECT_TRUE(BoxTexts().empty()) << c.what;
        EXPECT_EQ(frmCadServidor, nullptr) << c.what;
        EXPECT_EQ(frmSelecServCad, nullptr) << c.what;
        EXPECT_EQ(frmCadGrupo, nullptr) << c.what;
    }

    // Cancel at the drop confirmations keeps the server and the group.
    Select(a);
    // The two drops do not open a dialog with fields but a question box, so they are answered
    // through the script. The texts are collected after both, in the order shown.
    script.Answer(mrCancel);
    Trigger(form->actServerDrop);
    form->tvwServidores->setCurrentItem(group->GetTreeNode());
    script.Answer(mrCancel);
    Trigger(form->actGroupDrop);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string> {"Tavrol Viewer: Do you want to remove the server 'Loja A'?",
                                                     "Tavrol Viewer: Do you want to remove the group 'Filiais'?\n\n"
                                                     "The servers in the group will be kept!"}));
    EXPECT_EQ(Tree(), tree);
    EXPECT_EQ(Describe(*StoredServers()), stored);
    EXPECT_EQ(StoredGroups(), groups);

    // Closed with the group's node selected: the tree empties without
    // selecting a node whose server is gone.
    ASSERT_EQ(form->tvwServidores->currentItem(), group->GetTreeNode());
    ASSERT_TRUE(form->CloseDataFile());
    EXPECT_EQ(form->tvwServidores->topLevelItemCount(), 0);
    EXPECT_FALSE(form->actServerEdit->isEnabled());
}

// One simulator offers three ports, one for each server, since two servers may not share address
// and port. Each port brings one alarm, so the alarm counts 3, 2 and again 2 follow how many
// servers are linked.
TEST_F(MainWindowServersTest, ADroppedServerLeavesTreePageFileAndGroupAndItsAlarmEnds)
{
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--ports"),
                          QStringLiteral("3")});
    ASSERT_EQ(sim.Ports().size(), 3u);
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("remover.vwr")));
    AddLocal(Site("Loja A", sim.Ports()[0]));
    AddLocal(Site("Loja B", sim.Ports()[1]));
    AddLocal(Site("Loja C", sim.Ports()[2]));
    Hand([&](QWidget* dialog) {
        Type(dialog, "edtNome", QStringLiteral("Filiais"));
        Click(dialog, "IncAllBtn");
        Click(dialog, "btnOk");
    });
    Trigger(form->actGroupAdd);
    ASSERT_EQ(Tree(), "Filiais(8);-Loja A(4);-Loja B(4);-Loja C(4);");
    TGrupoServidor* group = form->Groups->Get(0);
    TServidor* b = ServerNamed("Loja B");
    form->tvwServidores->setCurrentItem(group->GetTreeNode());
    Trigger(form->actGroupConnectAll);
    ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->CountActive() == 3; }));
    EXPECT_EQ(form->NodeImage(group->GetTreeNode()), 9);
    // A QPointer turns null when the widget is destroyed. It lets the test see after the drop that
    // the panel is really gone and was not just taken out of the page.
    const QPointer<QWidget> panel = b->Panel;
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(panel->parentWidget(), qobject_cast<TScrollBox*>(group->ScrollBox.data())->Content());

    // Dropped from one of its instruments: nothing; from its node: gone.
    form->tvwServidores->setCurrentItem(b->Instruments.Get(0)->TreeNode);
    EXPECT_FALSE(form->actServerDrop->isEnabled());
    Select(b);
    ASSERT_TRUE(form->actServerDrop->isEnabled());
    script.Answer(mrOk);
    Trigger(form->actServerDrop);
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {"Tavrol Viewer: Do you want to remove the server 'Loja B'?"});
    // The server has left the list, so b is from here on just an address to search for; none of
    // its members may be read.
    EXPECT_EQ(ServerNamed("Loja B"), nullptr);
    EXPECT_EQ(form->Servers->Count(), 2);
    EXPECT_EQ(group->Count(), 2);
    EXPECT_EQ(group->IndexOf(b), -1);
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(Describe(*StoredServers()),
              "Loja A g" + std::to_string(group->Id) + " 127.0.0.1:" + std::to_string(sim.Ports()[0]) +
                  " operador/segredo 5s;Loja C g" + std::to_string(group->Id) + " 127.0.0.1:" +
                  std::to_string(sim.Ports()[2]) + " operador/segredo 5s;");
    // Its alarm ended and its row outlives it, pointing to no server.
    EXPECT_EQ(form->Alarms->CountActive(), 2);
    // The list still holds three alarms although two are active: the row of the dropped server
    // stays as history. Its server pointer must be cleared, or showing the row later would read a
    // server that no longer exists.
    ASSERT_EQ(form->Alarms->Count(), 3);
    int orphans = 0;
    for (std::int32_t i = 0; i < form->Alarms->Count(); ++i)
        if (!form->Alarms->Get(i)->Server) {
            ++orphans;
            EXPECT_FALSE(form->Alarms->Get(i)->IsActive);
        }
    EXPECT_EQ(orphans, 1);
    EXPECT_EQ(form->lvwAlarmes->ItemCount(), 3);
    EXPECT_EQ(form->panelAlarmes->Caption(), "Alarms (2)");
    Trigger(form->actListaAlarmesClearInactive);
    EXPECT_EQ(form->Alarms->Count(), 2);

    // Connecting all of the group again reaches only its two members.
    form->tvwServidores->setCurrentItem(group->GetTreeNode());
    // A connect on servers already linked gives each of them a new link. Directly after it the
    // tree has only the two member nodes under the group, because the instruments of the old links
    // are gone and the new ones have not arrived.
    Trigger(form->actGroupConnectAll);
    EXPECT_EQ(Tree(false), "Filiais;-Loja A;-Loja C;");
    EXPECT_EQ(form->NodeImage(ServerNamed("Loja A")->TreeNode), 2);
    ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->CountActive() == 2; }));

    // The group dropped: its members' nodes and panels come to the top and
    // the general page, their alarms go on.
    std::vector<QPointer<QWidget>> panels;
    for (std::int32_t i = 0; i < form->Servers->Count(); ++i) {
        // The reconnection above builds new panels, and they may come later than the alarms. The
        // pointers collected must be those of the present panels, since the check is that the drop
        // moves these and does not create others.
        ASSERT_TRUE(test::WaitUntil([&] { return form->Servers->Get(i)->Panel != nullptr; }));
        panels.emplace_back(form->Servers->Get(i)->Panel);
    }
    form->tvwServidores->setCurrentItem(group->GetTreeNode());
    script.Answer(mrOk);
    Trigger(form->actGroupDrop);
    EXPECT_EQ(form->Groups->Count(), 0);
    EXPECT_EQ(form->tvwServidores->topLevelItemCount(), 2);
    for (const QPointer<QWidget>& p : panels) {
        ASSERT_FALSE(p.isNull());
        EXPECT_EQ(p->parentWidget(), form->ScrollBox->Content());
    }
    EXPECT_EQ(form->Alarms->CountActive(), 2);
    EXPECT_EQ(form->PgCtrlGrupos->currentWidget(), form->tsGeral);
}

// Goes through the selections that decide which server a command means: none, an instrument and a
// server's own node. The simulator's CONNECT lines show whether a link was made anew, which the
// connected state alone would not tell.
TEST_F(MainWindowServersTest, ConnectDisconnectAndConnectAllFollowTheSelection)
{
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--ports"),
                          QStringLiteral("2")});
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("conectar.vwr")));
    AddLocal(Site("Loja A", sim.Ports()[0]));
    AddLocal(Site("Loja B", sim.Ports()[1]));
    TServidor* a = ServerNamed("Loja A");
    TServidor* b = ServerNamed("Loja B");

    // Nothing selected: only connect all.
    form->tvwServidores->setCurrentItem(nullptr);
    EXPECT_FALSE(form->actServerConnect->isEnabled());
    EXPECT_FALSE(form->actServerDisconnect->isEnabled());
    ASSERT_TRUE(form->actServerConnectAll->isEnabled());
    Trigger(form->actServerConnectAll);
    EXPECT_EQ(Tree(), "Loja A(2);Loja B(2);");
    ASSERT_TRUE(WaitConnected(a) && WaitConnected(b));
    // A server counts as connected before its instruments have arrived, and the next step selects
    // one of them, so both lists have to be complete first.
    ASSERT_TRUE(test::WaitUntil([&] { return a->Instruments.Count() == 5 && b->Instruments.Count() == 5; }));

    // From an instrument of B: B disconnects, A goes on.
    form->tvwServidores->setCurrentItem(b->Instruments.Get(2)->TreeNode);
    EXPECT_FALSE(form->actServerConnect->isEnabled());
    ASSERT_TRUE(form->actServerDisconnect->isEnabled());
    Trigger(form->actServerDisconnect);
    EXPECT_EQ(b->Status(), 2);
    EXPECT_EQ(b->Panel, nullptr);
    // Only the part from Loja B onward is compared, because A is still connected and has its
    // instruments in the tree before it.
    EXPECT_EQ(Tree().substr(Tree().find("Loja B")), "Loja B(4);");
    EXPECT_TRUE(a->IsConnected());
    EXPECT_EQ(form->Alarms->CountActive(), 1);

    // Connect on A while connected: a new link.
    Select(b);
    EXPECT_TRUE(form->actServerConnect->isEnabled());
    Select(a);
    EXPECT_FALSE(form->actServerConnect->isEnabled());
    const std::string connectA = "CONNECT " + std::to_string(sim.Ports()[0]);
    ASSERT_EQ(sim.Count(connectA), 1);
    // Called directly, because the action is disabled while A is connected and trigger() would do
    // nothing. The second CONNECT on A's port shows that the command replaces a link that exists.
    form->actServerConnectExecute();
    ASSERT_TRUE(WaitConnected(a));
    EXPECT_TRUE(sim.WaitForCount(connectA, 2));

    // Connect all: B comes back, A gets another link once more.
    Trigger(form->actServerConnectAll);
    ASSERT_TRUE(WaitConnected(a) && WaitConnected(b));
    // Connect all does not pass over servers already linked: A logs in a third time, after the
    // first connect all and the direct call.
    EXPECT_TRUE(sim.WaitForCount(connectA, 3));
    ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->CountActive() == 2; }));
    // The first twelve characters are "Loja A(1);", which takes ten, and the start of the first
    // instrument's node. They show that A is linked with an alarm and has its instruments back,
    // without fixing the images of the rest.
    EXPECT_EQ(Tree().substr(0, 12), "Loja A(1);-C");

    // From B's own node, left selected: its actions follow Desconectar and
    // Conectar at once.
    Select(b);
    Trigger(form->actServerDisconnect);
    EXPECT_TRUE(form->actServerConnect->isEnabled());
    EXPECT_FALSE(form->actServerDisconnect->isEnabled());
    Trigger(form->actServerConnect);
    EXPECT_FALSE(form->actServerConnect->isEnabled());
    EXPECT_TRUE(form->actServerDisconnect->isEnabled());
    ASSERT_TRUE(WaitConnected(b));
}

// The connect action is disabled as soon as an attempt starts and must come back when the attempt
// fails, without a new selection. The second half puts a simulator on the same port and shows that
// the same server can then be connected.
TEST_F(MainWindowServersTest, AFailedConnectionOffersConectarAgainAndConectarTriesAgain)
{
    // A port where nothing listens now: the attempt is refused and told,
    // and nothing more is tried.
    const int port = test::FreePort();
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("recusado.vwr", port)));
    TServidorLocal* server = FirstServer();
    Select(server);
    Trigger(form->actServerConnect);
    EXPECT_FALSE(form->actServerConnect->isEnabled());
    EXPECT_TRUE(form->actServerDisconnect->isEnabled());
    // Taken while the attempt is still running. The pointer turns null when the thread object is
    // destroyed, which marks the end of the attempt: after that the message box and the state are
    // final.
    QPointer<QObject> attempt = dynamic_cast<QObject*>(server->Thread());
    ASSERT_TRUE(test::WaitUntil([&] { return attempt.isNull(); }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {"Loja recusado.vwr: It was not possible to establish connection "
                                                    "with the server\nWinsock 10061: Connection refused."});
    EXPECT_EQ(server->Status(), 2);
    EXPECT_TRUE(form->actServerConnect->isEnabled());
    EXPECT_FALSE(form->actServerDisconnect->isEnabled());
    EXPECT_EQ(form->tvwServidores->currentItem(), server->TreeNode);

    // A server listens there now: Conectar tries again and links.
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--port"), QString::number(port), QStringLiteral("--scenario"),
                          QString::fromStdString(scenario)});
    ASSERT_EQ(sim.Port(), port);
    Trigger(form->actServerConnect);
    ASSERT_TRUE(test::WaitUntil([&] { return server->Instruments.Count() == 5; }));
    EXPECT_FALSE(form->actServerConnect->isEnabled());
    EXPECT_TRUE(form->actServerDisconnect->isEnabled());
    EXPECT_TRUE(BoxTexts().empty());
}

// One group goes through its whole life while one of its members is linked. A carries a panel,
// five instruments and an alarm from the top into the group, out of it and past its end. The other
// three servers are not connected, so their ports need no listener.
TEST_F(MainWindowServersTest, AGroupIsAddedEditedAndDroppedThroughItsDialogAndItsServersFollow)
{
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario)});
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("grupos.vwr")));
    AddLocal(Site("Loja A", sim.Port()));
    AddLocal(Site("Loja B", 5006));
    AddLocal(Site("Loja C", 5007));
    AddLocal(Site("Loja D", 5008));
    TServidor* a = ServerNamed("Loja A");
    Select(a);
    Trigger(form->actServerConnect);
    ASSERT_TRUE(test::WaitUntil([&] { return a->Panel && !a->Panel->isHidden(); }));
    const QPointer<QWidget> panel = a->Panel;

    // A, C and D into "Filiais": C and D picked together arrive last first.
    std::vector<std::string> offered;
    Hand([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Group Registry"));
        auto* source = Child<QListWidget>(dialog, "SrcList");
        offered = Texts(source);
        Type(dialog, "edtNome", QStringLiteral("Filiais"));
        Pick(source, {QStringLiteral("Loja A")});
        Click(dialog, "IncludeBtn");
        // The order of the right list matters beyond the dialog: Loja A, Loja D, Loja C is also
        // the order in which the tree shows the members and in which the dialog offers them when
        // it is opened again.
        Pick(source, {QStringLiteral("Loja C"), QStringLiteral("Loja D")});
        Click(dialog, "IncludeBtn");
        EXPECT_EQ(Texts(Child<QListWidget>(dialog, "DstList")),
                  (std::vector<std::string> {"Loja A", "Loja D", "Loja C"}));
        Click(dialog, "btnOk");
    });
    Trigger(form->actGroupAdd);
    EXPECT_EQ(offered, (std::vector<std::string> {"Loja A", "Loja B", "Loja C", "Loja D"}));
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(form->Groups->Count(), 1);
    TGrupoServidor* group = form->Groups->Get(0);
    const std::string g = " g" + std::to_string(group->Id);
    EXPECT_EQ(Tree(false), "Loja B;Filiais;-Loja A;--Congelados;--Resfriados;--Antecamara;--Sem painel;--Defeituoso;"
                           "-Loja D;-Loja C;");
    EXPECT_EQ(form->NodeImage(a->TreeNode), 1);
    // A brought its active alarm along.
    EXPECT_EQ(form->NodeImage(group->GetTreeNode()), 9);
    EXPECT_EQ(StoredGroups(), std::vector<std::string> {"Filiais=" + std::to_string(group->Id)});
    auto stored = StoredServers();
    // Loja B was left out and must be stored with group 0, the three others with the group's id.
    // The name decides, so the order in which the file returns the servers does not matter.
    for (std::int32_t i = 0; i < stored->Count(); ++i)
        EXPECT_EQ(stored->Get(i)->GroupId(), stored->Get(i)->Name == "Loja B" ? 0 : group->Id)
            << stored->Get(i)->Name;
    // The group's page holds A's panel; the general page stays for B.
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(panel->parentWidget(), qobject_cast<TScrollBox*>(group->ScrollBox.data())->Content());
    const int page = form->PgCtrlGrupos->indexOf(group->GetTabSheet());
    EXPECT_EQ(form->PgCtrlGrupos->tabText(page), QStringLiteral("Filiais"));
    // The page of a new group goes before the alarm page, which stays the last tab.
    EXPECT_EQ(form->PgCtrlGrupos->widget(form->PgCtrlGrupos->count() - 1), form->tsAlarmes);
    EXPECT_TRUE(form->PgCtrlGrupos->isTabVisible(form->PgCtrlGrupos->indexOf(form->tsGeral)));
    EXPECT_TRUE(form->actGroupEdit->isEnabled());

    // Edited from one of its members' instruments: renamed, A out, B in.
    form->tvwServidores->setCurrentItem(a->Instruments.Get(0)->TreeNode);
    std::vector<std::string> members;
    Hand([&](QWidget* dialog) {
        EXPECT_EQ(Child<QLineEdit>(dialog, "edtNome")->text(), QStringLiteral("Filiais"));
        members = Texts(Child<QListWidget>(dialog, "DstList"));
        offered = Texts(Child<QListWidget>(dialog, "SrcList"));
        Type(dialog, "edtNome", QStringLiteral("Lojas do Sul"));
        Pick(Child<QListWidget>(dialog, "DstList"), {QStringLiteral("Loja A")});
        Click(dialog, "ExcludeBtn");
        Pick(Child<QListWidget>(dialog, "SrcList"), {QStringLiteral("Loja B")});
        Click(dialog, "IncludeBtn");
        Click(dialog, "btnOk");
    });
    Trigger(form->actGroupEdit);
    EXPECT_EQ(members, (std::vector<std::string> {"Loja A", "Loja D", "Loja C"}));
    EXPECT_EQ(offered, std::vector<std::string> {"Loja B"});
    EXPECT_EQ(group->Name, "Lojas do Sul");
    // A took its alarm away; the instrument selected before is selected
    // still, wherever it moved.
    EXPECT_EQ(form->NodeImage(group->GetTreeNode()), 8);
    EXPECT_EQ(form->tvwServidores->currentItem(), a->Instruments.Get(0)->TreeNode);
    EXPECT_EQ(form->PgCtrlGrupos->tabText(form->PgCtrlGrupos->indexOf(group->GetTabSheet())),
              QStringLiteral("Lojas do Sul"));
    // Members that stay keep their order and a new one is added behind them, giving D, C, B. Loja
    // A, taken out, goes to the end of the top level, behind the group, with its instruments one
    // level less deep.
    EXPECT_EQ(Tree(false), "Lojas do Sul;-Loja D;-Loja C;-Loja B;Loja A;-Congelados;-Resfriados;-Antecamara;"
                           "-Sem painel;-Defeituoso;");
    EXPECT_EQ(group->Count(), 3);
    EXPECT_EQ(a->GroupId(), 0);
    EXPECT_EQ(a->TreeNode->parent(), nullptr);
    EXPECT_EQ(panel->parentWidget(), form->ScrollBox->Content());
    EXPECT_EQ(StoredGroups(), std::vector<std::string> {"Lojas do Sul=" + std::to_string(group->Id)});
    stored = StoredServers();
    for (std::int32_t i = 0; i < stored->Count(); ++i)
        EXPECT_EQ(stored->Get(i)->GroupId(), stored->Get(i)->Name == "Loja A" ? 0 : group->Id)
            << stored->Get(i)->Name;
    // Every other server is in the group: A keeps the general page shown.
    EXPECT_TRUE(form->PgCtrlGrupos->isTabVisible(form->PgCtrlGrupos->indexOf(form->tsGeral)));

    // Dropped: its three members come to the top, stored without group.
    form->tvwServidores->setCurrentItem(group->GetTreeNode());
    script.Answer(mrOk);
    Trigger(form->actGroupDrop);
    EXPECT_EQ(form->Groups->Count(), 0);
    // Only the general page and the alarm page are left; the page of the group has gone with it.
    EXPECT_EQ(form->PgCtrlGrupos->count(), 2);
    EXPECT_TRUE(StoredGroups().empty());
    stored = StoredServers();
    for (std::int32_t i = 0; i < stored->Count(); ++i)
        EXPECT_EQ(stored->Get(i)->GroupId(), 0) << stored->Get(i)->Name;
    for (std::int32_t i = 0; i < form->Servers->Count(); ++i)
        EXPECT_EQ(form->Servers->Get(i)->TreeNode->parent(), nullptr);
    EXPECT_EQ(form->tvwServidores->topLevelItemCount(), 4);
    EXPECT_EQ(form->PgCtrlGrupos->currentWidget(), form->tsGeral);
}

// A group the file refuses brings its dialog back as the user left it: the
// name typed and the servers moved between the two lists; accepted then, the
// servers follow the lists.
TEST_F(MainWindowServersTest, ARefusedGroupComesBackWithTheServersTheUserMoved)
{
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("de-novo.vwr")));
    AddLocal(Site("Loja A", 5005));
    AddLocal(Site("Loja B", 5006));
    AddLocal(Site("Loja C", 5007));
    // The first group takes no servers and exists for its name: the second group is later renamed
    // to it and refused. All three servers stay free to be moved.
    Hand([](QWidget* dialog) {
        Type(dialog, "edtNome", QStringLiteral("Filiais"));
        Click(dialog, "btnOk");
    });
    Trigger(form->actGroupAdd);
    Hand([](QWidget* dialog) {
        Type(dialog, "edtNome", QStringLiteral("Matriz"));
        Pick(Child<QListWidget>(dialog, "SrcList"), {QStringLiteral("Loja A")});
        Click(dialog, "IncludeBtn");
        Click(dialog, "btnOk");
    });
    Trigger(form->actGroupAdd);
    ASSERT_EQ(form->Groups->Count(), 2);
    TGrupoServidor* group = form->Groups->Get(1);
    ASSERT_EQ(group->Count(), 1);
    // Boxes from building the two groups are taken away here, so the later check sees only the
    // refusal.
    BoxTexts();

    form->tvwServidores->setCurrentItem(group->GetTreeNode());
    std::string name;
    std::vector<std::string> members;
    std::vector<std::string> offered;
    Hand([&](QWidget* dialog) {
        Type(dialog, "edtNome", QStringLiteral("Filiais"));
        Pick(Child<QListWidget>(dialog, "DstList"), {QStringLiteral("Loja A")});
        Click(dialog, "ExcludeBtn");
        Pick(Child<QListWidget>(dialog, "SrcList"), {QStringLiteral("Loja B")});
        Click(dialog, "IncludeBtn");
        // Given before OK is pressed, because the refused dialog is shown again while the same
        // action is still running. Its hand reads the name and both lists before it types
        // anything, so they show what came back and not what it changed.
        Hand([&](QWidget* again) {
            name = FromQString(Child<QLineEdit>(again, "edtNome")->text());
            members = Texts(Child<QListWidget>(again, "DstList"));
            offered = Texts(Child<QListWidget>(again, "SrcList"));
            Type(again, "edtNome", QStringLiteral("Sul"));
            Click(again, "btnOk");
        });
        Click(dialog, "btnOk");
    });
    Trigger(form->actGroupEdit);
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {Caption() + ": There is already a group with this name"});
    EXPECT_EQ(name, "Filiais");
    EXPECT_EQ(members, std::vector<std::string> {"Loja B"});
    // Loja C was not touched and keeps its place; Loja A, moved out of the group, was added behind
    // it. The group itself still had Loja A at that time, so this order can only come from the
    // user's first attempt.
    EXPECT_EQ(offered, (std::vector<std::string> {"Loja C", "Loja A"}));

    EXPECT_EQ(group->Name, "Sul");
    ASSERT_EQ(group->Count(), 1);
    EXPECT_EQ(group->Get(0)->Name, "Loja B");
    EXPECT_EQ(Tree(false), "Loja C;Filiais;Sul;-Loja B;Loja A;");
    auto stored = StoredServers();
    for (std::int32_t i = 0; i < stored->Count(); ++i)
        EXPECT_EQ(stored->Get(i)->GroupId(), stored->Get(i)->Name == "Loja B" ? group->Id : 0)
            << stored->Get(i)->Name;
    EXPECT_EQ(StoredGroups(), (std::vector<std::string> {"Filiais=" + std::to_string(form->Groups->Get(0)->Id),
                                                          "Sul=" + std::to_string(group->Id)}));
}

// Bad input is stopped at one of two places, and the box's title tells which: the dialog checks
// empty fields under its own title, and duplicates are refused after it closed, under the main
// window's title. In no case may the tree, the lists or the file change.
TEST_F(MainWindowServersTest, TheDialogsRefuseBadInputWithTheirMessagesAndKeepWhatWasTyped)
{
    ASSERT_TRUE(form->OpenDataFile(MakeEmptyDataFile("validar.vwr", true)));
    const std::string caption = Caption();
    auto local = [](QWidget* chooser) { Choose(chooser, "btnServLocal"); };
    auto gprs = [](QWidget* chooser) { Choose(chooser, "btnServGPRS"); };
    // What is already there: a local server, a module and a group.
    AddLocal(Site("Loja A", 5005));
    Hand([&](QWidget* chooser) {
        Hand([](QWidget* dialog) {
            Type(dialog, "edNomeGPRS", QStringLiteral("Sitio"));
            Type(dialog, "edNumTel", QStringLiteral("5511"));
            Click(dialog, "btnOk");
        });
        gprs(chooser);
    });
    Trigger(form->actServerAdd);
    // Two groups are needed, so that the second can be renamed to the name of the first. Both stay
    // empty, which leaves the servers at the top of the tree.
    for (const char* name : {"Filiais", "Matriz"}) {
        Hand([name](QWidget* dialog) {
            Type(dialog, "edtNome", QString::fromLatin1(name));
            Click(dialog, "btnOk");
        });
        Trigger(form->actGroupAdd);
    }
    ASSERT_EQ(form->Servers->Count(), 2);
    ASSERT_EQ(form->Groups->Count(), 2);
    QTreeWidgetItem* secondGroup = form->Groups->Get(1)->GetTreeNode();
    BoxTexts();
    TServidor* existing = ServerNamed("Loja A");

    // StaysOpen: the dialog shows the box, keeps itself open and puts the focus into the field
    // concerned. Refused: the dialog has closed and the new entry is given up. ComesBack: an edit
    // was refused and the dialog is shown a second time with what was typed.
    enum class Then { StaysOpen, Refused, ComesBack };
    struct Case {
        const char* what;
        QAction* action;
        std::function<void(QWidget*)> chooser; // null: no chooser
        std::function<void(QWidget*)> fill;
        std::string box; // "title: text"
        Then then;
        const char* focus; // the field focused while the dialog stays open
        const char* again = nullptr; // the name shown when the dialog comes back
        QTreeWidgetItem* selected = nullptr; // else the local server's node
    };
    const std::string newServer = "New Server: ";
    const std::string modify = "Modify Server: ";
    const Case cases[] = {
        {"empty name", form->actServerAdd, local, [](QWidget* d) { Fill(d, {"", "10.0.0.1", "5005"}); },
         newServer + "Server name is required... please enter", Then::StaysOpen, "edtNome"},
        {"blank name and no address", form->actServerAdd, local, [](QWidget* d) { Fill(d, {"  ", ""}); },
         newServer + "Server name is required... please enter", Then::StaysOpen, "edtNome"},
        {"blank address", form->actServerAdd, local, [](QWidget* d) { Fill(d, {"Loja Z", " "}); },
         newServer + "Server address is required", Then::StaysOpen, "edtIP"},
        {"module without name", form->actServerAdd, gprs,
         [](QWidget* d) { Type(d, "edNumTel", QStringLiteral("5512")); },
         newServer + "Server name is required... please enter", Then::StaysOpen, "edNomeGPRS"},
        {"module without phone", form->actServerAdd, gprs,
         [](QWidget* d) { Type(d, "edNomeGPRS", QStringLiteral("Outro")); },
         newServer + "Please inform the number o f the GPRS interface", Then::StaysOpen, "edNumTel"},
        {"duplicate name", form->actServerAdd, local, [](QWidget* d) { Fill(d, Site("Loja A", 6000)); },
         caption + ": There is already a server with this name", Then::Refused, nullptr},
        {"a module's name", form->actServerAdd, local, [](QWidget* d) { Fill(d, Site("Sitio", 6000)); },
         caption + ": There is already a server with this name", Then::Refused, nullptr},
        {"duplicate address and port", form->actServerAdd, local, [](QWidget* d) { Fill(d, Site("Loja Z", 5005)); },
         caption + ": A server containing the IP and Port informed already exists", Then::Refused, nullptr},
        {"duplicate phone", form->actServerAdd, gprs,
         [](QWidget* d) {
             Type(d, "edNomeGPRS", QStringLiteral("Outro"));
             Type(d, "edNumTel", QStringLiteral("5511"));
         },
         caption + ": A server containing the phone number informed already exists", Then::Refused, nullptr},
        {"edit to a module's name", form->actServerEdit, nullptr,
         [](QWidget* d) { Type(d, "edtNome", QStringLiteral("Sitio")); },
         caption + ": There is already a server with this name", Then::ComesBack, nullptr, "Sitio"},
        {"edit with an empty name", form->actServerEdit, nullptr,
         [](QWidget* d) { Type(d, "edtNome", QString()); }, modify + "Server name is required... please enter",
         Then::StaysOpen, "edtNome"},
        {"group without name", form->actGroupAdd, nullptr,
         [](QWidget* d) { Type(d, "edtNome", QStringLiteral(" ")); },
         "Group Registry: Group name is required... please enter", Then::StaysOpen, "edtNome"},
        {"duplicate group", form->actGroupAdd, nullptr,
         [](QWidget* d) { Type(d, "edtNome", QStringLiteral("Filiais")); },
         caption + ": There is already a group with this name", Then::Refused, nullptr},
        {"group edited to another's name", form->actGroupEdit, nullptr,
         [](QWidget* d) { Type(d, "edtNome", QStringLiteral("Filiais")); },
         caption + ": There is already a group with this name", Then::ComesBack, nullptr, "Filiais", secondGroup},
    };
    const std::string tree = Tree();
    const std::string stored = Describe(*StoredServers());
    const std::vector<std::string> groups = StoredGroups();
    for (const Case& c : cases) {
        form->tvwServidores->setCurrentItem(c.selected ? c.selected : existing->TreeNode);
        std::string focus;
        std::string typed;
        // This hand works for all three outcomes and records what it saw. Focus stays empty when
        // the dialog closed, and typed stays empty when it did not come back, so the comparisons
        // after the action also catch a dialog that behaved like another outcome.
        auto dialogHand = [&](QWidget* dialog) {
            c.fill(dialog);
            // The hand for the second showing must be there before OK is pressed. It is given only
            // when expected, as otherwise Trigger would report it as unanswered.
            if (c.then == Then::ComesBack)
                Hand([&](QWidget* again) {
                    typed = FromQString(Child<QLineEdit>(again, "edtNome")->text());
                    Click(again, "btnCancelar");
                });
            Click(dialog, "btnOk");
            // Still visible after OK means that the dialog refused the input itself. It has to be
            // cancelled here, or the action would not return. The focus is read first, as long as
            // the dialog is open.
            if (dialog->isVisible()) {
                // A window's focusWidget gives the child that has or would get the focus, so this
                // also works when the window is not the active one on the desktop.
                if (QWidget* f = dialog->focusWidget())
                    focus = FromQString(f->objectName());
                Click(dialog, "btnCancelar");
            }
        };
        if (c.chooser)
            Hand([&](QWidget* chooser) {
                Hand(dialogHand);
                c.chooser(chooser);
            });
        else
            Hand(dialogHand);
        Trigger(c.action);
        EXPECT_EQ(BoxTexts(), std::vector<std::string> {c.box}) << c.what;
        EXPECT_EQ(focus, c.focus ? c.focus : "") << c.what;
        EXPECT_EQ(typed, c.again ? c.again : "") << c.what;
        EXPECT_EQ(Tree(), tree) << c.what;
        EXPECT_EQ(form->Servers->Count(), 2) << c.what;
        EXPECT_EQ(form->Groups->Count(), 2) << c.what;
        EXPECT_EQ(form->Groups->Get(1)->Name, "Matriz") << c.what;
        EXPECT_EQ(existing->Name, "Loja A") << c.what;
        EXPECT_EQ(Describe(*StoredServers()), stored) << c.what;
        EXPECT_EQ(StoredGroups(), groups) << c.what;
    }

    // A port out of range cannot be typed: the field keeps to 1..65000.
    struct Port {
        const char* typed;
        int stored;
    } ports[] = {{"70000", 7000}, {"65000", 65000}, {"0", 1}, {"1", 1}};
    for (const Port& p : ports) {
        Select(existing);
        Hand([&](QWidget* dialog) {
            Type(dialog, "edtPorta", QString::fromLatin1(p.typed));
            Click(dialog, "btnOk");
        });
        Trigger(form->actServerEdit);
        EXPECT_TRUE(BoxTexts().empty()) << p.typed;
        EXPECT_EQ(dynamic_cast<TServidorLocal*>(existing)->Port(), p.stored) << p.typed;
        // The module is in the file too, so the text is searched for and not compared whole. The
        // blank after the port ends the number: without it, a search for port 1 would also be met
        // by a stored 1000.
        EXPECT_NE(Describe(*StoredServers()).find("Loja A g0 127.0.0.1:" + std::to_string(p.stored) + " "),
                  std::string::npos)
            << p.typed;
    }
}

} // namespace
