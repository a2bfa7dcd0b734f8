// The small GPRS windows driven as a user drives them: the connection
// time-out dialog of the module server (shortened waits), the send-function
// dialog against tools/gprs-sim, and the lost-instrument dialog's choices.
#include "comm/GprsPayloads.h"
#include "comm/GprsTimings.h"
#include "components/qvSkinListView.h"
#include "components/qvVistaChooseButton.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "platform/Label.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinLinkLabel.h"
#include "tests/ui/GprsWindowsSupport.h"
#include "ui/GprsDialogs.h"
#include "ui/InstrumentosPerdidos.h"
#include "ui/MsgTimeoutConexGprs.h"
#include "ui/Parametros.h"

#include <QLabel>
#include <QWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using gprs::Hex;
using test::WaitUntil;
using Boxes = std::vector<std::tuple<TMsgDlgType, std::string, std::string>>;

namespace {

// Adds nothing to its base; it gives this file's tests one suite name, and the two fixtures
// further down derive from it and run its SetUp before their own.
class GprsSmallDialogsTest : public gprsui::GprsWindowsTest {};

// The mouse event goes to the button's click surface, not to the button itself. With no position
// given, QTest clicks the middle of that widget.
void ClickChoice(TqvVistaChooseButton* button)
{
    QTest::mouseClick(button->ClickSurface(), Qt::LeftButton);
}

} // namespace

TEST_F(GprsSmallDialogsTest, TheTimeoutDialogComesWhenARequestedModuleDoesNotCallAndOffersItsThreeWays)
{
    // With a time-out of zero the request is overdue as soon as it is looked at, and the check
    // then runs each 50 ms. The 5000 ms given to WaitUntil below is only an upper limit.
    GprsTimings().ConnectTimeout = std::chrono::seconds(0);
    GprsTimings().ConnectCheckPeriod = std::chrono::milliseconds(50);
    TGprsDialogs real;
    // The manager now talks to this local object instead of the fixture's dialogs. The pointer is
    // put back in the last line of the test, before the local goes out of scope.
    manager->SetDialogs(&real);
    TServidorGprs* server = AddServer("Loja 1", "111", "+55 11 5555-0101");
    ASSERT_TRUE(server->Connect());
    // Connect itself sends the first text message. The count is the baseline for the choices
    // below: it stays at 1 when the operator keeps waiting and becomes 2 when the connection is
    // asked for again.
    ASSERT_EQ(Plugin().messages.size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return real.HasConnectTimeoutDialog(server); }, 5000));
    // A QPointer turns null when its dialog is destroyed, so the isNull checks below tell a
    // deleted dialog from one that is merely hidden.
    QPointer<TfrmMsgTimeoutConexGprs> dialog = frmMsgTimeoutConexGprs;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Servidor(), server);
    EXPECT_EQ(dialog->windowTitle(), QString());
    EXPECT_EQ(dialog->lblHeader->text(), QStringLiteral("Cannot establish the connection with 'Loja 1' server. The "
                                                        "server has not responded within the expected time."));
    EXPECT_EQ(dialog->btnAguardar->GetCaption(), "Keep waiting for the connection");
    EXPECT_EQ(dialog->btnConectar->GetLines(),
              std::vector<std::string> {"A new connection request will be sent to the GPRS converter."});
    EXPECT_EQ(dialog->btnParar->GetCaption(), "Stop waiting for the connection");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_GE(beeps, 1);
    // One dialog per awaited server, however often the check runs.
    gprs::Pump(300);
    // The 300 ms pumped before this cover about six check periods of 50 ms. An unchanged pointer
    // shows that none of those checks replaced the dialog with a new one.
    EXPECT_EQ(dialog.data(), frmMsgTimeoutConexGprs);

    // Esc with Ctrl does nothing.
    QTest::keyClick(dialog->btnParar, Qt::Key_Escape, Qt::ControlModifier);
    // The pointer is tested first, so a dialog that did close fails the expectation instead of
    // being reached through null.
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(server->Status(), 0);

    // Keep waiting: the wait starts again and the dialog comes back.
    const TDateTime asked = server->RequestTime;
    ClickChoice(dialog->btnAguardar);
    // A deferred delete is not carried out by sending ordinary events from the test body; it has
    // to be asked for by its type. Without this line the dialog could still exist when the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(frmMsgTimeoutConexGprs, nullptr);
    // A later request time is what restarts the wait. As the time-out is zero, the new wait runs
    // out at once too and brings the next dialog.
    EXPECT_GT(server->RequestTime, asked);
    ASSERT_TRUE(WaitUntil([&] { return real.HasConnectTimeoutDialog(server); }, 5000));
    // Still the one message from Connect: waiting longer sends nothing to the module.
    EXPECT_EQ(Plugin().messages.size(), 1u);

    // Ask again: a new text message.
    dialog = frmMsgTimeoutConexGprs;
    ClickChoice(dialog->btnConectar);
    EXPECT_EQ(Plugin().messages.size(), 2u);
    ASSERT_TRUE(WaitUntil([&] { return real.HasConnectTimeoutDialog(server); }, 5000));

    // Esc alone stops waiting: the server is disconnected, no dialog comes back.
    dialog = frmMsgTimeoutConexGprs;
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(server->Status(), 2);
    // Ten check periods pass here, so a check that still counted this server as awaited would have
    // had time to bring the dialog back.
    gprs::Pump(500);
    EXPECT_FALSE(real.HasConnectTimeoutDialog(server));

    // The awaited module calling in closes the dialog.
    ASSERT_TRUE(server->Connect());
    // The dialog has to be up before the simulator starts. Otherwise the call could come first,
    // and the test would show a dialog that never opened rather than one that is closed.
    ASSERT_TRUE(WaitUntil([&] { return real.HasConnectTimeoutDialog(server); }, 5000));
    // The simulator calls the port the manager really listens on, and its imei 111 is the one
    // given to AddServer above. That match ties the call to this awaited server.
    gprs::GprsSim sim(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("111"),
                                             QStringLiteral("--conex"), QStringLiteral("1")});
    EXPECT_TRUE(WaitUntil([&] { return server->IsConnected(); }));
    EXPECT_TRUE(WaitUntil([&] { return !real.HasConnectTimeoutDialog(server); }));
    manager->SetDialogs(&dialogs);
}

// A module awaited while the operator works in a modal dialog: its time-out
// dialog stands above that dialog, and takes the click and the Esc that the
// pointer and the keyboard give its window.
TEST_F(GprsSmallDialogsTest, TheTimeoutDialogOverAModalDialogTakesClicksAndEsc)
{
    GprsTimings().ConnectTimeout = std::chrono::seconds(0);
    GprsTimings().ConnectCheckPeriod = std::chrono::milliseconds(50);
    QWidget mainWindow;
    mainWindow.show();
    // Unlike in the test above, the dialogs get a main window as parent, and the modal dialog
    // opened below gets the same one. The time-out dialog thus has two windows it could be
    // attached to.
    TGprsDialogs real(&mainWindow);
    manager->SetDialogs(&real);
    // Both ways of stopping send their event to the window handle, not to a widget. Events for a
    // window pass through Qt's own delivery, which drops input for windows blocked by a modal one;
    // an event sent straight to a widget would skip that test and prove nothing here.
    const struct {
        const char* name;
        std::function<void(TfrmMsgTimeoutConexGprs*)> stop;
    } cases[] = {
        {"Parar clicked",
         [](TfrmMsgTimeoutConexGprs* dialog) {
             QWidget* surface = dialog->btnParar->ClickSurface();
             // The window handle expects a position in window coordinates, so the middle of the
             // click surface is mapped from the surface to the dialog first.
             QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {},
                               surface->mapTo(dialog, surface->rect().center()));
         }},
        {"Esc", [](TfrmMsgTimeoutConexGprs* dialog) { QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape); }},
    };
    int imei = 130;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog modal(&mainWindow);
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        // The modal dialog must be on screen before the server is asked to connect, so that the
        // time-out dialog opens over it and not before it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
        // The number is raised before use, so the two cases get the servers 131 and 132. A fresh
        // server for each case keeps the state left by the first out of the second.
        const std::string id = std::to_string(++imei);
        TServidorGprs* server = AddServer("Loja " + id, id, id);
        ASSERT_TRUE(server->Connect());
        ASSERT_TRUE(WaitUntil([&] { return real.HasConnectTimeoutDialog(server); }, 5000));
        QPointer<TfrmMsgTimeoutConexGprs> dialog = frmMsgTimeoutConexGprs;
        ASSERT_TRUE(dialog);
        ASSERT_NE(dialog->windowHandle(), nullptr);
        // An application-modal window blocks the other windows of the program except its own
        // children. With the modal dialog as transient parent the time-out dialog stays above it
        // and still gets input; with the main window as parent it would be blocked.
        EXPECT_EQ(dialog->windowHandle()->transientParent(), modal.windowHandle());
        c.stop(dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(server->Status(), 2);
    }
    manager->SetDialogs(&dialogs);
}

namespace {

class ParametrosTest : public GprsSmallDialogsTest {
protected:
    // The base SetUp runs first because AddServer and AddInstrument are helpers that work on what
    // it prepares. The instrument's address 5 comes back in the payloads the tests expect; 12 is
    // its model.
    void SetUp() override
    {
        GprsSmallDialogsTest::SetUp();
        server = AddServer("Loja 2", "222", "222");
        camara = AddInstrument(server, 5, 12, "Camara");
    }
    // The instrument is set before the dialog is shown, because showing it is what begins
    // configuration mode. The dialog is shown without blocking, so the test goes on at once and
    // must wait for Enviar to be enabled. The caller owns the dialog, and destroying it also
    // leaves configuration mode.
    std::unique_ptr<TfrmParametros> Open(TInstrumento* instrument)
    {
        auto dialog = std::make_unique<TfrmParametros>();
        dialog->SetInstrumento(instrument);
        dialog->show();
        return dialog;
    }
    // The operator types a function and its value and clicks Enviar.
    static void SendValue(TfrmParametros& dialog, const char* function, const char* value)
    {
        test::Type(&dialog, "edtFuncao", QString::fromLatin1(function));
        test::Type(&dialog, "edtValor", QString::fromLatin1(value));
        // The click does not wait for an outcome: callers wait for the package on the wire, for a
        // message box or for the button to come back. The group box and field are left as they
        // are.
        test::Click(&dialog, "btnEnviar");
    }
    // The function packages the module got, as hex payloads.
    static std::vector<std::string> Functions(gprs::GprsSim& sim)
    {
        // Collects the payloads in the order received over the simulator's whole life. A test that
        // sends twice therefore compares against both values, not just the latest one.
        std::vector<std::string> sent;
        for (const gprs::WirePackage& p : sim.FromViewer())
            if (p.Command == 5)
                sent.push_back(p.Payload);
        return sent;
    }
    // The expected bytes come from the same GprsFunctionPayload the program offers for building
    // them. The comparisons therefore check which parameters the dialog passes on and how often,
    // not the byte layout itself.
    static std::string Payload(const TGprsFunctionParams& params, bool group)
    {
        const std::vector<std::uint8_t> bytes = GprsFunctionPayload(params, group);
        return Hex(std::string(bytes.begin(), bytes.end()));
    }

    TServidorGprs* server = nullptr;
    TInstrumento* camara = nullptr;
};

// The accented letters are single Latin-1 bytes. A hex escape takes in as many hex digits as
// follow it, so it must not be followed directly by a digit or a letter from a to f; here o and m
// come next. The window title needs ToQString, while message boxes are compared with the raw
// bytes.
constexpr const char* kCaption = "Altera\xE7\xE3o de Par\xE2metros";

} // namespace

TEST_F(ParametrosTest, AFunctionGoesToTheInstrumentAndToAGroupInsideConfigurationMode)
{
    auto sim = Connected(server);
    auto dialog = Open(camara);
    EXPECT_EQ(dialog->windowTitle(), ToQString(kCaption));
    EXPECT_EQ(dialog->edtNomeInstrumento->Text(), "Camara");
    // Right after showing, the module has not yet answered the request for configuration mode, so
    // nothing may be sent. The button is enabled only once that answer is in; package 11 is the
    // request.
    EXPECT_FALSE(dialog->btnEnviar->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
    EXPECT_TRUE(sim->WaitForViewer(11));

    SendValue(*dialog, "12", "-300");
    ASSERT_TRUE(sim->WaitForViewer(5));
    // The value answered, the dialog's configuration mode holds.
    EXPECT_TRUE(WaitUntil([&] { return server->CurrentOperation() == GprsOperationConfigMode; }));
    // Holding configuration mode is not the same as waiting for an answer: the server keeps its
    // current operation, yet the manager awaits nobody, so the next value can be sent.
    EXPECT_EQ(manager->AwaitedServer(), nullptr);
    TGprsFunctionParams one;
    one.Address = 5;
    one.Function = 12;
    one.Values[0] = -300;
    EXPECT_EQ(Functions(*sim), std::vector<std::string> {Payload(one, false)});

    // To a group: the box enables the group field.
    EXPECT_FALSE(dialog->edtGrupo->isEnabled());
    QTest::mouseClick(dialog->ckGrupo, Qt::LeftButton);
    EXPECT_TRUE(dialog->edtGrupo->isEnabled());
    test::Type(dialog.get(), "edtGrupo", QStringLiteral("44"));
    test::Type(dialog.get(), "edtValor", QStringLiteral("32767"));
    test::Click(dialog.get(), "btnEnviar");
    // The second argument is the total number of such packages, not the number of new ones: the
    // first value already counts as one, so this waits for the group's.
    ASSERT_TRUE(sim->WaitForViewer(5, 2));
    // Only the group and the value were typed anew, so the function is still 12 and the rest is
    // copied from the first send. The group form also carries its own command letter and is
    // encoded with the group flag set.
    TGprsFunctionParams group = one;
    group.Group = 44;
    group.Values[0] = 32767;
    group.Command = 'A';
    EXPECT_EQ(Functions(*sim), (std::vector<std::string> {Payload(one, false), Payload(group, true)}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(boxes.Boxes.empty());

    // Closing leaves configuration mode.
    dialog->done(QDialog::Rejected);
    // Package 17 is the request to leave configuration mode. Waiting for it first makes sure the
    // close reached the module before the server is checked for being free.
    EXPECT_TRUE(sim->WaitForViewer(17));
    EXPECT_EQ(server->CurrentOperation(), 0);
}

TEST_F(ParametrosTest, EveryFieldOutOfRangeIsRefusedAndTheDialogStaysOnIt)
{
    // The last field names the edit that must hold the focus after the refusal, so that the
    // operator can correct the entry straight away.
    struct Case {
        bool group;
        const char *grupo, *funcao, *valor;
        const char* message;
        const char* field;
    };
    const char* badGroup = "Grupo inv\xE1lido! Informe um n\xFAmero inteiro de 0 a 255.";
    const char* badFunction = "Fun\xE7\xE3o inv\xE1lida! Informe um n\xFAmero inteiro de 0 a 255.";
    const char* badValue = "Valor inv\xE1lido! Informe um n\xFAmero inteiro de -32768 a 32767.";
    // In each row just one entry is wrong, so the message can have only one cause. The numbers
    // include the first ones outside the ranges: 256 and -1 for the function, -32769 for the
    // value. Hex notation, fractions and blanks are refused as well.
    const std::vector<Case> cases = {
        {false, "", "abc", "1", badFunction, "edtFuncao"},
        {false, "", "", "1", badFunction, "edtFuncao"},
        {false, "", "256", "1", badFunction, "edtFuncao"},
        {false, "", "-1", "1", badFunction, "edtFuncao"},
        {false, "", "0x10", "1", badFunction, "edtFuncao"},
        {false, "", "7", "abc", badValue, "edtValor"},
        {false, "", "7", "70000", badValue, "edtValor"},
        {false, "", "7", "-32769", badValue, "edtValor"},
        {false, "", "7", "1.5", badValue, "edtValor"},
        {true, "300", "7", "1", badGroup, "edtGrupo"},
        {true, "x", "7", "1", badGroup, "edtGrupo"},
        {true, "", "7", "1", badGroup, "edtGrupo"},
    };
    auto sim = Connected(server);
    auto dialog = Open(camara);
    ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.funcao) + " " + c.valor + " " + c.grupo);
        // A click toggles the box, so it is clicked only when its state differs from the row's.
        // The nine rows without a group come first; the tenth ticks the box and the last two leave
        // it ticked.
        if (dialog->ckGrupo->Checked() != c.group)
            QTest::mouseClick(dialog->ckGrupo, Qt::LeftButton);
        // The group field is disabled while the box is not ticked, so it is typed into only for
        // rows that use it.
        if (c.group)
            test::Type(dialog.get(), "edtGrupo", QString::fromLatin1(c.grupo));
        test::Type(dialog.get(), "edtFuncao", QString::fromLatin1(c.funcao));
        test::Type(dialog.get(), "edtValor", QString::fromLatin1(c.valor));
        test::Click(dialog.get(), "btnEnviar");
        // The whole list is compared, so a second box, or a box for another field, would fail the
        // row. Taking the boxes also leaves none behind for the next row.
        EXPECT_EQ(TakeBoxes(), (Boxes {{mtWarning, kCaption, c.message}}));
        EXPECT_EQ(dialog->focusWidget(), test::Child<QWidget>(dialog.get(), c.field));
        EXPECT_TRUE(dialog->isVisible());
    }
    // The group field counts only for a group: unchecked, "x" does not stop a send.
    QTest::mouseClick(dialog->ckGrupo, Qt::LeftButton);
    // The values are the far ends of both ranges, 255 and -32768, and must be accepted. The group
    // field still holds what the last row refused, which no longer matters with the box unticked.
    SendValue(*dialog, "255", "-32768");
    ASSERT_TRUE(sim->WaitForViewer(5));
    TGprsFunctionParams sent;
    sent.Address = 5;
    sent.Function = 255;
    sent.Values[0] = -32768;
    EXPECT_EQ(Functions(*sim), std::vector<std::string> {Payload(sent, false)});
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(ParametrosTest, AModuleThatRefusesAStepIsToldAndALocalServersInstrumentSendsNothing)
{
    // Configuration mode refused: told, and the refusal ends the dialog's
    // operation. Enviar is offered again: a value enters configuration mode
    // anew, refused and told again, and nothing goes out.
    const Boxes refused {{mtError, kCaption, "O sistema n\xE3o conseguiu entrar em modo de configura\xE7\xE3o!"}};
    auto sim = Connected(server, R"({"refuse": [11]})");
    // Nothing is clicked before the first box appears: opening the dialog already asks for
    // configuration mode, and the module refuses it.
    auto dialog = Open(camara);
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(TakeBoxes(), refused);
    ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
    SendValue(*dialog, "3", "1");
    EXPECT_FALSE(dialog->btnEnviar->isEnabled());
    // Two requests in total: one from opening the dialog and one from the click, which has to
    // enter configuration mode again before its value could go out.
    ASSERT_TRUE(sim->WaitForViewer(11, 2));
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(TakeBoxes(), refused);
    EXPECT_TRUE(Functions(*sim).empty());
    dialog.reset();

    // A refused function is told; the dialog stays open for another try.
    TServidorGprs* other = AddServer("Loja 3", "333", "333");
    TInstrumento* balcao = AddInstrument(other, 9, 27, "Balcao");
    auto refusing = Connected(other, R"({"refuse": [5]})");
    dialog = Open(balcao);
    ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
    SendValue(*dialog, "3", "1");
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(TakeBoxes(), (Boxes {{mtError, kCaption, "Erro ao enviar valor de par\xE2metro!"}}));
    EXPECT_TRUE(dialog->btnEnviar->isEnabled());
    // A refused function leaves configuration mode in place, whereas a refusal of configuration
    // mode itself ended the operation above. The next try needs no new entry.
    EXPECT_EQ(other->CurrentOperation(), GprsOperationConfigMode);
    dialog.reset();

    TServidorLocal local;
    TInstrumento instrument;
    instrument.Description = "Local";
    instrument.Server = &local;
    dialog = Open(&instrument);
    // There is no event to wait for when nothing should happen, so a fixed time is given in which
    // a wrongly started operation would show itself by a box or an enabled button.
    gprs::Pump(200);
    EXPECT_FALSE(dialog->btnEnviar->isEnabled());
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(ParametrosTest, AValueRefusedAfterItsWaitPassedIsToldAsNotSent)
{
    // The module holds its refusal of a value past the package wait, while
    // the value's window waits on; meanwhile it may report its instruments
    // of its own. The late refusal is the value's: it is told, and the
    // dialog keeps its configuration mode for another try.
    GprsTimings().PackageTimeout = std::chrono::milliseconds(400);
    struct Case {
        const char* name;
        bool ownList;
    };
    const Case cases[] = {{"answered late", false}, {"answered late, the module's own list meanwhile", true}};
    int imei = 230;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++imei);
        TServidorGprs* other = AddServer("Loja " + id, id, id);
        TInstrumento* balcao = AddInstrument(other, 9, 27, "Balcao");
        auto sim = Connected(other, R"({"refuse": [5]})");
        auto dialog = Open(balcao);
        ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
        // Answers are held back only from here on. Held any earlier, the answer to the
        // configuration mode request would be missing too and Enviar would never be enabled.
        sim->Command("hold 0");
        SendValue(*dialog, "3", "1");
        ASSERT_TRUE(sim->WaitForViewer(5));
        gprs::Pump(1000); // the package wait passes
        // The package wait running out is not reported by itself; the operator is told only when
        // the late refusal arrives.
        EXPECT_TRUE(boxes.Boxes.empty());
        if (c.ownList) {
            const std::size_t wire = sim->Wire().size();
            // Read as hex, 091b is 9 and 27, the address and model given to balcao, so the module
            // reports the very instrument the server already has. The growth of the wire log
            // confirms that the package went out before the test goes on.
            sim->Command("send 21 091b");
            ASSERT_TRUE(WaitUntil([&] { return sim->Wire().size() > wire; }));
            gprs::Pump(300);
        }
        sim->Command("release");
        ASSERT_TRUE(WaitForBox());
        // Leaves time for a second box to appear, so that the comparison below also shows the
        // refusal is told only once.
        gprs::Pump(100);
        EXPECT_EQ(TakeBoxes(), (Boxes {{mtError, kCaption, "Erro ao enviar valor de par\xE2metro!"}}));
        EXPECT_TRUE(dialog->btnEnviar->isEnabled());
        EXPECT_EQ(other->CurrentOperation(), GprsOperationConfigMode);
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        dialog.reset();
        // Destroying the dialog without closing it first is enough to make it leave configuration
        // mode. Both waits finish before the next round changes to another server.
        ASSERT_TRUE(sim->WaitForViewer(17));
        ASSERT_TRUE(WaitUntil([&] { return other->CurrentOperation() == 0; }));
    }
}

// A value whose answer does not come is told not confirmed, and ends the
// dialog's operation: its module's link ends with it on the wire, or the
// operator stops waiting for it (Cancel twice). Enviar is not offered while
// nothing can go out (the link down, or the value still unanswered on its
// wire); once the module has called again, or has answered, it is, and the
// next value enters configuration mode anew and goes out, inside the
// configuration mode the dialog then holds.
TEST_F(ParametrosTest, AfterAValueNotConfirmedEnviarComesBackOnceAValueCanGoOut)
{
    // Each case has a way to lose the answer and a way to make sending possible again. The first
    // goes through the simulator; the second cancels in the manager, so its link stays up
    // throughout.
    const struct {
        const char* name;
        std::function<void(gprs::GprsSim&)> cut;
        std::function<void(gprs::GprsSim&)> back;
    } cases[] = {
        {"the link ends", [](gprs::GprsSim& sim) { sim.Command("close"); },
         [](gprs::GprsSim& sim) {
             // The hold is lifted before the module calls again, so that the new configuration
             // mode request and the next value can be answered.
             sim.Command("release");
             sim.Command("connect");
         }},
        {"the operator stops waiting",
         [this](gprs::GprsSim&) {
             manager->CancelWait();
             manager->CancelWait();
         },
         [](gprs::GprsSim& sim) { sim.Command("release"); }},
    };
    int imei = 240;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++imei);
        TServidorGprs* other = AddServer("Loja " + id, id, id);
        TInstrumento* balcao = AddInstrument(other, 9, 27, "Balcao");
        auto sim = Connected(other);
        auto dialog = Open(balcao);
        ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
        sim->Command("hold 0");
        SendValue(*dialog, "12", "5");
        // The value must be on the wire before the answer is cut off: only then is it unknown
        // whether the instrument received it, which is what the box says.
        ASSERT_TRUE(sim->WaitForViewer(5));
        c.cut(*sim);
        ASSERT_TRUE(WaitForBox());
        EXPECT_EQ(TakeBoxes(), (Boxes {{mtError, kCaption,
                                        "O QVGPRS n\xE3o confirmou o valor de par\xE2metro enviado: n\xE3o se sabe se "
                                        "o instrumento o recebeu."}}));
        gprs::Pump(200);
        EXPECT_FALSE(dialog->btnEnviar->isEnabled());

        const std::vector<int> before = sim->ViewerCommands();
        // Counts the configuration mode requests made so far, because the wait below takes a
        // total. If opening the dialog made one, the wait is for the second, which shows that the
        // new value entered the mode again.
        const int entries = static_cast<int>(std::count(before.begin(), before.end(), 11));
        c.back(*sim);
        ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }, 5000));
        EXPECT_TRUE(other->LinkUp());
        // Only the value is typed; the function field still holds 12. The payloads then differ
        // just in 5 and 6, which tells the two sends apart.
        test::Type(dialog.get(), "edtValor", QStringLiteral("6"));
        test::Click(dialog.get(), "btnEnviar");
        ASSERT_TRUE(sim->WaitForViewer(11, entries + 1));
        ASSERT_TRUE(sim->WaitForViewer(5, 2));
        TGprsFunctionParams first;
        first.Address = 9;
        first.Function = 12;
        first.Values[0] = 5;
        TGprsFunctionParams second = first;
        second.Values[0] = 6;
        // Exactly two payloads: the unconfirmed value is not sent again by itself, neither after
        // the new call nor after the late answer.
        EXPECT_EQ(Functions(*sim), (std::vector<std::string> {Payload(first, false), Payload(second, false)}));
        ASSERT_TRUE(WaitUntil([&] { return other->CurrentOperation() == GprsOperationConfigMode; }));
        EXPECT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
        EXPECT_TRUE(boxes.Boxes.empty());

        dialog->done(QDialog::Rejected);
        ASSERT_TRUE(WaitUntil([&] { return other->CurrentOperation() == 0; }));
        // The server being free is the program's view; this checks that the simulated module has
        // left configuration mode too.
        EXPECT_TRUE(WaitUntil([&] { return !sim->InConfigMode(); }));
    }
}

// Enviar is off from the click until its value's outcome: a double click
// sends one value and brings no busy box, and Enviar comes back once the
// module has answered or refused the value.
TEST_F(ParametrosTest, EnviarIsWithheldWhileItsValueWaitsAndADoubleClickSendsOneValue)
{
    // The outcome differs, the rule does not: one value, and the button back afterwards. An
    // answered value brings no box, so its expected list is empty.
    const struct {
        const char* name;
        const char* scenario;
        Boxes told;
    } cases[] = {
        {"answered", "{}", {}},
        {"refused", R"({"refuse": [5]})", {{mtError, kCaption, "Erro ao enviar valor de par\xE2metro!"}}},
    };
    int imei = 250;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++imei);
        TServidorGprs* other = AddServer("Loja " + id, id, id);
        TInstrumento* balcao = AddInstrument(other, 9, 27, "Balcao");
        auto sim = Connected(other, c.scenario);
        auto dialog = Open(balcao);
        ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
        sim->Command("hold 0");
        test::Type(dialog.get(), "edtFuncao", QStringLiteral("12"));
        test::Type(dialog.get(), "edtValor", QStringLiteral("7"));
        // Through its window, as the window system gives a double click:
        // two presses and releases, the second press a double click.
        QTest::mouseDClick(dialog->windowHandle(), Qt::LeftButton, {},
                           dialog->btnEnviar->mapTo(dialog.get(), dialog->btnEnviar->rect().center()));
        // Checked before any further events are handled, so the button must already be disabled by
        // the click itself and not by a later notice from the server.
        EXPECT_FALSE(dialog->btnEnviar->isEnabled());
        ASSERT_TRUE(sim->WaitForViewer(5));
        // What the module server tells meanwhile leaves it off.
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(dialog->btnEnviar->isEnabled());
        // A further click while the value is still unanswered must do nothing at all; the empty
        // box list shows that no busy message came up.
        test::Click(dialog.get(), "btnEnviar");
        EXPECT_TRUE(boxes.Boxes.empty());

        sim->Command("release");
        ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
        EXPECT_EQ(TakeBoxes(), c.told);
        // Each case has its own simulator, so the total of one covers the double click and the
        // extra click together.
        EXPECT_EQ(Functions(*sim).size(), 1u);
        EXPECT_EQ(other->CurrentOperation(), GprsOperationConfigMode);
        dialog.reset();
        ASSERT_TRUE(WaitUntil([&] { return other->CurrentOperation() == 0; }));
    }
}

// Once its operation has ended and Enviar has come back, the module's link
// ending with nothing running takes Enviar away again; it comes back with
// the module's next call.
TEST_F(ParametrosTest, AfterItsOperationEndedEnviarGoesWithTheLinkAndComesBackWithTheNextCall)
{
    auto sim = Connected(server);
    auto dialog = Open(camara);
    ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
    sim->Command("hold 0");
    SendValue(*dialog, "12", "5");
    ASSERT_TRUE(sim->WaitForViewer(5));
    // Cancelling twice gives up the unanswered value and ends the dialog's operation, which is the
    // starting point this test needs. The box this brings is checked in an earlier test and is
    // only cleared away here.
    manager->CancelWait();
    manager->CancelWait();
    ASSERT_TRUE(WaitForBox());
    TakeBoxes();
    sim->Command("release");
    ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }, 5000));
    // Enviar is enabled although no operation is running: it depends on whether a value could go
    // out, and the next click would enter configuration mode first.
    EXPECT_EQ(server->CurrentOperation(), 0);

    sim->Command("close");
    ASSERT_TRUE(WaitUntil([&] { return !dialog->btnEnviar->isEnabled(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !server->LinkUp(); }, 5000));
    sim->Command("connect");
    ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }, 5000));
    EXPECT_TRUE(server->LinkUp());
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(ParametrosTest, ShownAgainTheDialogGoesOnWithTheOperationItBegan)
{
    // Hidden and shown again, or minimised and restored, the dialog keeps
    // the configuration mode it entered at its first showing: no second
    // operation is begun (the busy box would say so), and its close leaves
    // configuration mode and frees the server.
    struct Case {
        const char* name;
        std::function<void(TfrmParametros&)> again;
    };
    const Case cases[] = {
        {"hidden and shown",
         [](TfrmParametros& dialog) {
             dialog.hide();
             dialog.show();
         }},
        {"minimised and restored",
         [](TfrmParametros& dialog) {
             dialog.showMinimized();
             // Lets the minimised state take effect before the window is restored; otherwise the
             // two changes could merge and the dialog would not be shown a second time.
             QCoreApplication::processEvents();
             dialog.showNormal();
         }},
    };
    auto sim = Connected(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = Open(camara);
        ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
        // One simulator serves both cases and its record keeps growing, so the checks compare
        // counts taken before and after a step instead of fixed totals.
        const auto count = [&sim](int command) {
            const std::vector<int> all = sim->ViewerCommands();
            return static_cast<int>(std::count(all.begin(), all.end(), command));
        };
        const int entries = count(11);
        c.again(*dialog);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(boxes.Boxes.empty());
        EXPECT_TRUE(dialog->btnEnviar->isEnabled());
        EXPECT_EQ(server->CurrentOperation(), GprsOperationConfigMode);

        // A value still goes out inside it.
        const std::size_t values = Functions(*sim).size();
        SendValue(*dialog, "12", "5");
        ASSERT_TRUE(WaitUntil([&] { return Functions(*sim).size() > values; }));
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == GprsOperationConfigMode; }));

        const int leaves = count(17);
        dialog->done(QDialog::Rejected);
        // In the first case no leave request precedes the close, so this waits for one; in the
        // second the first case's is already on record and it waits for the second.
        ASSERT_TRUE(sim->WaitForViewer(17, leaves + 1));
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        EXPECT_TRUE(WaitUntil([&] { return !sim->InConfigMode(); }));
        // The count was taken after the dialog had opened, so equality means that showing it
        // again, sending a value and closing made no further configuration mode request.
        EXPECT_EQ(count(11), entries);
        EXPECT_TRUE(boxes.Boxes.empty());
        dialog.reset();
    }
}

namespace {

class InstrumentosPerdidosTest : public GprsSmallDialogsTest {
protected:
    void SetUp() override
    {
        GprsSmallDialogsTest::SetUp();
        // The addresses are added as 9, 3, 5, out of order on purpose of the check: the list test
        // expects 3, 5, 9, so it would fail if the dialog kept the order of insertion.
        for (auto [address, model, description] :
             {std::tuple {9, 12, "Camara"}, std::tuple {3, 27, "Balcao"}, std::tuple {5, 6, "Freezer"}}) {
            owned.push_back(std::make_unique<TInstrumento>());
            owned.back()->Address = address;
            owned.back()->Model = model;
            owned.back()->Description = description;
            // The list gets a plain pointer while the unique_ptr in owned stays the owner, so the
            // instrument lives until the test releases it there.
            lost.AddUnique(owned.back().get());
        }
    }
    // Runs the question, acting in the dialog as the user; the addresses
    // handed back for removal.
    std::pair<bool, std::vector<int>> Ask(const std::function<void(TfrmInstrumentosPerdidos*)>& act)
    {
        // The action is registered first because the question below blocks until its dialog
        // closes. The action must therefore end by closing it, and it must be the next modal
        // window, as the cast is not checked.
        test::OnNextModal([&](QWidget* shown) { act(static_cast<TfrmInstrumentosPerdidos*>(shown)); });
        TInstrumentoList removed {false};
        const bool confirmed = ConfirmLostInstrumentsInDialog(nullptr, lost, removed);
        std::vector<int> addresses;
        for (std::int32_t i = 0; i < removed.Count(); ++i)
            addresses.push_back(removed.Get(i)->Address);
        return {confirmed, addresses};
    }

    // Members are destroyed in reverse order, so the list of plain pointers goes before the
    // instruments it points to.
    std::vector<std::unique_ptr<TInstrumento>> owned;
    TInstrumentoList lost {false};
};

} // namespace

TEST_F(InstrumentosPerdidosTest, ListsEveryInstrumentTickedByAddress)
{
    Ask([](TfrmInstrumentosPerdidos* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Instruments not found"));
        EXPECT_TRUE(dialog->Label1->text().startsWith(
            QStringLiteral("The following instruments are registered in Tavrol Viewer")));
        EXPECT_TRUE(dialog->Label1->text().contains(QLatin1Char('\n')));
        EXPECT_EQ(dialog->btnRemover->text(), QStringLiteral("Remove selected"));
        EXPECT_EQ(dialog->lblInverteSelecao->text(), ToQString("Inverter sele\xE7\xE3o"));
        TqvSkinListView* list = dialog->lvwInstrumentos;
        EXPECT_EQ(list->Column(1).Caption, "Addr.");
        EXPECT_EQ(list->Column(2).Caption, "Description");
        EXPECT_EQ(list->Column(3).Caption, "Model");
        ASSERT_EQ(list->ItemCount(), 3);
        const std::vector<std::vector<std::string>> rows = {
            {"3", "Balcao", "27"}, {"5", "Freezer", "6"}, {"9", "Camara", "12"}};
        for (int i = 0; i < 3; ++i) {
            // The expected cells begin with the address, which is under column 1: the sub-items do
            // not include column 0.
            EXPECT_EQ(list->Item(i)->SubItems(), rows[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(list->Item(i)->Checked());
        }
        dialog->reject();
    });
}

TEST_F(InstrumentosPerdidosTest, TheChoicesHandBackTheTickedInstrumentsOrNone)
{
    struct Case {
        const char* name;
        std::function<void(TfrmInstrumentosPerdidos*)> act;
        bool confirmed;
        std::vector<int> removed;
    };
    auto invert = [](TfrmInstrumentosPerdidos* dialog) {
        QTest::mouseClick(dialog->lblInverteSelecao, Qt::LeftButton);
    };
    auto remove = [](TfrmInstrumentosPerdidos* dialog) { test::Click(dialog, "btnRemover"); };
    // Rows are sorted by address, so index 0 is address 3 and index 1 is address 5. Unticking 5
    // and inverting leaves just 5 ticked; unticking 3 leaves 5 and 9. Confirming with no tick
    // still counts as confirmed, with nothing to remove, unlike cancelling.
    const std::vector<Case> cases = {
        {"unchanged", remove, true, {3, 5, 9}},
        {"inverted twice",
         [&](TfrmInstrumentosPerdidos* d) {
             invert(d);
             invert(d);
             remove(d);
         },
         true,
         {3, 5, 9}},
        {"inverted once",
         [&](TfrmInstrumentosPerdidos* d) {
             invert(d);
             remove(d);
         },
         true,
         {}},
        {"one unticked, then inverted",
         [&](TfrmInstrumentosPerdidos* d) {
             d->lvwInstrumentos->Item(1)->SetChecked(false);
             invert(d);
             remove(d);
         },
         true,
         {5}},
        {"one unticked",
         [&](TfrmInstrumentosPerdidos* d) {
             d->lvwInstrumentos->Item(0)->SetChecked(false);
             remove(d);
         },
         true,
         {5, 9}},
        {"cancelled with every tick", [](TfrmInstrumentosPerdidos* d) { test::Click(d, "btnCancelar"); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round opens a new dialog over the same list, with the ticks set afresh, so the
        // cases do not affect one another.
        EXPECT_EQ(Ask(c.act), std::make_pair(c.confirmed, c.removed));
    }
    // Nothing was freed: every instrument is still offered.
    EXPECT_EQ(lost.Count(), 3);
}

TEST_F(InstrumentosPerdidosTest, NeedsItsInstrumentsAndFreesNoneOfThem)
{
    TfrmInstrumentosPerdidos dialog;
    try {
        // Called directly, without showing the window, so that the exception reaches the test
        // instead of passing through Qt's event handling.
        dialog.FormShow();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Must have 'Instrumentos' configured! Please inform Quorvel Controls.");
    }
    {
        // The inner block destroys this dialog before the last checks, which then show what its
        // end does to the instruments: nothing.
        TfrmInstrumentosPerdidos chosen;
        chosen.Instrumentos = &lost;
        chosen.FormShow();
        chosen.btnRemoverClick();
        EXPECT_EQ(chosen.result(), QDialog::Accepted);
        EXPECT_EQ(chosen.ToRemove.Count(), 3);
        // An instrument freed while chosen leaves the choice by itself.
        owned[2].reset();
        // The third instrument added, address 5, has been destroyed, and the choice drops from 3
        // to 2 without being told.
        EXPECT_EQ(chosen.ToRemove.Count(), 2);
    }
    // The fixture's own list loses the destroyed instrument in the same way; the two others are
    // still alive after the dialog has gone.
    EXPECT_EQ(lost.Count(), 2);
    EXPECT_EQ(owned[0]->Description, "Camara");
}
