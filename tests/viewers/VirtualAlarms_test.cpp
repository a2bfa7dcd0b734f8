// Editing an instrument's virtual alarms: the status and profile rules, the
// dialog (a fake) and the save over the server link (tools/monitor-sim).
#include "comm/LinkTimings.h"
#include "comm/ThreadComunica.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "tests/comm/MonitorSim.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrKV318Xt.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <string>

using namespace std::chrono_literals;
using test::FakeDialog;
using test::MonitorSim;
using test::WaitUntil;

namespace {

// Runs the viewer's virtual-alarm edit against a fake dialog, recorded message boxes and, where a
// save must really travel, a simulated server. A test takes an instrument from the fixture, sets
// dialogs.OnShow to play the user, and calls EditVirtualAlarms, which runs that handler while the
// dialog is open. It then compares the recorded dialog calls, the boxes, the instrument's limits
// and the simulator's SAVE lines. The server held by the base fixture owns the instrument, so
// replacing or resetting it ends the instrument too. The last test needs none of this and checks
// the limit conversions alone.
class VirtualAlarmsTest : public test::LinkedViewerTest {
protected:
    void SetUp() override
    {
        // The base goes first: it creates the global data module and sets the interface language
        // before the viewer is constructed.
        test::LinkedViewerTest::SetUp();
        viewer = std::make_unique<TVwrKV318Xt>();
    }

    // An instrument of a local server with the given login profile, not connected.
    TInstrumento* Instrument(int status, int profile)
    {
        test::LocalInstrument local(profile);
        // Takes over the server, and with it the instrument that the raw pointer below refers to.
        // A server from an earlier call is destroyed here, so a test must not keep an instrument
        // from one call to the next.
        server = std::move(local.server);
        TInstrumento* instrument = local.instrument;
        instrument->Status = status;
        instrument->Tipo = 0;
        instrument->alarme1H = 80;
        instrument->alarme1L = -50;
        // Non-zero values in pairs the viewer does not show: a confirmed edit turns them to 0,
        // while a cancelled or read-only one leaves 7 and -7, so the tests can tell the two apart.
        instrument->alarme2H = 7;
        instrument->alarme6L = -7;
        return instrument;
    }

    // The same instrument behind a server polled from the simulator.
    // The instrument, or nullptr when the simulator could not be reached
    // (the test then stops instead of editing an instrument of no link).
    TInstrumento* ConnectedInstrument(MonitorSim& sim)
    {
        // Must come before ConnectTo, which works on the server that this call puts in place.
        TInstrumento* instrument = Instrument(0, 0);
        return ConnectTo(sim) ? instrument : nullptr;
    }

    // Sets slot 0 as the user would and presses OK.
    static void Confirm(FakeDialog& dialog, int upper, int lower)
    {
        // Slots hold whole numbers scaled by the slot's decimals: with 1 decimal, 95 stands for
        // 9.5 and -20 for -2.0.
        dialog.Slots[0].Upper = upper;
        dialog.Slots[0].Lower = lower;
        // Counts only from inside OnShow, because ShowModal clears the accepted flag just before
        // it runs the handler.
        dialog.Accept();
    }

    std::unique_ptr<TVwrKV318Xt> viewer;
    test::FakeDialogs dialogs;
    TMessageScript boxes;
};

} // namespace

TEST_F(VirtualAlarmsTest, AnInstrumentInMaintenanceOrFailingGetsOnlyAWarning)
{
    for (int status : {1, 2, 3, 4, 5}) {
        // Emptied for each status, so that the size of 1 below means one box per edit.
        boxes.Boxes.clear();
        viewer->EditVirtualAlarms(Instrument(status, 0));
        ASSERT_EQ(boxes.Boxes.size(), 1u) << status;
        EXPECT_EQ(boxes.Boxes[0].Type, mtWarning);
        EXPECT_EQ(boxes.Boxes[0].Title, "Virtual Alarms");
        EXPECT_EQ(boxes.Boxes[0].Text, "Instrument is in maintenance or has a problem");
    }
    // Counts dialogs created, not just shown: the warning comes before the factory is even asked.
    EXPECT_EQ(dialogs.made, 0);
    viewer->EditVirtualAlarms(nullptr);
    EXPECT_EQ(dialogs.made, 0);
}

TEST_F(VirtualAlarmsTest, StatusZeroAndSixOpenTheDialogFilledFromTheInstrument)
{
    for (int status : {0, 6}) {
        // Profile 2 is the highest that still gets enabled slots; the next test takes 3.
        viewer->EditVirtualAlarms(Instrument(status, 2));
        ASSERT_FALSE(dialogs.calls.empty()) << status;
        // The fake logs slot, state, quoted caption and decimals. The limits follow unscaled, so
        // 80 with 1 decimal is 8.0 to the user.
        EXPECT_EQ(dialogs.calls[0], "SetupSlot 0 enabled ' Temperature ' 1");
        EXPECT_EQ(dialogs.calls[1], "Upper 0 80");
        EXPECT_EQ(dialogs.calls[2], "Lower 0 -50");
    }
    EXPECT_EQ(dialogs.made, 2);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(VirtualAlarmsTest, AProfileAboveTwoShowsTheLimitsAndSavesNothing)
{
    TInstrumento* instrument = Instrument(0, 3);
    // OK is pressed with changed values on purpose: read-only must hold even when the dialog
    // reports acceptance.
    dialogs.OnShow = [](FakeDialog& dialog) { Confirm(dialog, 999, 1); };
    viewer->EditVirtualAlarms(instrument);
    EXPECT_EQ(dialogs.calls[0], "SetupSlot 0 disabled ' Temperature ' 1");
    EXPECT_EQ(instrument->alarme1H, 80);
    EXPECT_EQ(instrument->alarme1L, -50);
    // The unused pairs are not zeroed either, so nothing of the save path has run.
    EXPECT_EQ(instrument->alarme2H, 7);
    EXPECT_TRUE(boxes.Boxes.empty());

    // An instrument of a GPRS server has no login and no link: read-only too.
    TServidorGprs gprs;
    auto* behindModule = new TInstrumento;
    behindModule->alarme1H = 80;
    gprs.AddInstrument(behindModule);
    viewer->EditVirtualAlarms(behindModule);
    EXPECT_EQ(dialogs.calls[0], "SetupSlot 0 disabled ' Temperature ' 1");
    // The handler set above is still in place, so this edit was also confirmed with 999 and
    // ignored.
    EXPECT_EQ(behindModule->alarme1H, 80);
}

TEST_F(VirtualAlarmsTest, ConfirmedLimitsGoToTheServerWithZeroForTheUnusedPairs)
{
    MonitorSim sim({QStringLiteral("--generate"), QStringLiteral("2:6"), QStringLiteral("--profile"),
                    QStringLiteral("2")});
    TInstrumento* instrument = ConnectedInstrument(sim);
    ASSERT_NE(instrument, nullptr);
    dialogs.OnShow = [](FakeDialog& dialog) { Confirm(dialog, 95, -20); };
    viewer->EditVirtualAlarms(instrument);

    // The save arrives asynchronously; stopping here on a timeout also keeps the index 0 below
    // within the list.
    ASSERT_TRUE(sim.WaitForCount("SAVE ", 1));
    EXPECT_EQ(sim.With("SAVE ")[0], "ENDERECO=1 ALARME1H=95 ALARME1L=-20 ALARME2H=0 ALARME2L=0 ALARME3H=0 "
                                    "ALARME3L=0 ALARME4H=0 ALARME4L=0 ALARME5H=0 ALARME5L=0 ALARME6H=0 ALARME6L=0");
    EXPECT_EQ(instrument->alarme1H, 95);
    EXPECT_EQ(instrument->alarme1L, -20);
    EXPECT_EQ(instrument->alarme2H, 0);
    EXPECT_EQ(instrument->alarme6L, 0);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(VirtualAlarmsTest, ARefusedSaveIsShownAndTheInstrumentKeepsTheEditedLimits)
{
    MonitorSim sim({QStringLiteral("--generate"), QStringLiteral("2:6"), QStringLiteral("--refuse-save"),
                    QStringLiteral("Limite fora da faixa")});
    TInstrumento* instrument = ConnectedInstrument(sim);
    ASSERT_NE(instrument, nullptr);
    dialogs.OnShow = [](FakeDialog& dialog) { Confirm(dialog, 95, -20); };
    viewer->EditVirtualAlarms(instrument);

    // The link's own box, then the viewer's titled with the dialog.
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Title, "Tavrol Remote");
    EXPECT_EQ(boxes.Boxes[1].Type, mtWarning);
    EXPECT_EQ(boxes.Boxes[1].Title, "Virtual Alarms");
    EXPECT_EQ(boxes.Boxes[1].Text, "Limite fora da faixa");
    // A refusal does not roll back: the new limits and the zeros of the unused pairs stay in the
    // instrument.
    EXPECT_EQ(instrument->alarme1H, 95);
    EXPECT_EQ(instrument->alarme2H, 0);
}

TEST_F(VirtualAlarmsTest, CancelChangesNothingAndSendsNothing)
{
    MonitorSim sim({QStringLiteral("--generate"), QStringLiteral("2:6")});
    TInstrumento* instrument = ConnectedInstrument(sim);
    ASSERT_NE(instrument, nullptr);
    // Without Accept, ShowModal returns 2, so the typed 500 must be dropped.
    dialogs.OnShow = [](FakeDialog& dialog) { dialog.Slots[0].Upper = 500; };
    viewer->EditVirtualAlarms(instrument);
    EXPECT_EQ(instrument->alarme1H, 80);
    EXPECT_EQ(instrument->alarme2H, 7);
    // A later save still goes: nothing was left pending.
    dialogs.OnShow = [](FakeDialog& dialog) { Confirm(dialog, 81, -50); };
    viewer->EditVirtualAlarms(instrument);
    ASSERT_TRUE(sim.WaitForCount("SAVE ", 1));
    // Exactly one: a save sent by the cancelled edit would have been counted as well.
    EXPECT_EQ(sim.Count("SAVE "), 1);
}

TEST_F(VirtualAlarmsTest, AnInstrumentFreedWhileTheDialogIsOpenIsToldNotSavedOnOkUnlessItsServerWentToo)
{
    // The instrument is freed while the dialog is open; nothing of it is read
    // afterwards (the sanitizer build sees a read of it).
    const struct {
        const char* what;
        int profile;
        bool serverGoes, ok, told;
    } cases[] = {
        {"the link lost, then OK", 0, false, true, true},
        {"the link lost, then Cancel", 0, false, false, false},
        {"the link lost, then OK on read-only limits", 3, false, true, false},
        // The data file or the program closed: the server goes too.
        {"the server freed, then OK", 0, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Boxes.clear();
        // Builds a new server each time, so a case that freed it does not affect the next.
        TInstrumento* instrument = Instrument(0, c.profile);
        dialogs.OnShow = [&](FakeDialog& dialog) {
            if (c.serverGoes)
                server.reset();
            else
                server->Instruments.Clear();
            if (c.ok)
                Confirm(dialog, 95, -20);
        };
        viewer->EditVirtualAlarms(instrument);
        if (!c.told) {
            EXPECT_TRUE(boxes.Boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Type, mtWarning);
        EXPECT_EQ(boxes.Boxes[0].Title, "Virtual Alarms");
        EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");
    }
}

TEST_F(VirtualAlarmsTest, ASaveWithoutALinkSaysTheConnectionIsLost)
{
    TInstrumento* instrument = Instrument(6, 1);
    dialogs.OnShow = [](FakeDialog& dialog) { Confirm(dialog, 95, -20); };
    viewer->EditVirtualAlarms(instrument);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Title, "Virtual Alarms");
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");
    // The limits are written before the save is tried, so they stay although nothing was sent.
    EXPECT_EQ(instrument->alarme1H, 95);
}

TEST_F(VirtualAlarmsTest, WithoutADialogTheEditFailsPlainly)
{
    // Removes the maker that the fixture's dialogs member installed. It needs no restoring, as
    // that member's destructor clears the factory anyway.
    SetVirtualAlarmDialogFactory({});
    try {
        viewer->EditVirtualAlarms(Instrument(0, 0));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Virtual-alarm dialog must be defined");
    }
}

TEST(VirtualAlarmLimits, ScaleAndIntegerFormFollowTheSlotsDecimals)
{
    // The scale is ten to the power of the decimals, but 0 and negative decimals also give 10, so
    // "25" with 0 decimals becomes 250.
    EXPECT_EQ(VirtualAlarmScale(0), 10);
    EXPECT_EQ(VirtualAlarmScale(1), 10);
    EXPECT_EQ(VirtualAlarmScale(2), 100);
    EXPECT_EQ(VirtualAlarmScale(3), 1000);
    EXPECT_EQ(VirtualAlarmScale(-1), 10);

    struct Case {
        const char* text;
        int decimals;
        // Digits beyond the scale are cut toward zero: -1.25 in tenths is -12.5 and gives -12. Yet
        // 0.29 times 100 falls just under 29 in binary floating point and must still give 29. No
        // value means text that is not a number, or a result outside 32 bits: 214748364.8 in
        // tenths is one above the maximum.
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0.29", 2, 29},       {"12.34", 1, 123},    {"-1.25", 1, -12},    {"25", 0, 250},
        {"2.50", 2, 250},      {"-0.05", 1, 0},      {"7.5", 0, 75},       {"0.001", 3, 1},
        {"214748364.7", 1, 2147483647},              {"214748364.8", 1, std::nullopt},
        {"-214748364.8", 1, -2147483647 - 1},        {"abc", 1, std::nullopt}, {"", 2, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualAlarmLimitFromText(c.text, c.decimals), c.value) << c.text << " with " << c.decimals;
    // An edit's value: 12.34 in tenths is 123, -1.25 is -12, 0.29 in hundredths 29.
    EXPECT_EQ(VirtualAlarmLimitFromValue(12.34, 1), 123);
    EXPECT_EQ(VirtualAlarmLimitFromValue(-1.25, 1), -12);
    EXPECT_EQ(VirtualAlarmLimitFromValue(0.29, 2), 29);
    EXPECT_EQ(VirtualAlarmLimitFromValue(25, 0), 250);
}
