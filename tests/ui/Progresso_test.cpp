// The wait dialog of the GPRS operations: its texts, its layout and the
// rules of its cancel event, driven as a user would; then the GPRS module
// server waiting behind the real dialog.
#include "comm/GprsServerManager.h"
#include "core/Geral.h"
#include "platform/Label.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinGauge.h"
#include "tests/comm/GprsServerFixture.h"
#include "tests/support/WindowPlacement.h"
#include "tests/ui/GprsWindowsSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BarraProgresso.h"
#include "ui/Parametros.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// Whether the keys typed now go to the window. (QTest's wait for an active
// window also counts a window whose owner is active.)
bool HasKeyboard(QWidget* window)
{
    return window && window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
}

class ProgressoTest : public test::ViewerTest {
protected:
    void SetUp() override
    {
        test::ViewerTest::SetUp();
        dialog = std::make_unique<TProgresso>();
        dialog->OnCancel = [this] { ++cancels; };
    }
    void TearDown() override
    {
        dialog.reset();
        test::ViewerTest::TearDown();
    }
    int Bottom(QWidget* control) const { return control->y() + control->height(); }
    // Each control centred in the client width (integer halves).
    void ExpectCentred() const
    {
        const int middle = dialog->width() / 2;
        for (QWidget* control : {static_cast<QWidget*>(dialog->Label1), static_cast<QWidget*>(dialog->btnCancel),
                                 static_cast<QWidget*>(dialog->BarProgress),
                                 static_cast<QWidget*>(dialog->BarInfinite)})
            EXPECT_EQ(control->x(), middle - control->width() / 2) << control->objectName().toStdString();
    }

    std::unique_ptr<TProgresso> dialog;
    int cancels = 0;
};

} // namespace

TEST_F(ProgressoTest, PrepareAsTheModuleServerDoesShowsItsTextsAndLaysItselfOut)
{
    EXPECT_EQ(dialog->CaptionNumber(), -1);
    EXPECT_EQ(dialog->MessageNumber(), 1);
    EXPECT_EQ(dialog->Label1->Caption(), "Sending data... please wait");
    EXPECT_EQ(dialog->btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->MinWidth(), 205);
    EXPECT_EQ(dialog->BarInfinite->geometry(), QRect(10, 41, 183, 16));

    dialog->Prepare(6, 9, true);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("QVGPRS"));
    EXPECT_EQ(dialog->Label1->Caption(), "Waiting connection...");
    EXPECT_TRUE(dialog->CancelVisible());
    EXPECT_FALSE(dialog->Endless());
    EXPECT_EQ(dialog->BarProgress->y(), Bottom(dialog->Label1) + 15);
    EXPECT_EQ(dialog->btnCancel->y(), Bottom(dialog->BarProgress) + 20);
    EXPECT_EQ(dialog->height(), Bottom(dialog->btnCancel) + 20);
    ExpectCentred();

    // Without Cancel the dialog ends 20 pixels under the bar.
    dialog->SetCancelVisible(false);
    EXPECT_FALSE(dialog->btnCancel->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->btnCancel->isEnabled());
    EXPECT_EQ(dialog->height(), Bottom(dialog->BarProgress) + 20);

    dialog->SetEndless(true);
    EXPECT_FALSE(dialog->BarProgress->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->BarInfinite->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->BarInfinite->Active());
    EXPECT_EQ(dialog->BarInfinite->y(), dialog->BarProgress->y());
    dialog->SetEndless(false);
    EXPECT_TRUE(dialog->BarProgress->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->BarInfinite->Active());

    // Another language, and a key the table lacks.
    UseLanguage(1);
    TProgresso portuguese;
    portuguese.Prepare(7, 5, false);
    EXPECT_EQ(portuguese.windowTitle(), ToQString("Pot\xEAncias e Prioridades"));
    EXPECT_EQ(portuguese.Label1->Caption(), "Conectando em '%s'. Aguarde...");
    portuguese.SetCaptionNumber(42);
    EXPECT_EQ(portuguese.windowTitle(), QString());
}

TEST_F(ProgressoTest, MessagesByKeyAndByText)
{
    dialog->Prepare(6, 9, false);
    dialog->SetMessageKey(-1);
    dialog->SetMessage("Entering configuration mode...");
    EXPECT_EQ(dialog->Label1->Caption(), "Entering configuration mode...");
    // After -1 the same number as before takes effect again.
    dialog->SetMessageKey(6);
    EXPECT_EQ(dialog->Label1->Caption(), "Waiting connection...");

    // A long message widens the dialog to the label and re-centres it all;
    // a short one never makes it narrower than at construction.
    dialog->SetMessage("Reading the alarm rules the module keeps, one page at a time...");
    EXPECT_GT(dialog->Label1->width(), 185);
    EXPECT_EQ(dialog->width(), dialog->Label1->width() + 20);
    ExpectCentred();
    dialog->SetMessage("OK");
    EXPECT_EQ(dialog->width(), 205);
    ExpectCentred();
}

TEST_F(ProgressoTest, CancelIsReportedOncePerOfferAndNeverAfterFinish)
{
    dialog->Prepare(6, 9, true);
    dialog->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    test::Click(dialog.get(), "btnCancel");
    test::Click(dialog.get(), "btnCancel");
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog->isVisible()); // the owner closes it, not the click
    // Closed by hand: no second report, and it stays for its owner.
    dialog->close();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog->isVisible());

    // Its owner offers Cancel again (it waits on): one more report, here by
    // closing the window by hand.
    dialog->SetCancelVisible(true);
    EXPECT_FALSE(dialog->CancelSignalled());
    dialog->close();
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(dialog->isVisible());

    // Finish closes without a report, whatever comes after.
    dialog->Finish();
    EXPECT_FALSE(dialog->isVisible());
    dialog->close();
    EXPECT_EQ(cancels, 2);

    // Shown again: a new showing reports again.
    dialog->Show();
    EXPECT_FALSE(dialog->CancelSignalled());
    test::Click(dialog.get(), "btnCancel");
    EXPECT_EQ(cancels, 3);
}

TEST_F(ProgressoTest, EscAloneCancelsEvenWithCancelHidden)
{
    dialog->Prepare(6, 9, false);
    dialog->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_Escape, Qt::ControlModifier);
    QTest::keyClick(dialog.get(), Qt::Key_Escape, Qt::AltModifier);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

namespace {

// The module server's window handing out the real wait dialog, as the main
// window does (with itself as the owner).
class WindowWithRealProgress : public gprs::FakeMainWindow {
public:
    std::unique_ptr<IGprsProgress> CreateProgress() override
    {
        auto made = std::make_unique<TProgresso>(owner);
        last = made.get();
        ++made_;
        return made;
    }
    QWidget* owner = nullptr;
    TProgresso* last = nullptr;
    int made_ = 0;
};

class ProgressoWithModuleServer : public gprs::GprsServerTest {
protected:
    void SetUp() override
    {
        module = std::make_unique<TdmGlobal>();
        module->CurrentLanguage = 2;
        dmGlobal = module.get();
        gprs::GprsServerTest::SetUp();
        realWindow.defaultPlugin = window.defaultPlugin;
        manager->SetMainWindow(&realWindow);
    }
    void TearDown() override
    {
        gprs::GprsServerTest::TearDown();
        dmGlobal = nullptr;
        module.reset();
    }
    std::unique_ptr<TdmGlobal> module;
    WindowWithRealProgress realWindow;
};

} // namespace

TEST_F(ProgressoWithModuleServer, TheUsersCancelEndsTheWaitForTheModule)
{
    TServidorGprs* fresh = AddServer("Loja nova", "", "3");
    ASSERT_TRUE(fresh->Connect());
    ASSERT_EQ(manager->AwaitedServer(), fresh);
    ASSERT_EQ(realWindow.made_, 1);
    TProgresso* shown = realWindow.last;
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("QVGPRS"));
    EXPECT_EQ(shown->Label1->Caption(), "Waiting connection...");
    EXPECT_TRUE(shown->Endless());
    EXPECT_TRUE(shown->CancelVisible());

    QPointer<TProgresso> watched(shown);
    test::Click(shown, "btnCancel");
    EXPECT_EQ(manager->AwaitedServer(), nullptr);
    EXPECT_EQ(fresh->CurrentOperation(), 0);
    // Finished by its owner and freed once the event loop is back.
    EXPECT_TRUE(test::WaitUntil([&] { return watched.isNull(); }));
}

// A question asked while the dialog waits stands above it: the dialog stays
// on top of every window, so it steps back while the question is open, and
// comes back where it was once the question is answered, as the same
// showing (Cancel still reported once).
TEST_F(ProgressoTest, AQuestionAskedWhileItWaitsShowsAboveItAndTheWaitComesBackAfter)
{
    test::QtBoxes qtBoxes;
    dialog->Prepare(6, 9, true);
    dialog->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    test::Click(dialog.get(), "btnCancel");
    ASSERT_EQ(cancels, 1);
    const QPoint place = dialog->pos();

    std::vector<bool> waitShown;
    test::OnNextModal([&](QWidget* box) {
        waitShown.push_back(dialog->isVisible());
        // The operation goes on meanwhile: its next message stays back too.
        dialog->SetMessage("Exiting configuration...");
        dialog->Show();
        waitShown.push_back(dialog->isVisible());
        test::Press(box, QMessageBox::AcceptRole);
    });
    EXPECT_EQ(SkinMessageBox().MessageDlg("Send the alarms?", "Alarms", mtWarning, {mbOK, mbCancel}), mrOk);
    EXPECT_EQ(waitShown, (std::vector<bool> {false, false}));
    EXPECT_TRUE(test::WaitUntil([&] { return dialog->isVisible(); }));
    // Back with the keyboard, as it took it when it first showed.
    EXPECT_TRUE(test::WaitUntil([&] { return HasKeyboard(dialog.get()); }, 2000));
    EXPECT_EQ(dialog->pos(), place);
    EXPECT_EQ(dialog->Label1->Caption(), "Exiting configuration...");
    test::Click(dialog.get(), "btnCancel");
    EXPECT_EQ(cancels, 1);

    // Two questions one inside the other: back after the last one only.
    test::OnNextModal([&](QWidget* outer) {
        test::OnNextModal([&](QWidget* inner) {
            waitShown.push_back(dialog->isVisible());
            test::Press(inner, QMessageBox::AcceptRole);
        });
        SkinMessageBox().MessageDlg("Inner", "", mtInformation, {mbOK});
        QCoreApplication::processEvents();
        waitShown.push_back(dialog->isVisible());
        test::Press(outer, QMessageBox::NoRole);
    });
    waitShown.clear();
    EXPECT_EQ(SkinMessageBox().MessageDlg("Outer", "", mtConfirmation, {mbYes, mbNo}), mrNo);
    EXPECT_EQ(waitShown, (std::vector<bool> {false, false}));
    EXPECT_TRUE(test::WaitUntil([&] { return dialog->isVisible(); }));

    // A wait that ends while its question is open does not come back.
    test::OnNextModal([&](QWidget* box) {
        dialog->Finish();
        test::Press(box, QMessageBox::AcceptRole);
    });
    SkinMessageBox().MessageDlg("Ended meanwhile", "", mtWarning, {mbOK});
    QTest::qWait(20);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(cancels, 1);
}

// Any dialog asked meanwhile counts, modal or not (the connection time-out
// dialog is not); a menu does not, and a modal window that was open before
// the wait began (an editor waiting for the module) stays under the wait.
TEST_F(ProgressoTest, DialogsShownDuringTheWaitStandAboveItAndEarlierOnesStayUnder)
{
    dialog->Prepare(6, 9, true);
    dialog->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    QMenu menu;
    menu.addAction(QStringLiteral("Connect"));
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(dialog->isVisible());
    menu.hide();

    {
        QDialog timeout;
        timeout.show();
        EXPECT_FALSE(dialog->isVisible());
        timeout.hide();
        EXPECT_TRUE(test::WaitUntil([&] { return dialog->isVisible(); }));
        timeout.show();
        EXPECT_FALSE(dialog->isVisible());
    } // freed while shown
    EXPECT_TRUE(test::WaitUntil([&] { return dialog->isVisible(); }));

    dialog->Finish();
    QDialog editor;
    TProgresso overEditor;
    overEditor.Prepare(6, 9, true);
    bool shownOverEditor = false;
    test::OnNextModal([&](QWidget*) {
        overEditor.Show();
        QCoreApplication::processEvents();
        shownOverEditor = overEditor.isVisible();
        editor.reject();
    });
    editor.exec();
    EXPECT_TRUE(shownOverEditor);
    EXPECT_TRUE(overEditor.isVisible());
}

namespace {

// The alarm-rule editor as the main window runs it (modally, over the main
// window), with the real wait dialog, owned by the main window.
class ProgressoOverTheEditor : public gprsui::GprsWindowsTest {
protected:
    void SetUp() override
    {
        gprsui::GprsWindowsTest::SetUp();
        mainWindow.show();
        realWindow.owner = &mainWindow;
        realWindow.defaultPlugin = window.defaultPlugin;
        manager->SetMainWindow(&realWindow);
    }
    void TearDown() override
    {
        // The module server frees its wait dialog before the fixture frees
        // the dialogs left open.
        manager->CancelWait();
        gprs::Pump(50);
        gprsui::GprsWindowsTest::TearDown();
    }
    QWidget mainWindow;
    WindowWithRealProgress realWindow;
};

} // namespace

// A send shows the wait while the editor is modal: the wait takes the
// keyboard, above the editor, so that Esc cancels the wait rather than
// closing the editor (whose own Esc closes it); once the wait is gone the
// editor has the keyboard again. Its Cancel is there while it waits: for a
// module slow to answer, whose request already went out, a first Esc waits
// on in the window, which says so, and a second stops waiting; for a module
// whose link is down, woken and awaited, the first stops.
TEST_F(ProgressoOverTheEditor, ASendShowsTheWaitActiveAndEscCancelsTheWaitWithTheEditorStillOpen)
{
    TServidorGprs* server = AddServer("Loja 700", "700", "700");
    AddInstrument(server, 5, 12, "Camara");
    auto sim = Connected(server);
    const struct {
        const char* name;
        std::function<void()> before;
        int escapes;
    } cases[] = {
        {"the module keeps back its answer to configuration mode", [&] { sim->Command("hold 0"); }, 2},
        {"the module's link is down",
         [&] {
             sim->Command("release");
             sim->Command("close");
             ASSERT_TRUE(test::WaitUntil([&] { return server->LinkState == 3; }));
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmConfigAlarmesGprs editor(&mainWindow);
        editor.SetServidor(server);
        editor.setWindowModality(Qt::ApplicationModal);
        editor.show();
        ASSERT_TRUE(test::WaitUntil([&] { return HasKeyboard(&editor); }));
        ASSERT_NO_FATAL_FAILURE(c.before());
        QTest::mouseClick(editor.btnEnviarAlarmes, Qt::LeftButton);
        ASSERT_TRUE(test::WaitUntil([&] { return realWindow.last && realWindow.last->isVisible(); }));
        QPointer<TProgresso> wait(realWindow.last);
        EXPECT_TRUE(wait->CancelVisible());
        EXPECT_TRUE(test::WaitUntil([&] { return HasKeyboard(wait); }, 2000));

        for (int i = 1; i <= c.escapes; ++i) {
            // Esc as the keyboard sends it: to the window that has the focus.
            QWindow* focused = QGuiApplication::focusWindow();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key_Escape);
            if (i == c.escapes)
                break;
            gprs::Pump(100);
            ASSERT_FALSE(wait.isNull());
            EXPECT_TRUE(wait->isVisible());
            EXPECT_TRUE(wait->CancelVisible());
            EXPECT_EQ(wait->Label1->Caption(), "Waiting for the QVGPRS to answer what was already sent...");
            EXPECT_EQ(manager->AwaitedServer(), server);
        }
        EXPECT_TRUE(test::WaitUntil([&] { return wait.isNull(); }, 2000));
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        EXPECT_EQ(server->CurrentOperation(), 0);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_TRUE(test::WaitUntil([&] { return HasKeyboard(&editor); }, 2000));
        realWindow.last = nullptr;
    }
}

// The send-function dialog, run modally as the main window runs it, enters
// configuration mode as it shows: the wait its module keeps waiting stands
// above the dialog, which holds the input, and takes a click on its Cancel
// and Esc, as the pointer and the keyboard give them (to the window under
// the pointer, to the window with the focus). The entry went out: the first
// Cancel waits for its answer in the window, the second stops waiting; the
// module's late answer brings it out of configuration mode again.
TEST_F(ProgressoOverTheEditor, TheSendFunctionDialogsWaitTakesClicksAndEscAboveTheModalDialog)
{
    TServidorGprs* server = AddServer("Loja 720", "720", "720");
    TInstrumento* camara = AddInstrument(server, 5, 12, "Camara");
    auto sim = Connected(server);
    const struct {
        const char* name;
        std::function<void(TProgresso*)> cancel;
    } cases[] = {
        {"Cancel clicked",
         [](TProgresso* wait) {
             const QPoint centre = wait->btnCancel->mapTo(wait, wait->btnCancel->rect().center());
             QTest::mouseClick(wait->windowHandle(), Qt::LeftButton, {}, centre);
         }},
        {"Esc",
         [](TProgresso*) {
             QWindow* focused = QGuiApplication::focusWindow();
             ASSERT_NE(focused, nullptr);
             QTest::keyClick(focused, Qt::Key_Escape);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        sim->Command("hold 0");
        TfrmParametros dialog(&mainWindow);
        dialog.SetInstrumento(camara);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        ASSERT_TRUE(sim->WaitForViewer(11, round));
        ASSERT_TRUE(test::WaitUntil([&] { return realWindow.last && realWindow.last->isVisible(); }));
        QPointer<TProgresso> wait(realWindow.last);
        EXPECT_EQ(wait->Label1->Caption(), "Entering configuration...");
        EXPECT_TRUE(wait->CancelVisible());
        ASSERT_TRUE(test::WaitUntil([&] { return HasKeyboard(wait); }, 2000));

        ASSERT_NO_FATAL_FAILURE(c.cancel(wait));
        ASSERT_TRUE(test::WaitUntil(
            [&] { return wait && wait->Label1->Caption() == "Waiting for the QVGPRS to answer what was already sent..."; },
            2000));
        EXPECT_EQ(manager->AwaitedServer(), server);
        ASSERT_NO_FATAL_FAILURE(c.cancel(wait));
        EXPECT_TRUE(test::WaitUntil([&] { return wait.isNull(); }, 2000));
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        EXPECT_TRUE(dialog.isVisible());

        sim->Command("release");
        EXPECT_TRUE(sim->WaitForViewer(17, round));
        EXPECT_TRUE(test::WaitUntil([&] { return !sim->InConfigMode(); }));
        dialog.done(QDialog::Rejected);
        realWindow.last = nullptr;
    }
}

// Every step waits in the open window with its Cancel there to press
// (never hidden at a step's text): a search that finds a new instrument
// enters configuration mode, searches, reads each instrument's setup, sends
// the stored rules itself (no editor is open) and leaves configuration mode.
// The module keeps back its answer at each step in turn.
TEST_F(ProgressoWithModuleServer, EveryStepOfASearchWaitsWithCancelOffered)
{
    dialogs.hasEditor = false;
    TServidorGprs* server = AddServer("Loja 710", "710", "710");
    TInstrumento* camara = AddInstrument(server, 5, 12, "Camara");
    AddRule(camara, 1, GprsOpGreater, "Quente");
    auto sim = Connected(server, R"({"instruments": [[5,12]], "search": [[5,12],[9,12]]})");
    const struct {
        int command;
        int count; // of the command so far
        const char* text;
    } steps[] = {
        {11, 1, "Entering configuration..."},
        {3, 1, "Searching instruments..."},
        {4, 1, "Searching information on the new instruments..."},
        {4, 2, "Searching information on the new instruments..."},
        {11, 2, "Entering configuration..."},
        {6, 1, "Sending alarms..."},
        {17, 1, "Exiting configuration..."},
    };
    sim->Command("hold 0");
    manager->FindInstruments(server);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        ASSERT_TRUE(sim->WaitForViewer(step.command, step.count));
        TProgresso* wait = realWindow.last;
        ASSERT_NE(wait, nullptr);
        EXPECT_TRUE(wait->isVisible());
        EXPECT_EQ(wait->Label1->Caption(), step.text);
        EXPECT_TRUE(wait->CancelVisible());
        EXPECT_TRUE(wait->btnCancel->isVisible());
        EXPECT_TRUE(wait->btnCancel->isEnabled());
        EXPECT_EQ(manager->AwaitedServer(), server);
        // This answer, and the module keeps back the next one.
        sim->Command("release 0");
    }
    sim->Command("release");
    ASSERT_TRUE(test::WaitUntil([&] { return server->CurrentOperation() == 0 && !manager->AwaitedServer(); }));
    EXPECT_EQ(sim->With("RULES ").size(), 1u);
    EXPECT_TRUE(test::WaitUntil([&] { return !sim->InConfigMode(); }));
    EXPECT_NE(server->FindInstrument(9), nullptr);
}

namespace {

// The wait over the main window, as the module server shows it (a new window
// for each operation): where its frame is, against its owner's and the
// screen's.
class ProgressoPlacement : public test::ViewerTest {
protected:
    void SetUp() override
    {
        test::ViewerTest::SetUp();
        owner.setWindowTitle(QStringLiteral("Owner"));
        owner.setGeometry(120, 90, 560, 420);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        NewWait();
    }
    void TearDown() override
    {
        wait.reset();
        test::ViewerTest::TearDown();
    }
    void NewWait()
    {
        wait = std::make_unique<TProgresso>(&owner);
        wait->SetClock([this] { return now; });
        wait->Prepare(6, 9, true);
    }
    QRect Area() const { return owner.screen()->availableGeometry(); }
    QPoint OwnerCentre() const { return WindowFrame(&owner).center(); }
    QRect Frame() const { return wait->Frame(); }
    QPoint CentreOwnerNear(QPoint centre) { return test::CentreWindowNear(owner, centre); }
    // The window system puts the window about there, as a window manager
    // does, and reports it; returns where its client area is.
    QPoint PlacedBySystem(QPoint client)
    {
        wait->windowHandle()->setPosition(client);
        return wait->windowHandle()->geometry().topLeft();
    }

    QWidget owner;
    std::unique_ptr<TProgresso> wait;
    std::chrono::steady_clock::time_point now;
};

} // namespace

// Its frame, title bar included, is centred on its owner's frame whenever it
// shows, and stays centred on that point as each step's text widens or
// narrows it (it never grows to the right only).
TEST_F(ProgressoPlacement, EachShowingIsCentredOnItsOwnerAndStaysCentredAsItsTextChanges)
{
    for (const QPoint near : {OwnerCentre(), OwnerCentre() + QPoint(61, -37)}) {
        const QPoint centre = CentreOwnerNear(near);
        SCOPED_TRACE(centre.x());
        NewWait();
        wait->Show();
        ASSERT_TRUE(test::WaitUntil([&] { return wait->Placed(); }));
        EXPECT_EQ(Frame().center(), centre);
        EXPECT_TRUE(Area().contains(Frame()));

        const struct {
            const char* text;
            bool cancel;
        } steps[] = {
            {"Searching instruments...", true},
            {"Searching information on the new instruments, one after the other, to the last...", true},
            {"OK", true},
            {"Exiting configuration...", false},
            {"Reading the alarm rules the module keeps, one page at a time, to the last...", false},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.text);
            wait->SetCancelVisible(step.cancel);
            wait->SetMessageKey(-1);
            wait->SetMessage(step.text);
            wait->Show();
            EXPECT_EQ(wait->width(), std::max(wait->MinWidth(), wait->Label1->width() + 20));
            EXPECT_EQ(Frame().center(), centre);
            // And once the window system has it where it was asked.
            EXPECT_TRUE(test::WaitUntil([&] { return test::Settled(wait.get()); }));
            EXPECT_EQ(Frame().center(), centre);
        }
        wait->Finish();
    }
}

// Whatever the owner's place, the whole frame is on the screen's available
// area: a centre too near an edge gives way, only as far as it must.
TEST_F(ProgressoPlacement, NearTheScreensEdgesItsWholeFrameStaysInView)
{
    const QRect area = Area();
    const struct {
        const char* name;
        QPoint ownerCentre;
        std::function<void(const QRect& frame, QPoint centre)> expect;
    } cases[] = {
        {"owner centred in its top-left corner", area.topLeft() + QPoint(20, 15),
         [&](const QRect& frame, QPoint) { EXPECT_EQ(frame.topLeft(), area.topLeft()); }},
        {"owner centred in its bottom-right corner", area.bottomRight() - QPoint(20, 15),
         [&](const QRect& frame, QPoint) { EXPECT_EQ(frame.bottomRight(), area.bottomRight()); }},
        {"owner mostly above the screen", QPoint(area.center().x(), area.top() - 150),
         [&](const QRect& frame, QPoint centre) {
             EXPECT_EQ(frame.top(), area.top());
             EXPECT_EQ(frame.center().x(), centre.x());
         }},
        {"owner mostly right of the screen", QPoint(area.right() + 200, area.center().y()),
         [&](const QRect& frame, QPoint centre) {
             EXPECT_EQ(frame.right(), area.right());
             EXPECT_EQ(frame.center().y(), centre.y());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint centre = CentreOwnerNear(c.ownerCentre);
        NewWait();
        wait->Show();
        ASSERT_TRUE(test::WaitUntil([&] { return wait->Placed(); }));
        EXPECT_TRUE(area.contains(Frame()));
        c.expect(Frame(), centre);
        wait->SetMessageKey(-1);
        wait->SetMessage("Searching information on the new instruments, one after the other, to the last...");
        EXPECT_TRUE(area.contains(Frame()));
        c.expect(Frame(), centre);
        wait->Finish();
    }
}

// A window manager still framing a window just shown may report it, and even
// put it, elsewhere: at the screen's top-left corner with its title bar above
// the screen, or where an earlier request of the window's had it. Such a
// place is corrected: any place given shortly after the window was placed,
// and a place out of view at any time. A place in full view given later is
// the user's, until the next text.
TEST_F(ProgressoPlacement, APlaceTheWindowSystemGivesRightAfterItWasPlacedOrOutOfViewIsCorrected)
{
    const QRect area = Area();
    const QPoint centre = OwnerCentre();
    const struct {
        const char* name;
        bool later;
        QPoint client;
    } cases[] = {
        {"in the screen's top-left corner, its title bar above the screen, right after it was placed", false,
         area.topLeft() - QPoint(0, 10)},
        {"in full view elsewhere right after it was placed", false, area.topLeft() + QPoint(40, 50)},
        {"in the screen's top-left corner, its title bar above the screen, later", true,
         area.topLeft() - QPoint(0, 10)},
        {"half past the screen's right edge, later", true, QPoint(area.right() - 60, centre.y())},
        {"above the screen, later", true, QPoint(centre.x() - 100, area.top() - 80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWait();
        wait->Show();
        if (c.later) {
            ASSERT_TRUE(test::WaitUntil([&] { return wait->Placed(); }));
            now += TProgresso::kPlaceSettling;
        }
        const QPoint put = PlacedBySystem(c.client);
        ASSERT_NE(put, wait->geometry().topLeft());
        // Put back once the place is reported.
        EXPECT_TRUE(test::WaitUntil([&] {
            return wait->windowHandle()->geometry().topLeft() != put && test::Settled(wait.get()) &&
                   Frame().center() == centre;
        }));
        EXPECT_TRUE(test::WaitUntil([&] { return wait->Placed(); }));
        EXPECT_TRUE(area.contains(Frame()));
        wait->Finish();
    }

    // Moved in full view later: left there, then centred again with the
    // next text.
    NewWait();
    wait->Show();
    ASSERT_TRUE(test::WaitUntil([&] { return wait->Placed(); }));
    now += TProgresso::kPlaceSettling;
    const QPoint elsewhere = PlacedBySystem(area.topLeft() + QPoint(30, 40));
    ASSERT_TRUE(test::WaitUntil([&] { return wait->geometry().topLeft() == elsewhere; }));
    QCoreApplication::sendPostedEvents(); // the check of the place reported
    EXPECT_EQ(wait->geometry().topLeft(), elsewhere);
    EXPECT_EQ(wait->windowHandle()->geometry().topLeft(), elsewhere);
    wait->SetMessageKey(-1);
    wait->SetMessage("Searching instruments...");
    EXPECT_TRUE(test::WaitUntil([&] { return Frame().center() == centre && test::Settled(wait.get()); }));
}

// Back after a question, the wait is where it was placed, even though its
// owner moved meanwhile; one that stepped back before it was ever seen in
// its place is centred on its owner when it comes back.
TEST_F(ProgressoPlacement, BackAfterAQuestionItStaysWhereItWasPlacedUnlessItWasNeverSeenThere)
{
    const QPoint first = OwnerCentre();
    wait->Show();
    ASSERT_TRUE(test::WaitUntil([&] { return wait->Placed(); }));
    {
        QDialog question(&owner);
        question.show();
        ASSERT_TRUE(wait->SteppedBack());
        CentreOwnerNear(first + QPoint(90, 50));
        // The text changes meanwhile.
        wait->SetMessageKey(-1);
        wait->SetMessage("Searching information on the new instruments, one after the other, to the last...");
    }
    ASSERT_TRUE(test::WaitUntil([&] { return wait->isVisible(); }));
    EXPECT_TRUE(test::WaitUntil([&] { return Frame().center() == first && test::Settled(wait.get()); }));
    wait->Finish();

    // Shown, and a question asked before the window system said anything.
    NewWait();
    wait->Show();
    ASSERT_FALSE(wait->Placed());
    QPoint now;
    {
        QDialog question(&owner);
        question.show();
        ASSERT_TRUE(wait->SteppedBack());
        now = CentreOwnerNear(first - QPoint(70, 40));
        EXPECT_FALSE(wait->Placed());
    }
    ASSERT_TRUE(test::WaitUntil([&] { return wait->isVisible(); }));
    EXPECT_TRUE(test::WaitUntil([&] { return wait->Placed(); }));
    EXPECT_TRUE(test::WaitUntil([&] { return Frame().center() == now && test::Settled(wait.get()); }));
}

// Showings as the module server makes them, each step's text set at once
// after the show, while a window manager is still framing the window (run
// with -platform xcb under one; on the offscreen platform the same
// showings): every one ends centred, in view.
TEST_F(ProgressoPlacement, ShowingsWhoseTextsChangeAtOnceEndCentredInView)
{
    const char* texts[] = {"Entering configuration...", "Searching instruments...", "OK",
                           "Searching information on the new instruments, one after the other, to the last...",
                           "Exiting configuration..."};
    const QPoint centre = OwnerCentre();
    for (int showing = 0; showing < 30; ++showing) {
        SCOPED_TRACE(showing);
        NewWait();
        wait->SetEndless(true);
        wait->Show();
        for (int step = 0; step < 12; ++step) {
            wait->SetCancelVisible(true);
            wait->SetMessageKey(-1);
            wait->SetMessage(texts[(showing + step) % 5]);
            wait->Show();
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(test::WaitUntil([&] { return wait->Placed(); }));
        EXPECT_TRUE(test::WaitUntil([&] { return Frame().center() == centre && test::Settled(wait.get()); }));
        EXPECT_TRUE(Area().contains(Frame()));
        wait->Finish();
    }
}
