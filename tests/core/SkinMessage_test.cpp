/*
 * Checks the message and input boxes of the skin layer, from the texts and buttons asked for to
 * the answer handed back. A TMessageScript on the stack takes the presenter's place while it
 * lives: it records the boxes in Boxes and gives the answers queued with Answer in turn, so no
 * window opens. The later tests call TMessageService::QtPresenter directly, which shows a real
 * modal box and returns only once that is answered. The reaction to such a box has to be put on a
 * timer before the call.
 */
#include "core/SkinMessage.h"
#include "core/SkinTexts.h"
#include "platform/bsSkinData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Keeps the order of the buttons, so comparing the result checks their order as well as their
// texts.
std::vector<std::string> Captions(const TMessageBox& box)
{
    std::vector<std::string> captions;
    for (const TMessageButton& b : box.Buttons)
        captions.push_back(b.Caption);
    return captions;
}

} // namespace

TEST(SkinMessage, EachBoxIsReadAndAnsweredThroughTheService)
{
    TbsSkinData skin;
    // Set 1 yields the Portuguese captions expected below; set 3, in the input test, yields
    // Spanish ones.
    skin.SetResourceStrings(SkinResourceStrings(1));
    const TbsSkinMessage box(&skin);
    TMessageScript script;
    // Two answers for four boxes: the first two boxes use them up, and the others fall back to
    // their cancelling button.
    script.Answer(mrNo);
    script.Answer(mrOk);

    EXPECT_EQ(box.MessageDlg("Excluir o servidor <b>X</b>?", "Servidores", mtConfirmation, {mbYes, mbNo}), mrNo);
    EXPECT_EQ(box.MessageDlg("Feito", "", mtInformation, {mbOK}), mrOk);
    // Unanswered: the cancelling button.
    EXPECT_EQ(box.MessageDlg("Continuar?", "T", mtWarning, {mbOK, mbCancel}), mrCancel);
    // No answer is left and OK is the only button, so OK also serves as the cancelling one.
    EXPECT_EQ(box.MessageDlg("Erro", "T", mtError, {mbOK}), mrOk);

    ASSERT_EQ(script.Boxes.size(), 4u);
    const TMessageBox& first = script.Boxes[0];
    EXPECT_EQ(first.Type, mtConfirmation);
    EXPECT_EQ(first.Title, "Servidores");
    EXPECT_EQ(first.Text, "Excluir o servidor <b>X</b>?"); // handed on as it is, shown as plain text
    EXPECT_EQ(Captions(first), (std::vector<std::string>{"&Sim", "&N\xE3o"}));
    EXPECT_EQ(first.Buttons[0].Result, mrYes);
    EXPECT_EQ(script.Boxes[1].Title, "Informa\xE7\xE3o"); // an empty caption gives the type's title
    EXPECT_EQ(Captions(script.Boxes[2]), (std::vector<std::string>{"OK", "Cancelar"}));
}

TEST(SkinMessage, ButtonsKeepTheirOrderAndEnglishIsBuiltIn)
{
    TbsSkinData english; // no resource strings: the built-in texts
    const TbsSkinMessage box(&english);
    TMessageScript script;
    // The buttons are asked for out of order, Cancel first, yet the box lists them in its own
    // fixed order, starting with Yes, No, OK, Cancel.
    box.MessageDlg("m", "", mtWarning, {mbCancel, mbYes, mbNo, mbYesToAll, mbNoToAll, mbAll, mbAbort, mbRetry,
                                        mbIgnore, mbHelp, mbClose, mbOK});
    box.MessageDlg("m", "", mtCustom, {});
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[0].Title, "Warning");
    EXPECT_EQ(Captions(script.Boxes[0]),
              (std::vector<std::string>{"&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All",
                                        "N&o to All", "Yes to &All", "&Help", "Close"}));
    EXPECT_EQ(Captions(script.Boxes[1]), std::vector<std::string>{"OK"}); // a box always has a button
    // mtCustom has no title of its own, so an empty caption stays empty, unlike the warning above.
    EXPECT_EQ(script.Boxes[1].Title, "");
}

TEST(SkinMessage, InputQueryReturnsTheConfirmedText)
{
    TbsSkinData skin;
    skin.SetResourceStrings(SkinResourceStrings(3));
    const TbsSkinInputDialog input(&skin);
    TMessageScript script;
    // A scripted answer to an input box carries both the button and the text typed.
    script.Answer(mrOk, "Sensor da c\xE2mara");
    std::string value = "Sensor";
    EXPECT_TRUE(input.InputQuery("Renombrar", "Nombre:", value));
    // The value is passed in and out: it goes in as the text offered and comes back as the text
    // confirmed. The recorded box still holds the offered "Sensor".
    EXPECT_EQ(value, "Sensor da c\xE2mara");
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].BoxKind, TMessageBox::Kind::Input);
    EXPECT_EQ(script.Boxes[0].Value, "Sensor");
    EXPECT_EQ(script.Boxes[0].Text, "Nombre:");
    EXPECT_EQ(Captions(script.Boxes[0]), (std::vector<std::string>{"Aceptar", "Cancelar"}));

    // The text of a cancelled answer is dropped, so the value keeps what the first query left in
    // it.
    script.Answer(mrCancel, "ignored");
    EXPECT_FALSE(input.InputQuery("Renombrar", "Nombre:", value));
    EXPECT_EQ(value, "Sensor da c\xE2mara");
}

TEST(SkinMessage, WithoutAPresenterOrDisplayTheBoxIsCancelled)
{
    EXPECT_FALSE(TMessageService::DisplayAvailable()); // the tests run offscreen
    const TbsSkinMessage box(nullptr);
    // No script lives in this test, so nobody can answer; the call must return at once with the
    // cancelling button instead of waiting.
    EXPECT_EQ(box.MessageDlg("sem tela", "T", mtConfirmation, {mbYes, mbNo}), mrNo);
    std::string value = "keep";
    EXPECT_FALSE(TbsSkinInputDialog(nullptr).InputQuery("T", "p", value));
    EXPECT_EQ(value, "keep");

    TMessageBox custom;
    custom.Buttons = {{11, "go on"}, {13, "stop"}};
    // With no escape result set, the second of the two buttons, 13, cancels; setting EscapeResult
    // to 11 overrides that choice.
    EXPECT_EQ(TMessageService::CancelAnswer(custom).Result, 13);
    custom.EscapeResult = 11;
    EXPECT_EQ(TMessageService::CancelAnswer(custom).Result, 11);
}

TEST(SkinMessage, ScriptsNestAndRestoreThePresenter)
{
    const TbsSkinMessage box(nullptr);
    TMessageScript outer;
    {
        // The newer script takes over from the outer one until this block ends, so box "a" is
        // recorded here only.
        TMessageScript inner;
        inner.Answer(mrYes);
        EXPECT_EQ(box.MessageDlg("a", "", mtConfirmation, {mbYes, mbNo}), mrYes);
        EXPECT_EQ(inner.Boxes.size(), 1u);
    }
    outer.Answer(mrOk);
    EXPECT_EQ(box.MessageDlg("b", "", mtInformation, {mbOK}), mrOk);
    // One box, not two: "a" went to the inner script, and its end put the outer one back in charge
    // for "b".
    ASSERT_EQ(outer.Boxes.size(), 1u);
    EXPECT_EQ(outer.Boxes[0].Text, "b");
}

TEST(SkinMessage, QtBoxShowsPlainTextWithTheGivenButtons)
{
    TMessageBox box;
    box.Type = mtConfirmation;
    box.Title = "Servidores";
    box.Text = "<b>S\xE3o Paulo</b>";
    box.Buttons = {{mrYes, "&Sim"}, {mrNo, "&N\xE3o"}};
    QString seenText;
    // Starts at a value other than the one expected, so the check below fails if the timer's code
    // never ran.
    Qt::TextFormat seenFormat = Qt::AutoText;
    QStringList seenButtons;
    // The zero delay fires once the presenter's own event loop runs, when the box is already the
    // active modal widget.
    QTimer::singleShot(0, qApp, [&] {
        auto* dialog = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seenText = dialog->text();
        seenFormat = dialog->textFormat();
        QAbstractButton* no = nullptr;
        for (QAbstractButton* b : dialog->buttons()) {
            seenButtons << b->text();
            // The button's text still holds the ampersand that marks its shortcut key, so the
            // comparison includes it.
            if (b->text() == QStringLiteral("&N\u00e3o"))
                no = b;
        }
        ASSERT_NE(no, nullptr);
        no->click();
    });
    EXPECT_EQ(TMessageService::QtPresenter(box).Result, mrNo);
    EXPECT_EQ(seenText, QStringLiteral("<b>S\u00e3o Paulo</b>"));
    // In plain text format the tags are shown as typed; left to guess, Qt would take <b> for
    // markup.
    EXPECT_EQ(seenFormat, Qt::PlainText);
    EXPECT_EQ(seenButtons.size(), 2);
}

namespace {

// Acts on the next box the Qt presenter shows, once it is open.
void OnNextQtBox(const std::function<void(QDialog* box)>& act)
{
    // The timer has no parent and frees itself. Its lambda copies act, because this function
    // returns before the box opens; what act itself refers to must live until the presenter
    // returns.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // The type is tested because another modal dialog may be active first, such as the
        // question dialog of the next test, and act must not close that one.
        if (!qobject_cast<QMessageBox*>(modal) && !qobject_cast<QInputDialog*>(modal))
            return;
        // Stopped before act runs, so act is called once even if it lets further events through.
        // The deletion is deferred because the timer is still inside its own signal.
        poll->deleteLater();
        poll->stop();
        act(static_cast<QDialog*>(modal));
    });
    poll->start();
}

} // namespace

TEST(SkinMessage, AQtBoxStandsAboveTheWindowItIsShownFrom)
{
    // So that the window manager stacks it above that window and gives it
    // the focus: a box of no window may open behind a maximised one.
    QMainWindow main;
    main.show();
    // A tool window that stays on top is the case the presenter must pass over: the box belongs to
    // the window under it.
    QWidget wait(&main, Qt::Tool | Qt::WindowStaysOnTopHint);
    QDialog question(&main);
    question.setModal(true);
    QWidget monitor(&main, Qt::Window);
    const struct {
        const char* what;
        QWidget* active;
        QWidget* owner;
    } cases[] = {
        {"the main window", &main, &main},
        {"another window of the program", &monitor, &monitor},
        {"a modal dialog", &question, &question},
        {"a wait window stands for the window under it", &wait, &main},
    };
    for (const TMessageBox::Kind kind : {TMessageBox::Kind::Message, TMessageBox::Kind::Input}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.active->show();
            c.active->activateWindow();
            // The owner follows from the active window, so the presenter must not be called before
            // the activation has taken effect.
            ASSERT_TRUE(QTest::qWaitForWindowActive(c.active));
            TMessageBox box;
            box.BoxKind = kind;
            box.Title = "Ajuda";
            box.Text = "Nenhum programa abre a ajuda";
            box.Buttons = {{mrOk, "OK"}, {mrCancel, "Cancelar"}};
            QWindow* transientParent = nullptr;
            OnNextQtBox([&](QDialog* shown) {
                // Read while the box is open, since its native window is needed for this and the
                // box is gone once the presenter returns.
                transientParent = shown->windowHandle()->transientParent();
                shown->reject();
            });
            TMessageService::QtPresenter(box);
            EXPECT_EQ(transientParent, c.owner->windowHandle());
            // The main window stays, being the parent of the others. The rest are hidden so that
            // an open modal question cannot block the window of the next case.
            if (c.active != &main)
                c.active->hide();
        }
    }
}

// A box is wide enough for the window manager to show its whole title,
// however short its message: the title in the box's font made bold, beside
// the bar's icon and three buttons and the gaps between them, each a bar
// high. A title longer than the screen makes the box no wider than it.
TEST(SkinMessage, AQtBoxIsWideEnoughForItsWholeTitle)
{
    using enum TMessageBox::Kind;
    const std::string endless(200, 'W');
    // The split literals end the \xF3 escape before the d, which would otherwise be read as one
    // more hex digit.
    const struct {
        TMessageBox::Kind kind;
        std::string title;
        const char* text;
    } cases[] = {
        {Message, "Configurar Alarmes QVGPRS", "Leitura realizada com sucesso!"},
        {Input, "C\xF3" "digo para configura\xE7\xE3o", "Digite o c\xF3" "digo fornecido pela Quorvel:"},
        {Message, endless, "OK"},
        {Input, endless, "Nome:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TMessageBox box;
        box.BoxKind = c.kind;
        box.Type = mtInformation;
        box.Title = c.title;
        box.Text = c.text;
        box.Buttons = {{mrOk, "OK"}, {mrCancel, "Cancelar"}};
        int width = 0;
        int needed = 0;
        int screenWidth = 0;
        OnNextQtBox([&](QDialog* shown) {
            QFont bold = shown->font();
            bold.setBold(true);
            const int bar = shown->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown);
            // Five bar heights: the icon, three buttons and one for the gaps. With a bar of 24
            // pixels that adds 120 to the width of the title.
            needed = QFontMetrics(bold).horizontalAdvance(shown->windowTitle()) + 5 * bar;
            screenWidth = shown->screen()->availableGeometry().width();
            width = shown->width();
            shown->reject();
        });
        TMessageService::QtPresenter(box);
        // On a screen 800 wide, a title needing 500 asks for at least 500, and one needing 3000
        // asks for 800.
        EXPECT_GE(width, std::min(needed, screenWidth));
        EXPECT_LE(width, screenWidth);
    }
}

TEST(SkinMessage, AQtBoxWhoseWindowGoesWhileItIsOpenStaysToBeAnswered)
{
    // As the GPRS time-out dialog closes and goes once its module connects.
    auto* window = new QDialog;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Turns null when the window is destroyed, which is how the timer below learns that it has
    // gone.
    QPointer<QDialog> watched = window;
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    TMessageBox box;
    box.Title = "Loja 1";
    box.Text = "A conex\xE3o com o Tavrol foi perdida";
    box.Buttons = {{mrYes, "Sim"}, {mrNo, "N\xE3o"}};
    bool stayed = false;
    OnNextQtBox([&](QDialog* shown) {
        window->close();
        // Once the window has gone, the box is still there to be answered.
        auto* gone = new QTimer(shown);
        // The timer is a child of the box and so cannot fire after the box has been destroyed.
        gone->setInterval(5);
        QObject::connect(gone, &QTimer::timeout, shown, [&, shown, gone] {
            if (!watched.isNull())
                return;
            gone->stop();
            // Noted before the click, because the click closes the box.
            stayed = shown->isVisible();
            for (QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
                if (button->text() == QStringLiteral("Sim"))
                    button->click();
            }
        });
        gone->start();
    });
    // Yes can only come from the click on the surviving box; a box closed along with its window
    // would not give it.
    EXPECT_EQ(TMessageService::QtPresenter(box).Result, mrYes);
    EXPECT_TRUE(stayed);
}
