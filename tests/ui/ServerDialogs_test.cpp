// The server-kind chooser, the server dialog and the group dialog, driven as
// a user would: each field's check with its message and focus, the server
// written only by an OK that passed, Cancel writing nothing, the plug-in
// list of a GPRS module, and the group's member lists.
#include "core/GrupoServidor.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/bsSkinComboBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinListBox.h"
#include "platform/bsSkinNotebook.h"
#include "platform/bsSkinPasswordEdit.h"
#include "platform/bsSkinSpeedButton.h"
#include "platform/bsSkinSpinEdit.h"
#include "components/qvVistaChooseButton.h"
#include "tests/ui/InstalledPlugins.h"
#include "ui/CadGrupo.h"
#include "ui/CadServidor.h"
#include "ui/SelecServCad.h"

#include <QLabel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using test::Click;
using test::OnNextModal;
using test::Type;

namespace {

// Shared fixture for the dialog tests. ShowModal does not return until the dialog closes, so each
// test first hands OnNextModal a callback that fills fields and clicks buttons, then calls
// ShowModal and checks the result, the message boxes and the server or group. Run packs that
// sequence for the server dialog; tests that choose the closing button themselves call OnNextModal
// directly.
class ServerDialogsTest : public test::InstalledPluginsTest {
protected:
    // Runs the dialog; act types and presses OK, then the dialog is left
    // with Cancel when it stayed open. Gives the modal result and the name
    // of the field focused after OK ("" when the dialog closed).
    template <class Act> std::pair<int, std::string> Run(TfrmCadServidor& dialog, Act act)
    {
        // Filled by reference from inside the callback. It must outlive ShowModal, which it does
        // because the modal loop ends before this function returns.
        std::string focused;
        // Registered before ShowModal, since nothing after that call runs until the dialog is
        // closed.
        OnNextModal([&](QWidget* shown) {
            act(shown);
            Click(shown, "btnOk");
            // Still visible after OK means a field check refused the input. The focus has to be
            // read before Cancel is clicked, because that click moves on and closes the dialog.
            if (shown->isVisible()) {
                if (QWidget* f = shown->focusWidget())
                    focused = FromQString(f->objectName());
                // Without this click a refused dialog would stay open and ShowModal would not
                // return. It is also why a refused case reports mrCancel.
                Click(shown, "btnCancelar");
            }
        });
        const int result = dialog.ShowModal();
        return {result, focused};
    }
};

// Name of the child holding the window's focus, or an empty string when there is none.
// QWidget::focusWidget also answers for a window that is not active, so the checks do not depend
// on the desktop giving the dialog real focus.
std::string FocusedIn(QWidget* window)
{
    QWidget* f = window->focusWidget();
    return f ? FromQString(f->objectName()) : std::string();
}

} // namespace

TEST_F(ServerDialogsTest, TheChooserGivesTheKindOfServerOrCancel)
{
    // Each way of closing the chooser with the modal result it must give. The two kind buttons
    // have distinct results, while the Cancel button and the Esc key share one.
    struct Case {
        const char* act;
        int result;
    } cases[] = {{"btnServLocal", 10}, {"btnServGPRS", 20}, {"btnCancel", 2}, {"Esc", 2}};
    for (const Case& c : cases) {
        // A fresh chooser for each case, so a result left by the previous one cannot satisfy the
        // check.
        TfrmSelecServCad chooser;
        OnNextModal([&](QWidget* shown) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Select Server"));
            auto* local = test::Child<TqvVistaChooseButton>(shown, "btnServLocal");
            EXPECT_EQ(local->GetCaption(), "Add a Local Server");
            EXPECT_EQ(local->GetLines(), std::vector<std::string>{
                                             "Tavrol Viewer will connect to an installation containing a Tavrol Local installed."});
            EXPECT_EQ(test::Child<TqvVistaChooseButton>(shown, "btnServGPRS")->GetCaption(), "Add a QVGPRS Module");
            // Esc goes to the window as a key press and Cancel through the Click helper. The two
            // kind buttons take a mouse click on the widget that ClickSurface returns.
            if (std::string(c.act) == "Esc")
                QTest::keyClick(shown, Qt::Key_Escape);
            else if (std::string(c.act) == "btnCancel")
                Click(shown, "btnCancel");
            else
                QTest::mouseClick(test::Child<TqvVistaChooseButton>(shown, c.act)->ClickSurface(), Qt::LeftButton);
        });
        EXPECT_EQ(chooser.ShowModal(), c.result) << c.act;
    }
}

TEST_F(ServerDialogsTest, LocalServerFieldsAreCheckedInOrderAndStoredAsTyped)
{
    // Rows cover both the checks and their order: the first leaves name and address empty and
    // expects only the name message. Blanks and tabs alone count as empty, but leading blanks on a
    // real value are accepted.
    struct Case {
        const char* name;
        const char* address;
        const char* message; // nullptr: accepted
        const char* focus;
    } cases[] = {
        {"", "", "Server name is required... please enter", "edtNome"},
        {"   ", "host", "Server name is required... please enter", "edtNome"},
        {"\t \t", "host", "Server name is required... please enter", "edtNome"},
        {"Loja", "", "Server address is required", "edtIP"},
        {"Loja", "  ", "Server address is required", "edtIP"},
        {"  Loja 1", " 10.0.0.5", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        TServidorLocal server;
        // A marker value, so a refused OK that still wrote the name would show up, even if it
        // wrote an empty one.
        server.Name = "untouched";
        TfrmCadServidor dialog;
        dialog.Servidor = &server;
        // Page 0 holds the local server's fields and page 1 those of the GPRS module; the server
        // pointer set on the dialog has to match the page.
        dialog.SetPage(0);
        const auto [result, focus] = Run(dialog, [&](QWidget* shown) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("New Server"));
            Type(shown, "edtNome", ToQString(c.name));
            Type(shown, "edtIP", ToQString(c.address));
            Type(shown, "edtLogin", QStringLiteral("op"));
            Type(shown, "edtSenha", QStringLiteral("s3nha"));
        });
        // Brackets around both inputs keep blank values readable in a failure message.
        const std::string what = std::string("[") + c.name + "][" + c.address + "]";
        // A refused case must give exactly one box, titled with the dialog's caption, and leave
        // the server as it was built.
        if (c.message) {
            EXPECT_EQ(result, mrCancel) << what;
            EXPECT_EQ(focus, c.focus) << what;
            EXPECT_EQ(TakeBoxes(), std::vector<std::string>{std::string("New Server: ") + c.message}) << what;
            EXPECT_EQ(server.Name, "untouched") << what;
            // Host and password are still at their initial values, so nothing was written before
            // the check failed, not even the valid fields.
            EXPECT_EQ(server.Host(), "") << what;
            EXPECT_EQ(server.Password(), "") << what;
        } else {
            EXPECT_EQ(result, mrOk) << what;
            EXPECT_TRUE(TakeBoxes().empty());
            // As typed, blanks kept; a new server polls port 5001 every 5 s.
            EXPECT_EQ(server.Name, "  Loja 1");
            EXPECT_EQ(server.Host(), " 10.0.0.5");
            EXPECT_EQ(server.Port(), 5001);
            EXPECT_EQ(server.PollPeriod(), 5);
            EXPECT_EQ(server.User(), "op");
            EXPECT_EQ(server.Password(), "s3nha");
        }
    }
    // The warning is a warning box with one OK button.
    TServidorLocal server;
    TfrmCadServidor dialog;
    dialog.Servidor = &server;
    dialog.SetPage(0);
    // Nothing is typed, so the empty name is refused and one warning appears.
    Run(dialog, [](QWidget*) {});
    // A count of one relies on the cases above having emptied the recorded boxes through
    // TakeBoxes.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Type, mtWarning);
    ASSERT_EQ(boxes.Boxes[0].Buttons.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Buttons[0].Result, mrOk);
}

TEST_F(ServerDialogsTest, EditingALocalServerShowsItAndCancelLeavesIt)
{
    // One server serves both passes, with values that differ from a new server's port 5001 and
    // period 5, so the dialog is seen to load them rather than its defaults.
    TServidorLocal server;
    server.Name = "Matriz";
    server.SetHost("matriz.example");
    server.SetPort(6100);
    server.SetPollPeriod(30);
    server.SetUser("gerente");
    server.SetPassword("segredo");
    // Cancel runs first: the OK pass then finds the original values again, which also shows that
    // Cancel wrote none of the changes.
    for (const bool ok : {false, true}) {
        TfrmCadServidor dialog;
        // EditMode switches the caption from "New Server" to "Modify Server".
        dialog.EditMode = true;
        dialog.Servidor = &server;
        dialog.SetPage(0);
        OnNextModal([&](QWidget* shown) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Modify Server"));
            EXPECT_EQ(dialog.edtNome->Text(), "Matriz");
            EXPECT_EQ(dialog.edtIP->Text(), "matriz.example");
            EXPECT_EQ(dialog.edtPorta->Value(), 6100);
            EXPECT_EQ(dialog.edtTempoVarredura->Value(), 30);
            EXPECT_EQ(dialog.edtLogin->Text(), "gerente");
            // The password is there to keep, never shown.
            EXPECT_EQ(dialog.edtSenha->Text(), "segredo");
            EXPECT_EQ(dialog.edtSenha->echoMode(), QLineEdit::Password);
            Type(shown, "edtNome", QStringLiteral("Filial"));
            Type(shown, "edtSenha", QStringLiteral("outra"));
            dialog.edtPorta->SetValue(70000); // beyond its range
            // Below the field's range. After OK the period is stored as 3 and the port as 65000,
            // so both values are brought to the nearest limit; after Cancel the server keeps 30
            // and 6100.
            dialog.edtTempoVarredura->SetValue(1);
            Click(shown, ok ? "btnOk" : "btnCancelar");
        });
        EXPECT_EQ(dialog.ShowModal(), ok ? mrOk : mrCancel);
        EXPECT_EQ(server.Name, ok ? "Filial" : "Matriz");
        EXPECT_EQ(server.Password(), ok ? "outra" : "segredo");
        EXPECT_EQ(server.Port(), ok ? 65000 : 6100);
        EXPECT_EQ(server.PollPeriod(), ok ? 3 : 30);
    }
    // Neither pass may raise a message, so out-of-range numbers are adjusted silently instead of
    // being refused.
    EXPECT_TRUE(boxes.Boxes.empty());
    // Length limits of the fields.
    TfrmCadServidor dialog;
    // The limits are in place once the dialog is constructed. It is never shown here, so it needs
    // no server.
    EXPECT_EQ(dialog.edtNome->maxLength(), 35);
    EXPECT_EQ(dialog.edtIP->maxLength(), 30);
    EXPECT_EQ(dialog.edtLogin->maxLength(), 15);
    EXPECT_EQ(dialog.edtSenha->maxLength(), 64);
}

TEST_F(ServerDialogsTest, GprsModuleFieldsAreCheckedAndItsPluginStoredById)
{
    // As with the local server, the name is checked before the phone: the second row leaves both
    // blank and expects the name message. The third has a valid name, so the check reaches the
    // phone.
    struct Case {
        const char* name;
        const char* phone;
        const char* message;
        const char* focus;
    } cases[] = {
        {"", "5511999", "Server name is required... please enter", "edNomeGPRS"},
        {" ", "", "Server name is required... please enter", "edNomeGPRS"},
        {"Camara", " \t", "Please inform the number o f the GPRS interface", "edNumTel"},
    };
    for (const Case& c : cases) {
        TServidorGprs server;
        TfrmCadServidor dialog;
        dialog.ServidorGprs = &server;
        dialog.SetPage(1);
        const auto [result, focus] = Run(dialog, [&](QWidget* shown) {
            Type(shown, "edNomeGPRS", ToQString(c.name));
            Type(shown, "edNumTel", ToQString(c.phone));
        });
        EXPECT_EQ(result, mrCancel) << c.name;
        EXPECT_EQ(focus, c.focus) << c.name;
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{std::string("New Server: ") + c.message});
        // Even the valid name "Camara" of the third row must not reach the server, since the phone
        // check failed.
        EXPECT_EQ(server.Name, "");
        EXPECT_EQ(server.Phone, "");
    }

    // A new module: default plug-in, the empty line jumps back to it, then
    // a chosen plug-in is stored by its Id.
    TServidorGprs server;
    TfrmCadServidor dialog;
    dialog.ServidorGprs = &server;
    dialog.SetPage(1);
    const auto [result, focus] = Run(dialog, [&](QWidget* shown) {
        QStringList entries;
        // Read back by index because the positions matter: 0 is the default, 1 the empty line, and
        // the installed plug-ins start at 2.
        for (int i = 0; i < dialog.cmbPlugins->count(); ++i)
            entries << dialog.cmbPlugins->itemText(i);
        EXPECT_EQ(entries, (QStringList{QStringLiteral("Standard plugin"), QString(), QStringLiteral("Lyra Send"),
                                        QStringLiteral("Fake plugin"), QStringLiteral("HUMAN Mobile")}));
        EXPECT_EQ(dialog.cmbPlugins->currentIndex(), 0);
        EXPECT_EQ(dialog.edKeepAlive->Value(), 5);
        // The IMEI label is disabled for a new module; the editing test below expects it enabled.
        EXPECT_FALSE(dialog.Label10->isEnabled());
        // The jump back happens within this call, so the index can be checked at once.
        dialog.cmbPlugins->setCurrentIndex(1);
        EXPECT_EQ(dialog.cmbPlugins->currentIndex(), 0);
        dialog.cmbPlugins->setCurrentIndex(4);
        Type(shown, "edNomeGPRS", QStringLiteral(" Camara fria"));
        Type(shown, "edNumTel", QStringLiteral("5511999"));
        dialog.edKeepAlive->SetValue(-3); // no range of its own
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(server.Name, " Camara fria");
    EXPECT_EQ(server.Phone, "5511999");
    // Stored exactly as set, unlike the port and polling period of a local server, which are held
    // to a range.
    EXPECT_EQ(server.KeepAlive, -3);
    // The Id belonging to entry 4, not the text that entry shows in the list.
    EXPECT_EQ(server.PluginId, "sms.pellasend");
}

TEST_F(ServerDialogsTest, EditingAModuleShowsItsPluginOrTheDefaultForAnUnknownOne)
{
    // An Id found among the installed plug-ins selects its entry, here position 3 of the list. One
    // that is not found shows entry 0, and pressing OK then replaces the stored Id with the
    // default's, so "sms.gone" is not kept.
    struct Case {
        const char* storedId;
        int entry;
        const char* idAfterOk;
    } cases[] = {
        {"", 0, ""},
        {"sms.fake_to_test", 3, "sms.fake_to_test"},
        {"sms.gone", 0, ""}, // its library is no longer installed
    };
    for (const Case& c : cases) {
        TServidorGprs server;
        server.Name = "Camara";
        server.Phone = "5511";
        server.KeepAlive = 12;
        server.Imei = "356938035643809";
        server.PluginId = c.storedId;
        TfrmCadServidor dialog;
        dialog.EditMode = true;
        dialog.ServidorGprs = &server;
        // Set first, so the out-of-range calls after it have a page to leave in place; the
        // callback checks that the notebook is still on 1.
        dialog.SetPage(1);
        dialog.SetPage(2); // no such page: stays
        dialog.SetPage(-1);
        const auto [result, focus] = Run(dialog, [&](QWidget* shown) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Modify Server"));
            EXPECT_EQ(dialog.bsSkinNotebook1->currentIndex(), 1);
            EXPECT_EQ(dialog.cmbPlugins->currentIndex(), c.entry) << c.storedId;
            EXPECT_EQ(dialog.edKeepAlive->Value(), 12);
            EXPECT_EQ(dialog.edIMEI->Text(), "356938035643809");
            EXPECT_TRUE(dialog.edIMEI->isReadOnly());
            EXPECT_TRUE(dialog.Label10->isEnabled());
            EXPECT_EQ(dialog.Label10->text(), QStringLiteral("IMEI"));
            // Setting the text from code works despite the read-only flag, so a write-back on OK
            // would change the server's Imei and fail the check below.
            dialog.edIMEI->setText(QStringLiteral("1")); // read-only for the user; never written back
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(server.PluginId, c.idAfterOk) << c.storedId;
        EXPECT_EQ(server.Imei, "356938035643809");
        EXPECT_EQ(server.KeepAlive, 12);
    }
}

TEST_F(ServerDialogsTest, WithoutAServerOrGroupTheDialogsRaise)
{
    // No callback is registered, because the exception must come before any window is shown.
    TfrmCadServidor dialog;
    try {
        dialog.ShowModal();
        // Reached only if ShowModal returns. A failure recorded this way throws nothing, so it
        // cannot be mistaken for the expected exception.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Parameter 'Servidor' must be implemented");
    }
    TfrmCadGrupo group;
    try {
        group.ShowModal();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Parameter 'GrupoServidor' must be implemented");
    }
}

namespace {

// Texts in row order, so comparing the result checks the order of the list as well as its content.
QStringList Names(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Selected texts in row order, whatever order the items were selected in.
QStringList Selected(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            names << list->item(i)->text();
    return names;
}

// The same for a server list: names in the order the list holds them.
std::vector<std::string> Names(const TServidorList& list)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        names.push_back(list.Get(i)->Name);
    return names;
}

} // namespace

TEST_F(ServerDialogsTest, GroupMembersMoveBetweenTheListsAndOkTakesThemInOrder)
{
    // Declared before the group and the dialogs, so it is destroyed after them and the pointers
    // they hold stay valid throughout.
    TServidorList all; // owns them
    std::vector<TServidorLocal*> servers;
    for (const char* name : {"A", "B", "C", "D", "M"}) {
        auto* server = new TServidorLocal;
        server->Name = name;
        all.AddUnique(server);
        servers.push_back(server);
    }
    TGrupoServidor group;
    group.Name = "Sul";
    // M starts as the only member. The other four go to AvailableServers below, so no server
    // begins on both sides.
    group.AddUnique(servers[4]);

    // Cancel comes first, so the second pass starts again from "Sul" with M as its member.
    for (const bool ok : {false, true}) {
        TfrmCadGrupo dialog;
        dialog.GrupoServidor = &group;
        for (int i = 0; i < 4; ++i)
            dialog.AvailableServers->AddUnique(servers[static_cast<std::size_t>(i)]);
        OnNextModal([&](QWidget* shown) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Group Registry"));
            EXPECT_EQ(dialog.edtNome->Text(), "Sul");
            EXPECT_EQ(Names(dialog.DstList), QStringList{QStringLiteral("M")});
            // The second and fourth move over, last selected first; the
            // source list then selects its second item.
            dialog.SrcList->item(1)->setSelected(true);
            dialog.SrcList->item(3)->setSelected(true);
            // From A, B, C, D with B and D selected, D is appended after M and then B, leaving A
            // and C.
            Click(shown, "IncludeBtn");
            EXPECT_EQ(Names(dialog.DstList),
                      (QStringList{QStringLiteral("M"), QStringLiteral("D"), QStringLiteral("B")}));
            EXPECT_EQ(Names(dialog.SrcList), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
            EXPECT_EQ(Selected(dialog.SrcList), QStringList{QStringLiteral("C")});
            EXPECT_EQ(FocusedIn(shown), "SrcList");
            // The selection past the new end falls on the last item.
            Click(shown, "IncludeBtn"); // C
            EXPECT_EQ(Selected(dialog.SrcList), QStringList{QStringLiteral("A")});
            // ">>" empties the left list; "<" and "<<" stay enabled, ">" and ">>" not.
            Click(shown, "ExAllBtn");
            // The members M, D, B, C are appended behind the A that stayed, in the order they had.
            EXPECT_TRUE(Names(dialog.DstList).isEmpty());
            EXPECT_EQ(Names(dialog.SrcList), (QStringList{QStringLiteral("A"), QStringLiteral("M"),
                                                          QStringLiteral("D"), QStringLiteral("B"),
                                                          QStringLiteral("C")}));
            EXPECT_TRUE(dialog.IncludeBtn->isEnabled());
            EXPECT_TRUE(dialog.IncAllBtn->isEnabled());
            EXPECT_FALSE(dialog.ExcludeBtn->isEnabled());
            EXPECT_FALSE(dialog.ExAllBtn->isEnabled());
            // Nothing selected: the first item is selected after a move of none.
            dialog.SrcList->clearSelection();
            Click(shown, "IncludeBtn");
            EXPECT_EQ(Selected(dialog.SrcList), QStringList{QStringLiteral("A")});
            Click(shown, "IncludeBtn"); // A
            // A double click moves too.
            dialog.DstList->item(0)->setSelected(true);
            // The signal is emitted directly instead of simulating the mouse. A goes back to the
            // end of the source list, which now reads M, D, B, C, A.
            emit dialog.DstList->itemDoubleClicked(dialog.DstList->item(0));
            EXPECT_EQ(Names(dialog.DstList), QStringList{});
            Click(shown, "IncAllBtn");
            EXPECT_FALSE(dialog.IncAllBtn->isEnabled());
            EXPECT_FALSE(dialog.IncludeBtn->isEnabled());
            // "Include all" kept the source order, so A is at index 4. Moving it out leaves M, D,
            // B, C, the order expected after OK.
            dialog.DstList->item(4)->setSelected(true); // A back out
            Click(shown, "ExcludeBtn");
            // An empty name is refused, focus on it; a name with blanks is kept.
            Type(shown, "edtNome", QStringLiteral("  "));
            // The refusal keeps the dialog open, so the same callback can correct the name and
            // close it afterwards.
            Click(shown, "btnOk");
            EXPECT_TRUE(shown->isVisible());
            EXPECT_EQ(FocusedIn(shown), "edtNome");
            EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Group Registry: Group name is required... please enter"});
            Type(shown, "edtNome", QStringLiteral(" Norte"));
            Click(shown, ok ? "btnOk" : "btnCancelar");
        });
        EXPECT_EQ(dialog.ShowModal(), ok ? mrOk : mrCancel);
        if (ok) {
            EXPECT_EQ(group.Name, " Norte");
            // The outcome is read from the dialog's own GroupMembers and NonMembers once ShowModal
            // has returned. After Cancel both stay empty, so they are filled only by an accepted
            // OK.
            EXPECT_EQ(Names(*dialog.GroupMembers), (std::vector<std::string>{"M", "D", "B", "C"}));
            EXPECT_EQ(Names(*dialog.NonMembers), (std::vector<std::string>{"A"}));
        } else {
            EXPECT_EQ(group.Name, "Sul");
            EXPECT_EQ(dialog.GroupMembers->Count(), 0);
            EXPECT_EQ(dialog.NonMembers->Count(), 0);
        }
    }
    // The dialog's lists never own the servers.
    EXPECT_EQ(all.Count(), 5);
}
