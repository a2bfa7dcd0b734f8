// The virtual-alarm dialog: its slots, the integer form of its limits, the
// keys a user types; and a viewer's virtual-alarm edit running it, saved to
// tools/monitor-sim.
#include "core/Instrumento.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "platform/Label.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinGroupBox.h"
#include "platform/bsSkinNumericEdit.h"
#include "tests/comm/MonitorSim.h"
#include "tests/ui/TextFit.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AlarmesVirtuais.h"
#include "ui/ScreenScale.h"
#include "viewers/VwrKV318Xt.h"

#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// The fixture makes a fresh dialog for each test once the base fixture is up, and Run queues the
// user's actions before ShowModal blocks, so that they run inside the modal loop. The tests set a
// slot up, hand its limits in as integers, act on the edits and read the result back through Slot.
// Shown text and integer differ by a power of ten taken from the slot's decimals, with 0 decimals
// scaling like 1. A second fixture installs the real dialog in the factory and follows an edit
// from a viewer to the monitoring simulator.
class AlarmesVirtuaisTest : public test::ViewerTest {
protected:
    void SetUp() override
    {
        test::ViewerTest::SetUp();
        dialog = std::make_unique<TfrmAlarmesVirtuais>();
    }
    void TearDown() override
    {
        // The dialog goes first, the reverse of the order in SetUp. The pixel density is set back
        // here and not in the test, so that a test that ends early cannot leave its 120 to the
        // next one.
        dialog.reset();
        SetScreenPixelsPerInchForTests(0);
        test::ViewerTest::TearDown();
    }
    // Shows the dialog modally and acts in it as the user.
    int Run(std::function<void(QWidget*)> act)
    {
        test::OnNextModal(std::move(act));
        return dialog->ShowModal();
    }
    QString Shown(TbsSkinNumericEdit* edit) const { return edit->text(); }

    std::unique_ptr<TfrmAlarmesVirtuais> dialog;
    TMessageScript boxes;
};

} // namespace

TEST_F(AlarmesVirtuaisTest, ANewDialogShowsFourSlotsAndSixOnRequest)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Virtual Alarms"));
    EXPECT_EQ(dialog->Caption(), "Virtual Alarms");
    EXPECT_EQ(dialog->LimiteSuperior[3]->Caption(), "Upper Limit:");
    EXPECT_EQ(dialog->LimiteInferior[5]->Caption(), "Lower Limit:");
    EXPECT_EQ(dialog->Sair->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->btnOK->text(), QStringLiteral("OK"));
    EXPECT_FALSE(dialog->ExtraSlots());
    // Four slots take a height of 285 and six take 388, so slots 4 and 5 need 103 pixels more. At
    // both heights the buttons stay 37 above the bottom edge, which puts btnOK at y = 248 here.
    EXPECT_EQ(dialog->height(), 285);
    EXPECT_FALSE(dialog->Alarme[4]->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->Alarme[5]->isEnabled());
    EXPECT_TRUE(dialog->Alarme[3]->isVisibleTo(dialog.get()));
    // The buttons follow the bottom edge.
    EXPECT_EQ(dialog->height() - dialog->btnOK->y(), 359 - 322);

    dialog->SetExtraSlotsVisible(true);
    EXPECT_EQ(dialog->height(), 388);
    EXPECT_TRUE(dialog->Alarme[4]->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->Alarme[5]->isEnabled());
    EXPECT_EQ(dialog->height() - dialog->Sair->y(), 359 - 322);
    // Asking again for what is already shown must not add the extra height twice, which would give
    // 388 + 103 = 491.
    dialog->SetExtraSlotsVisible(true);
    EXPECT_EQ(dialog->height(), 388);

    // Another interface language is applied when the dialog is shown next.
    UseLanguage(3);
    Run([](QWidget* shown) { test::Click(shown, "Sair"); });
    EXPECT_EQ(dialog->Caption(), "Alarmas Virtuales");
    EXPECT_EQ(dialog->LimiteInferior[0]->Caption(), "L\xEDmite Inferior:");
    EXPECT_EQ(dialog->btnOK->text(), QStringLiteral("OK"));

    // A screen of 120 pixels per inch.
    SetScreenPixelsPerInchForTests(120);
    TfrmAlarmesVirtuais scaled;
    // Sizes grow by 120 / 96 = 1.25 and lose their fraction: 285 gives 356.25, hence 356, and 388
    // gives 485.
    EXPECT_EQ(scaled.height(), 356);
    scaled.SetExtraSlotsVisible(true);
    EXPECT_EQ(scaled.height(), 485);
}

TEST_F(AlarmesVirtuaisTest, EachLimitCaptionReadsWholeBeforeItsEditInEveryLanguage)
{
    for (const int language : {1, 2, 3, 4}) {
        SCOPED_TRACE(language);
        UseLanguage(language);
        TfrmAlarmesVirtuais shown;
        shown.SetExtraSlotsVisible(true);
        // A model's own captions, wider than the design leaves room for.
        shown.SetLimitLabels(5, "Limite Sup\xE9rieure (F14) :", "Limite Inf\xE9rieure (F12) :");
        // The comparison is with an empty list and not a yes or no, so that a failure prints the
        // texts at fault.
        EXPECT_EQ(test::CutOrCoveredTexts(&shown), std::vector<std::string>{});
        for (int slot = 0; slot < 6; ++slot) {
            // QRect::right() is x + width - 1, so this bound leaves at least 7 free pixels between
            // the edit and the right side of its box. The next check asks the same of the box
            // within the window.
            EXPECT_LE(shown.Max[slot]->geometry().right(), shown.Alarme[slot]->width() - 8) << slot;
            EXPECT_LE(shown.Alarme[slot]->geometry().right(), shown.width() - 8) << slot;
        }
        // The two columns stay apart.
        EXPECT_LT(shown.Alarme[0]->geometry().right(), shown.Alarme[1]->x());
    }
    // Where the captions fit, the design's places stay.
    UseLanguage(2);
    TfrmAlarmesVirtuais english;
    // Slot 1 spans x 191 to 351 in a window 365 wide, inside the bound of 365 - 8 = 357 that the
    // loop above checks.
    EXPECT_EQ(english.width(), 365);
    EXPECT_EQ(english.Alarme[1]->geometry(), QRect(191, 10, 161, 95));
    EXPECT_EQ(english.Max[0]->x(), 106);
    EXPECT_EQ(english.Min[3]->x(), 109);
}

TEST_F(AlarmesVirtuaisTest, LimitsShowByTheSlotsDecimalsAndComeBackUnchanged)
{
    // The limit is the integer form and shown is its text: 250 with 2 decimals is 250 / 100 =
    // 2.50, while 0 and 1 decimals both divide by 10 and differ in the digits shown. The last case
    // guards the way back: 0.29 * 100 comes out slightly under 29 in binary floating point, and a
    // plain cut would give 28.
    struct Case {
        int decimals;
        std::int32_t limit;
        const char* shown;
    } cases[] = {{0, 250, "25"}, {1, 250, "25.0"}, {2, 250, "2.50"}, {3, -1250, "-1.250"}, {2, 29, "0.29"}};
    for (int slot = 0; slot < 5; ++slot) {
        const Case& c = cases[slot];
        // The set-up comes before the limits, because the decimals in force decide the text. The
        // lower limit takes the negated value, so that both edits meet both signs.
        dialog->SetupSlot(slot, true, "Slot " + std::to_string(slot), c.decimals);
        dialog->SetUpperLimit(slot, c.limit);
        dialog->SetLowerLimit(slot, -c.limit);
    }
    dialog->SetExtraSlotsVisible(true);
    // Before its set-up a slot scales by 0 decimals, that is by 10.
    dialog->SetUpperLimit(5, 250);
    EXPECT_EQ(Shown(dialog->Max[5]), QStringLiteral("25"));
    // The decimals go from 0 to 2 after the limit is in. Reading the text "25" back by the new
    // scale would give 2500; the check after OK expects the 250 handed in.
    dialog->SetupSlot(5, false, "", 2);
    // Slots run from 0 to 5, so this call and the next name slots that do not exist. They must
    // leave the real ones as they are, and reading slot 6 later gives a limit of 0.
    dialog->SetupSlot(6, true, "none", 1);
    dialog->SetUpperLimit(-1, 1);
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(Shown(dialog->Max[slot]), QString::fromLatin1(cases[slot].shown)) << slot;
    EXPECT_EQ(dialog->Alarme[2]->title(), QStringLiteral("Slot 2"));

    // Enter presses OK.
    EXPECT_EQ(Run([](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Return); }), mrOk);
    EXPECT_TRUE(dialog->Accepted());
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(dialog->Slot(slot).Upper, cases[slot].limit) << slot;
        EXPECT_EQ(dialog->Slot(slot).Lower, -cases[slot].limit) << slot;
    }
    EXPECT_EQ(dialog->Slot(5).Upper, 250); // a spare slot keeps what it was given
    EXPECT_EQ(dialog->Slot(6).Upper, 0);
}

TEST_F(AlarmesVirtuaisTest, TypedLimitsAreTruncatedToTheIntegerForm)
{
    // 12.34 with 1 decimal is 123.4 and is cut to 123; -1.25 is -12.5 and is cut towards zero to
    // -12, where rounding down would give -13. A comma counts as the decimal point and an empty
    // edit as 0.
    struct Case {
        const char* typed;
        int decimals;
        std::int32_t integer;
    } cases[] = {{"12,5", 1, 125}, {"12.34", 1, 123}, {"-1.25", 1, -12}, {"7", 0, 70}, {"0.29", 2, 29}, {"", 1, 0}};
    for (const Case& c : cases) {
        TfrmAlarmesVirtuais edited;
        edited.SetupSlot(0, true, "Temperatura", c.decimals);
        // No case expects 999, so an edit that was not read shows up as a failure, also for the
        // empty text, whose result is 0.
        edited.SetUpperLimit(0, 999);
        test::OnNextModal([&](QWidget* shown) {
            test::Type(shown, "Max0", QString::fromLatin1(c.typed));
            test::Click(shown, "btnOK");
        });
        EXPECT_EQ(edited.ShowModal(), mrOk) << c.typed;
        EXPECT_EQ(edited.Slot(0).Upper, c.integer) << c.typed;
        // The edit keeps the digits typed and is not rewritten from the stored value: 12.34 stays,
        // though 123 stands for 12.3. The comma alone is changed, to a point.
        EXPECT_EQ(edited.Max[0]->text(), QString::fromLatin1(c.typed).replace(QLatin1Char(','), QLatin1Char('.')));
    }
    // Letters are not taken; five characters at most.
    TfrmAlarmesVirtuais edited;
    edited.SetupSlot(0, true, "Temperatura", 1);
    test::OnNextModal([](QWidget* shown) {
        // The letters are refused, then 1, 2, the point, 3 and 4 fill the five places and leave no
        // room for 5 and 6. With 1 decimal 12.34 gives 123.
        test::Type(shown, "Min0", QStringLiteral("a1b2.3456"));
        QTest::keyClick(shown, Qt::Key_Return);
    });
    edited.ShowModal();
    EXPECT_EQ(edited.Min[0]->text(), QStringLiteral("12.34"));
    EXPECT_EQ(edited.Slot(0).Lower, 123);
}

TEST_F(AlarmesVirtuaisTest, ReadOnlyAndSpareSlotsTakeNoInput)
{
    // Slots 0 and 1 are both set up as not editable, and the title tells them apart: slot 0 has
    // one and is read-only, slot 1 has none and is spare.
    dialog->SetupSlot(0, false, "Temperatura", 1);
    dialog->SetUpperLimit(0, 80);
    dialog->SetLowerLimit(0, -50);
    dialog->SetupSlot(1, false, "", 0);
    TbsSkinNumericEdit* readOnly = dialog->Max[0];
    TbsSkinNumericEdit* spare = dialog->Max[1];
    EXPECT_EQ(readOnly->text(), QStringLiteral("8.0"));
    EXPECT_FALSE(dialog->Alarme[0]->isEnabled());
    EXPECT_FALSE(dialog->LimiteSuperior[0]->isEnabled());
    // Readable in normal colours; a spare slot is greyed.
    EXPECT_EQ(readOnly->palette().color(QPalette::Disabled, QPalette::Text),
              readOnly->palette().color(QPalette::Active, QPalette::Text));
    EXPECT_NE(spare->palette().color(QPalette::Disabled, QPalette::Text),
              spare->palette().color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(dialog->Alarme[1]->title(), QString());

    EXPECT_EQ(Run([&](QWidget* shown) {
                  // The keys are sent straight to the edit, which drops them because it is
                  // disabled. OK still counts as accepted and gives back the 80 and -50 handed in.
                  QTest::keyClicks(readOnly, QStringLiteral("99"));
                  test::Click(shown, "btnOK");
              }),
              mrOk);
    EXPECT_EQ(readOnly->text(), QStringLiteral("8.0"));
    EXPECT_TRUE(dialog->Accepted());
    EXPECT_EQ(dialog->Slot(0).Upper, 80);
    EXPECT_EQ(dialog->Slot(0).Lower, -50);
}

TEST_F(AlarmesVirtuaisTest, CancelAndEscLeaveTheLimitsAsHandedIn)
{
    dialog->SetupSlot(0, true, "Temperatura", 1);
    dialog->SetUpperLimit(0, 80);
    for (const char* way : {"Sair", "Esc"}) {
        const int result = Run([way](QWidget* shown) {
            // A typed 1 would be 10 in the integer form, so the 80 read afterwards shows that the
            // edit was not taken over.
            test::Type(shown, "Max0", QStringLiteral("1"));
            if (QString::fromLatin1(way) == QStringLiteral("Esc"))
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                test::Click(shown, way);
        });
        EXPECT_EQ(result, mrCancel) << way;
        EXPECT_FALSE(dialog->Accepted()) << way;
        EXPECT_EQ(dialog->Slot(0).Upper, 80) << way;
    }
    // OK once, then shown again: Accepted is cleared by showing.
    Run([](QWidget* shown) { test::Click(shown, "btnOK"); });
    EXPECT_TRUE(dialog->Accepted());
    Run([](QWidget* shown) { test::Click(shown, "Sair"); });
    EXPECT_FALSE(dialog->Accepted());
}

namespace {

// A viewer's edit of a polled instrument of tools/monitor-sim, with the
// real dialog installed as the program installs it.
class ViewerWithRealDialog : public test::LinkedViewerTest {
protected:
    void SetUp() override
    {
        test::LinkedViewerTest::SetUp();
        TfrmAlarmesVirtuais::Install();
    }
    void TearDown() override
    {
        // The factory is shared by the whole process; the empty one takes the real dialog out
        // again, so that tests of other fixtures do not open it.
        SetVirtualAlarmDialogFactory({});
        test::LinkedViewerTest::TearDown();
    }

    TMessageScript boxes;
};

} // namespace

TEST_F(ViewerWithRealDialog, TheDialogBelongsToTheWindowItIsShownFrom)
{
    // The main window's Alarmes Virtuais makes it: it stands above that
    // window, also when it is maximised.
    QMainWindow main;
    main.showMaximized();
    main.activateWindow();
    // Activation is asynchronous. Without the wait the dialog could be made before this window is
    // the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // Declared after main, so it is destroyed before it. The dialog becomes a child of main, and a
    // parent that went first would delete it while this pointer still owns it.
    const std::unique_ptr<IVirtualAlarmDialog> made = MakeVirtualAlarmDialog();
    auto* dialog = dynamic_cast<TfrmAlarmesVirtuais*>(made.get());
    ASSERT_NE(dialog, nullptr);
    QWindow* transientParent = nullptr;
    test::OnNextModal([&](QWidget* shown) {
        // Read while the dialog is up and has its native window; after ShowModal there may be none
        // to ask.
        transientParent = shown->windowHandle()->transientParent();
        test::Click(shown, "Sair");
    });
    dialog->ShowModal();
    EXPECT_EQ(dialog->parentWidget(), &main);
    EXPECT_EQ(transientParent, main.windowHandle());
}

TEST_F(ViewerWithRealDialog, TheTypedLimitsGoToTheMonitoringServer)
{
    test::MonitorSim sim({QStringLiteral("--generate"), QStringLiteral("2:6"), QStringLiteral("--profile"),
                          QStringLiteral("2")});
    server = std::make_unique<TServidorLocal>();
    server->Name = "Loja 1";
    auto* instrument = new TInstrumento;
    instrument->Address = 1;
    instrument->Status = 0;
    // In the one decimal of this viewer's first slot these are 8.0 and -5.0.
    instrument->alarme1H = 80;
    instrument->alarme1L = -50;
    server->AddInstrument(instrument);
    ConnectTo(sim);

    TVwrKV318Xt viewer;
    QString shownUpper;
    test::OnNextModal([&](QWidget* shown) {
        auto* real = qobject_cast<TfrmAlarmesVirtuais*>(shown);
        ASSERT_NE(real, nullptr);
        shownUpper = real->Max[0]->text();
        test::Type(shown, "Max0", QStringLiteral("9,5"));
        test::Type(shown, "Min0", QStringLiteral("-2"));
        QTest::keyClick(shown, Qt::Key_Return);
    });
    viewer.EditVirtualAlarms(instrument);
    EXPECT_EQ(shownUpper, QStringLiteral("8.0"));
    // The save travels to another process, so it is waited for before its line is read. 9,5
    // arrives as 95 and -2 as -20, and the five alarms that were not edited go along as 0.
    ASSERT_TRUE(sim.WaitForCount("SAVE ", 1));
    EXPECT_EQ(sim.With("SAVE ")[0], "ENDERECO=1 ALARME1H=95 ALARME1L=-20 ALARME2H=0 ALARME2L=0 ALARME3H=0 "
                                    "ALARME3L=0 ALARME4H=0 ALARME4L=0 ALARME5H=0 ALARME5L=0 ALARME6H=0 ALARME6L=0");
    // The instrument in memory takes the new limits too, in the same integer form as the message.
    EXPECT_EQ(instrument->alarme1H, 95);
    EXPECT_EQ(instrument->alarme1L, -20);
    EXPECT_TRUE(boxes.Boxes.empty());
}
