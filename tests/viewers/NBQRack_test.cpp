// The NBQ2800 and NBQ2810 compressor-rack viewers: their panels of circuits
// and output LEDs, the channels greyed when not in use, their GPRS frame
// rules and variables, and their virtual-alarm slots.
#include "components/qvOutputShape.h"
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "platform/bsSkinPanel.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrNBQ2800.h"
#include "viewers/VwrNBQ2810.h"

#include <string>
#include <vector>

using test::Fields;
using test::State;

namespace {

using RackTest = test::ViewerTest;
using test::States;

using test::Celsius;
using test::Fahrenheit;

// The sixteen LEDs: compact, captioned with their number, in four columns of
// four numbered downwards, inside one outputs panel of the instrument panel.
void CheckOutputGrid(const TqvPanelDisplay& panel, int firstTop)
{
    // Both racks share this grid, and the callers differ only in where the first LED starts: 14 in
    // the 98-pixel panel of the NBQ2800, 4 in the 80-pixel panel of the NBQ2810.
    test::CheckRackLeds(panel, 16, 4, 9, firstTop, 35, 18, 200);
}

} // namespace

TEST_F(RackTest, NBQ2800BuildsThreeRowsOfCircuitsAndSixteenLeds)
{
    const TVwrNBQ2800 viewer;
    const auto panel = test::Built(viewer, {{"tipo", "1"}, {"tipo2", "0"}});
    EXPECT_EQ(panel->height(), 98);
    // The first column starts 20 pixels to the right of the panel's own caption area. It is worked
    // out from the panel's margin and width, so the test still holds if that area changes size.
    const int x0 = panel->CaptionMargin() + panel->CaptionWidth() + 20;
    const char* const rows[3][3] = {
        {"Pressao1", "Pressao2", "Pressao3"}, {"Demanda1", "Demanda2", "Demanda3"}, {"Temp1", "Temp2", "Temp3"}};
    const std::string captions[3] = {"Suction 1", "Suction 2", "Discharge"};
    const std::string units[3] = {"bar", "%", Celsius};
    for (int r = 0; r < 3; ++r) {
        const QWidget* previous = nullptr;
        for (int c = 0; c < 3; ++c) {
            const std::string name = rows[r][c];
            SCOPED_TRACE(name);
            const auto* display = test::Find<TqvLabeledDisplay>(*panel, name);
            ASSERT_NE(display, nullptr);
            EXPECT_EQ(display->parentWidget(), panel.get());
            // Each display is placed from the right edge of its neighbour plus 20 pixels. The
            // expected position is therefore chained through `previous`, which starts as null in
            // every row so that each row begins again at `x0`.
            EXPECT_EQ(display->x(), previous ? previous->x() + previous->width() + 20 : x0);
            EXPECT_EQ(test::Caption(*panel, name), r == 0 ? captions[c] : "");
            EXPECT_EQ(test::Unit(*panel, name), units[r]);
            // Rows of 32 pixels; the captioned row starts with its captions
            // at its top, as caption and digits are taller than the row.
            const int captionHeight = r == 0 ? display->DisplayLabel()->height() : 0;
            // The rows start at 0, 32 and 64. The two without captions put their displays 4 pixels
            // lower, at 36 and 68, while the first row's displays sit right under captions that
            // begin at 0.
            EXPECT_EQ(display->y(), 32 * r + (r == 0 ? captionHeight : 4));
            previous = display;
        }
    }
    CheckOutputGrid(*panel, 14);

    // The opposite choice of both units: `tipo` 0 gives psi and `tipo2` 1 gives Fahrenheit.
    // Looking at one pressure and one temperature shows that the two fields act on their own rows.
    const auto psi = test::Built(viewer, {{"tipo", "0"}, {"tipo2", "1"}});
    EXPECT_EQ(test::Unit(*psi, "Pressao3"), "psi");
    EXPECT_EQ(test::Unit(*psi, "Temp2"), Fahrenheit);
    // Absent unit fields count as 0, which means psi for the pressures but Celsius for the
    // temperatures. The two defaults thus come from different unit systems.
    const auto absent = test::Built(viewer, {});
    EXPECT_EQ(test::Unit(*absent, "Pressao1"), "psi");
    EXPECT_EQ(test::Unit(*absent, "Temp1"), Celsius);
}

TEST_F(RackTest, NBQ2800TakesBothUnitsBeforeItMakesAnyDisplay)
{
    const TVwrNBQ2800 viewer;
    // Either unit field no integer: the panel has its height and no display
    // or LED.
    for (const Fields& row : {Fields {{"tipo", "1"}, {"tipo2", "x"}}, Fields {{"tipo", "x"}, {"tipo2", "1"}}}) {
        SCOPED_TRACE(test::Describe(row));
        // The panel is made apart from the build here, so that it outlives the exception and can
        // be examined afterwards.
        auto panel = test::MakePanel();
        const test::Reply reply(row);
        EXPECT_THROW(viewer.BuildPanel(reply.Package(), reply.Row(), panel.get()), EConvertError);
        // The height is already set when the unit fields are read, so it survives the failed
        // build.
        EXPECT_EQ(panel->height(), 98);
        EXPECT_EQ(test::DisplayNames(*panel), std::vector<std::string> {});
        EXPECT_EQ(test::LampNames(*panel), std::vector<std::string> {});
    }
}

// One panel goes through all the rows in turn, so a channel's greyed state has to be set afresh by
// each update in both directions. Decimals follow the row being shown and not the row the panel
// was built from: the panel is built for bar, yet a `tipo` of 0 brings whole numbers.
TEST_F(RackTest, NBQ2800GreysTheChannelsTheControllerDoesNotUse)
{
    const TVwrNBQ2800 viewer;
    auto panel = test::Built(viewer, {{"tipo", "1"}});
    // The raw values are tenths, so 123 shows as 12.3 and -52 as -5.2. In whole units the same
    // values are rounded: 755 is 75.5 and shows as 76, -52 shows as -5. The demands keep their
    // decimal whatever the units.
    const Fields all = {{"tipo", "1"},         {"PresSuc1", "123"},   {"PresSuc2", "-45"},     {"PresDesc", "1500"},
                        {"DemandaSuc1", "455"}, {"DemandaSuc2", "1000"}, {"DemandaDesc", "0"}, {"TempSuc1", "-52"},
                        {"TempSuc2", "755"},   {"TempDesc", "301"},   {"Suc2Ativo", "1"},      {"T1_Ativo", "1"},
                        {"T2_Ativo", "1"},     {"T3_Ativo", "1"}};
    const auto with = [&](const Fields& changes) { return test::With(all, changes); };
    // `expected` names just the channels a case is about. The error fields ESensor1 to ESensor3
    // each cover the pressure and the demand of one circuit, while the temperatures have the other
    // three. A value of -1 counts as an error as well as 1 does.
    struct Case {
        Fields row;
        States expected;
    } cases[] = {
        {all,
         {{"Pressao1", "12.3"}, {"Pressao2", "-4.5"}, {"Pressao3", "150.0"}, {"Demanda1", "45.5"},
          {"Demanda2", "100.0"}, {"Demanda3", "0.0"}, {"Temp1", "-5.2"}, {"Temp2", "75.5"}, {"Temp3", "30.1"}}},
        // psi in whole units; °F in whole degrees.
        {with({{"tipo", "0"}, {"tipo2", "1"}}),
         {{"Pressao1", "12"}, {"Pressao3", "150"}, {"Demanda1", "45.5"}, {"Temp1", "-5"}, {"Temp2", "76"}}},
        {with({{"tipo2", "2"}}), {{"Temp2", "75.5"}}},
        // Without the second suction circuit its three channels are greyed,
        // whatever its sensor says.
        {with({{"Suc2Ativo", "0"}}),
         {{"Pressao2", "- (disabled)"}, {"Demanda2", "- (disabled)"}, {"Temp2", "- (disabled)"},
          {"Pressao1", "12.3"}, {"Temp1", "-5.2"}}},
        {with({{"T2_Ativo", "0"}}), {{"Pressao2", "-4.5"}, {"Demanda2", "100.0"}, {"Temp2", "- (disabled)"}}},
        {with({{"T1_Ativo", "0"}, {"T3_Ativo", "0"}}),
         {{"Temp1", "- (disabled)"}, {"Temp3", "- (disabled)"}, {"Temp2", "75.5"}}},
        // A sensor error: "Err" on the channels of that sensor; a channel not
        // in use shows "-" all the same.
        {with({{"ESensor1", "1"}}), {{"Pressao1", "Err"}, {"Demanda1", "Err"}, {"Pressao2", "-4.5"}}},
        {with({{"ESensor2", "3"}, {"Suc2Ativo", "0"}}), {{"Pressao2", "- (disabled)"}, {"Demanda2", "- (disabled)"}}},
        {with({{"ESensor3", "-1"}, {"ESensor4", "1"}, {"ESensor5", "1"}, {"ESensor6", "1"}}),
         {{"Pressao3", "Err"}, {"Demanda3", "Err"}, {"Temp1", "Err"}, {"Temp2", "Err"}, {"Temp3", "Err"}}},
        // A greyed channel comes back when the controller uses it again.
        {all, {{"Pressao2", "-4.5"}, {"Temp2", "75.5"}, {"Temp1", "-5.2"}}},
        // Nothing in the row: circuit 2 and the temperatures not in use.
        {{},
         {{"Pressao1", "0"}, {"Pressao2", "- (disabled)"}, {"Pressao3", "0"}, {"Demanda1", "0.0"},
          {"Demanda3", "0.0"}, {"Temp1", "- (disabled)"}, {"Temp3", "- (disabled)"}}},
    };
    // The order of the cases matters: the full row near the end proves that greyed channels return
    // only because earlier cases greyed them on this same panel.
    for (const Case& c : cases)
        test::ExpectStates(viewer, *panel, c.row, c.expected);
}

TEST_F(RackTest, NBQ2800EnablesAsManyLedsAsTheControllerHasOutputs)
{
    const TVwrNBQ2800 viewer;
    auto panel = test::Built(viewer, {});
    // Builds the expected state of all sixteen LEDs. Being lit and being enabled are separate:
    // with 9 enabled and 1, 9 and 10 lit, Out9 is "on", Out10 is "on (disabled)" and Out11 is "off
    // (disabled)".
    const auto leds = [](int enabled, const std::vector<int>& lit) {
        States states;
        for (int n = 1; n <= 16; ++n) {
            const bool on = std::find(lit.begin(), lit.end(), n) != lit.end();
            states.emplace_back("Out" + std::to_string(n),
                                std::string(on ? "on" : "off") + (n <= enabled ? "" : " (disabled)"));
        }
        return states;
    };
    // The three circuits' counts are added: 4 + 2 + 3 enables LEDs 1 to 9. Out9 carries 2, which
    // lights it just as 1 would.
    test::ExpectStates(viewer, *panel,
                {{"Suc1_QtdOut", "4"}, {"Suc2_QtdOut", "2"}, {"Desc_QtdOut", "3"}, {"Out1", "1"}, {"Out9", "2"},
                 {"Out10", "1"}},
                leds(9, {1, 9, 10}));
    // A single count can enable the whole grid, and the last LED is included in it.
    test::ExpectStates(viewer, *panel, {{"Suc1_QtdOut", "16"}, {"Out16", "1"}}, leds(16, {16}));
    // A count beyond the grid enables the sixteen LEDs there are. Out16, lit by the row before,
    // goes out again because its field is absent here.
    test::ExpectStates(viewer, *panel, {{"Suc1_QtdOut", "20"}}, leds(16, {}));
    // Without the counts every LED is disabled.
    test::ExpectStates(viewer, *panel, {{"Out2", "1"}}, leds(0, {2}));
}

// The limits are laid out by circuit, pressure first: pairs 1, 3 and 5 belong to Pressao1 to
// Pressao3, pairs 2, 4 and 6 to Temp1 to Temp3. Exchanging the two groups would put a pressure
// limit on a temperature.
TEST_F(RackTest, NBQ2800HintsPairTheCircuitsPressureAndTemperature)
{
    const TVwrNBQ2800 viewer;
    auto panel = test::Built(viewer, {});
    test::Update(viewer, *panel,
                 {{"tipo", "1"}, {"tipo2", "0"}, {"alarme1H", "80"}, {"alarme1L", "10"}, {"alarme2H", "-50"},
                  {"alarme2L", "-200"}, {"alarme3H", "90"}, {"alarme4H", "30"}, {"alarme5H", "200"},
                  {"alarme6H", "95"}, {"alarme6L", "5"}});
    const auto hint = [](const std::string& upper, const std::string& lower) {
        return "Virtual Alarms\nUpper Limit: " + upper + "\nLower Limit: " + lower;
    };
    // Limits are in tenths like the readings, so 80 becomes 8.0. Where a row carries just one
    // limit of a pair, the other counts as 0 and is still printed, as the lower limit of Pressao2
    // shows.
    EXPECT_EQ(test::Hint(*panel, "Pressao1"), hint("8.0", "1.0"));
    EXPECT_EQ(test::Hint(*panel, "Temp1"), hint("-5.0", "-20.0"));
    EXPECT_EQ(test::Hint(*panel, "Pressao2"), hint("9.0", "0.0"));
    EXPECT_EQ(test::Hint(*panel, "Temp2"), hint("3.0", "0.0"));
    EXPECT_EQ(test::Hint(*panel, "Pressao3"), hint("20.0", "0.0"));
    EXPECT_EQ(test::Hint(*panel, "Temp3"), hint("9.5", "0.5"));
    // The six pairs are used up by pressures and temperatures, so a demand display carries no
    // hint.
    EXPECT_EQ(test::Hint(*panel, "Demanda1"), "");
    // psi and °F: whole units, still divided by ten.
    test::Update(viewer, *panel, {{"tipo", "0"}, {"tipo2", "1"}, {"alarme1H", "75"}, {"alarme2H", "-55"}});
    // The limits are rounded and not cut off: 75 is 7.5 and prints as 8, -55 is -5.5 and prints as
    // -6. Limits absent from this second row go back to 0 instead of keeping the values of the
    // first.
    EXPECT_EQ(test::Hint(*panel, "Pressao1"), hint("8", "0"));
    EXPECT_EQ(test::Hint(*panel, "Temp1"), hint("-6", "0"));
}

TEST_F(RackTest, NBQ2800BlanksItsDisplaysAndKeepsItsLeds)
{
    const TVwrNBQ2800 viewer;
    auto panel = test::Built(viewer, {});
    // The row gives no T2_Ativo, so Temp2 is greyed before the panel is blanked. The check below
    // then shows that blanking replaces the text and leaves the greying alone.
    test::Update(viewer, *panel, {{"Suc1_QtdOut", "2"}, {"Out1", "1"}, {"PresSuc1", "5"}});
    viewer.ShowNotResponding(panel.get());
    EXPECT_EQ(State(*panel, "Pressao1"), "N/R");
    EXPECT_EQ(State(*panel, "Temp2"), "N/R (disabled)");
    EXPECT_EQ(State(*panel, "Out1"), "on");
    // The second blanking comes straight after the first, so "---" has to replace the "N/R"
    // already on the displays. Out1 stays lit through both.
    viewer.ShowNoData(panel.get());
    EXPECT_EQ(State(*panel, "Demanda3"), "---");
    EXPECT_EQ(State(*panel, "Out1"), "on");
}

// An update writes each display as it reads the fields, with no rollback: what was written before
// the bad field stays, and what comes after it keeps its former content.
TEST_F(RackTest, AFieldThatIsNoNumberStopsTheRackUpdateWhereItIsRead)
{
    const TVwrNBQ2800 viewer;
    auto panel = test::Built(viewer, {});
    // PresSuc2 is converted even though the row does not enable the second suction circuit. A bad
    // number therefore stops the update also when its channel would only be greyed.
    EXPECT_THROW(test::Update(viewer, *panel, {{"PresSuc1", "11"}, {"PresSuc2", "x"}, {"PresDesc", "33"}}),
                 EConvertError);
    // The first pressure was written before the exception: 11 is 1.1, shown as 1 because an absent
    // `tipo` means psi.
    EXPECT_EQ(State(*panel, "Pressao1"), "1");
    // "000" is what the display held since it was built. Had the update gone on, 33 would have
    // shown as 3.
    EXPECT_EQ(State(*panel, "Pressao3"), "000");

    const TVwrNBQ2810 nbq2810;
    auto panel2810 = test::Built(nbq2810, {});
    // The NBQ2810 reads OutStat after the first circuit, so 12 is already shown as 1 when "1.5",
    // which is no integer, stops the update.
    const test::Reply bad({{"PressaoGasPress1", "12"}, {"DataEnabledPress1", "1"}, {"OutStat", "1.5"}});
    EXPECT_THROW(nbq2810.UpdatePanel(bad.Package(), bad.Row(), panel2810.get()), EConvertError);
    EXPECT_EQ(State(*panel2810, "Pressao1"), "1");
}

// Mode 0 makes two circuits and mode 1 three, both with captions; mode 2 makes three and mode -1
// two, without captions. An absent mode counts as 0. The unit follows the lowest bit of `tipo`: 3
// gives bar as 1 does, and 2 gives psi.
TEST_F(RackTest, NBQ2810CaptionsItsCircuitsByTheOperatingMode)
{
    const TVwrNBQ2810 viewer;
    struct Case {
        Fields row;
        std::vector<std::string> captions; // of Pressao1 to Pressao3; none: not made
        std::string unit;
    } cases[] = {
        {{{"ModoOper", "0"}}, {"Suction", "Discharge"}, "psi"},
        {{{"ModoOper", "1"}, {"tipo", "1"}}, {"Suction 1", "Suction 2", "Discharge"}, "bar"},
        {{{"ModoOper", "2"}, {"tipo", "3"}}, {"", "", ""}, "bar"},
        {{{"ModoOper", "-1"}, {"tipo", "2"}}, {"", ""}, "psi"},
        {{}, {"Suction", "Discharge"}, "psi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.row));
        const auto panel = test::Built(viewer, c.row);
        EXPECT_EQ(panel->height(), 80);
        const int x0 = panel->CaptionMargin() + panel->CaptionWidth() + 20;
        for (std::size_t n = 1; n <= 3; ++n) {
            const std::string pressure = "Pressao" + std::to_string(n);
            const std::string demand = "Demanda" + std::to_string(n);
            const auto* display = test::Find<TqvLabeledDisplay>(*panel, pressure);
            const auto* demandDisplay = test::Find<TqvLabeledDisplay>(*panel, demand);
            // The length of the caption list is also the number of circuits expected, so an empty
            // caption differs from no entry: the first is a display without text, the second means
            // that neither the pressure nor the demand display may exist.
            if (n > c.captions.size()) {
                EXPECT_EQ(display, nullptr) << pressure;
                EXPECT_EQ(demandDisplay, nullptr) << demand;
                continue;
            }
            ASSERT_NE(display, nullptr) << pressure;
            ASSERT_NE(demandDisplay, nullptr) << demand;
            EXPECT_EQ(test::Caption(*panel, pressure), c.captions[n - 1]);
            EXPECT_EQ(test::Unit(*panel, pressure), c.unit);
            EXPECT_EQ(test::Caption(*panel, demand), "");
            EXPECT_EQ(test::Unit(*panel, demand), "%");
            // The position comes from the pressure display on the left, and the demand display
            // must share it, so that each demand stands right under its pressure even if the
            // widths differ.
            const int left = n == 1 ? x0
                                    : test::Find<QWidget>(*panel, "Pressao" + std::to_string(n - 1))->x() +
                                          test::Find<QWidget>(*panel, "Pressao" + std::to_string(n - 1))->width() + 20;
            EXPECT_EQ(display->x(), left);
            EXPECT_EQ(demandDisplay->x(), left);
            // Two rows of 40 pixels.
            const int captionHeight = c.captions[n - 1].empty() ? 0 : display->DisplayLabel()->height();
            // The caption and the 23-pixel digits are centred together in the 40-pixel row.
            // Without a caption that gives (40 - 23) / 2 = 8; a caption 13 pixels high would give
            // (40 - 13 - 23) / 2 + 13 = 15. The demand has no caption, hence 40 + 8 = 48.
            EXPECT_EQ(display->y(), captionHeight == 0 ? 8 : (40 - captionHeight - 23) / 2 + captionHeight);
            EXPECT_EQ(demandDisplay->y(), 48);
        }
        CheckOutputGrid(*panel, 4);
    }
}

// Bit 0 of a circuit's enabled and error fields stands for its pressure and bit 5 for its demand,
// so 33 (32 + 1) sets both. Enabled is tested before error, and each channel is judged by its own
// bit: an error value of 32 marks the demand and leaves the pressure readable.
TEST_F(RackTest, NBQ2810ShowsEachCircuitByItsEnabledAndErrorBits)
{
    const TVwrNBQ2810 viewer;
    // The mode is given at the build alone. The rows below do not carry it, and circuit 3 is still
    // updated, so an update goes by the displays the panel has and not by the mode in the row.
    auto panel = test::Built(viewer, {{"ModoOper", "1"}});
    // These are tenths too: -8 is -0.8 and shows as -1 in psi, while the demands keep one decimal
    // in either unit. For the low-byte cases, 289 is 256 + 33 and acts as 33, and 256 acts as 0.
    const Fields values = {{"PressaoGasPress1", "123"}, {"PressaoGasPress2", "-8"}, {"PressaoGasPress3", "2050"},
                           {"DemandaPress1", "505"},   {"DemandaPress2", "0"},   {"DemandaPress3", "1000"}};
    const auto with = [&](const Fields& changes) { return test::With(values, changes); };
    struct Case {
        Fields row;
        States expected;
    } cases[] = {
        {with({{"DataEnabledPress1", "33"}, {"DataEnabledPress2", "33"}, {"DataEnabledPress3", "33"}}),
         {{"Pressao1", "12"}, {"Pressao2", "-1"}, {"Pressao3", "205"}, {"Demanda1", "50.5"}, {"Demanda2", "0.0"},
          {"Demanda3", "100.0"}}},
        {with({{"tipo", "1"}, {"DataEnabledPress1", "33"}, {"DataEnabledPress2", "33"}, {"DataEnabledPress3", "33"}}),
         {{"Pressao1", "12.3"}, {"Pressao2", "-0.8"}, {"Pressao3", "205.0"}}},
        // Bit 5 clear: the demand not in use.
        {with({{"DataEnabledPress1", "1"}}),
         {{"Pressao1", "12"}, {"Demanda1", "- (disabled)"}, {"Pressao2", "- (disabled)"},
          {"Demanda3", "- (disabled)"}}},
        {with({{"DataEnabledPress2", "32"}}), {{"Pressao2", "- (disabled)"}, {"Demanda2", "0.0"}}},
        // Only the low byte counts.
        {with({{"DataEnabledPress1", "289"}, {"DataEnabledPress2", "256"}}),
         {{"Pressao1", "12"}, {"Demanda1", "50.5"}, {"Pressao2", "- (disabled)"}}},
        {with({{"DataEnabledPress1", "33"}, {"DataErrorsPress1", "1"}, {"DataEnabledPress3", "33"},
               {"DataErrorsPress3", "32"}}),
         {{"Pressao1", "Err"}, {"Demanda1", "50.5"}, {"Pressao3", "205"}, {"Demanda3", "Err"}}},
        {with({{"DataEnabledPress1", "33"}, {"DataErrorsPress1", "256"}}), {{"Pressao1", "12"}}},
        // An error on a channel not in use still shows "-".
        {with({{"DataErrorsPress2", "33"}}), {{"Pressao2", "- (disabled)"}, {"Demanda2", "- (disabled)"}}},
        {{}, {{"Pressao1", "- (disabled)"}, {"Demanda1", "- (disabled)"}, {"Pressao3", "- (disabled)"}}},
    };
    for (const Case& c : cases)
        test::ExpectStates(viewer, *panel, c.row, c.expected);

    // The outputs by bit, all enabled.
    const auto lit = [](const std::vector<int>& on) {
        // All sixteen LEDs are listed, so a bit that lights a wrong LED as well as the right one
        // is caught. No state carries "(disabled)", as this rack has no output counts.
        States states;
        for (int n = 1; n <= 16; ++n)
            states.emplace_back("Out" + std::to_string(n),
                                std::find(on.begin(), on.end(), n) != on.end() ? "on" : "off");
        return states;
    };
    // Bit 0 is Out1: 5 is 4 + 1 and lights Out1 and Out3, and 32768 is bit 15, the last LED.
    test::ExpectStates(viewer, *panel, {{"OutStat", "5"}}, lit({1, 3}));
    test::ExpectStates(viewer, *panel, {{"OutStat", "32768"}}, lit({16}));

    // The two-circuit panel passes circuit 3 over.
    auto two = test::Built(viewer, {{"ModoOper", "0"}});
    // The row has values for circuit 3 and enables both its channels, so the absent displays are
    // all that holds it back. The update has to cope with that without making them.
    test::ExpectStates(viewer, *two, with({{"DataEnabledPress3", "33"}}),
                       {{"Pressao3", "<none>"}, {"Demanda3", "<none>"}});
}

// Here pair n belongs to circuit n, unlike the NBQ2800, where the pairs alternate between pressure
// and temperature. Pair 4 is filled in to show that it reaches no hint.
TEST_F(RackTest, NBQ2810HintsThePressuresFromPairsOneToThree)
{
    const TVwrNBQ2810 viewer;
    auto panel = test::Built(viewer, {{"ModoOper", "1"}});
    test::Update(viewer, *panel,
                 {{"tipo", "1"}, {"alarme1H", "80"}, {"alarme2L", "-10"}, {"alarme3H", "123"}, {"alarme4H", "99"}});
    EXPECT_EQ(test::Hint(*panel, "Pressao1"), "Virtual Alarms\nUpper Limit: 8.0\nLower Limit: 0.0");
    EXPECT_EQ(test::Hint(*panel, "Pressao2"), "Virtual Alarms\nUpper Limit: 0.0\nLower Limit: -1.0");
    EXPECT_EQ(test::Hint(*panel, "Pressao3"), "Virtual Alarms\nUpper Limit: 12.3\nLower Limit: 0.0");
    EXPECT_EQ(test::Hint(*panel, "Demanda1"), "");
}

// Each case compares the whole record of calls, so the order of the slots counts as well as their
// content. The last number of a SetupSlot entry is the decimals. The NBQ2800 turns the extra slots
// on because it has six pairs; the NBQ2810 uses three and sets its fourth slot to an empty,
// disabled one with limits of 0.
TEST_F(RackTest, RackSlotsShowThePairsWithTheirCaptionsAndDecimals)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo, tipo2;
        bool readOnly;
        std::vector<std::string> calls;
    };
    // The pressure slots of the NBQ2800 are disabled even when the user may edit, and their
    // captions carry "(Setup)". Read-only disables the temperature slots too, so the second case
    // differs from the first in which slots take input and in the decimals.
    Case cases[] = {
        {std::make_unique<TVwrNBQ2800>(), 1, 0, false,
         {"ExtraSlots on",
          "SetupSlot 0 disabled 'Pressure Suction 1 (Setup) ' 1", "Upper 0 11", "Lower 0 -11",
          "SetupSlot 1 enabled 'Temperature Suction 1' 1", "Upper 1 12", "Lower 1 -12",
          "SetupSlot 2 disabled 'Pressure Suction 2 (Setup) ' 1", "Upper 2 13", "Lower 2 -13",
          "SetupSlot 3 enabled 'Temperature Suction 2' 1", "Upper 3 14", "Lower 3 -14",
          "SetupSlot 4 disabled 'Pressure Discharge (Setup) ' 1", "Upper 4 15", "Lower 4 -15",
          "SetupSlot 5 enabled 'Temperature Discharge' 1", "Upper 5 16", "Lower 5 -16"}},
        // Read-only, psi and °F: no slot takes input; whole units.
        {std::make_unique<TVwrNBQ2800>(), 0, 1, true,
         {"ExtraSlots on",
          "SetupSlot 0 disabled 'Pressure Suction 1 (Setup) ' 0", "Upper 0 11", "Lower 0 -11",
          "SetupSlot 1 disabled 'Temperature Suction 1' 0", "Upper 1 12", "Lower 1 -12",
          "SetupSlot 2 disabled 'Pressure Suction 2 (Setup) ' 0", "Upper 2 13", "Lower 2 -13",
          "SetupSlot 3 disabled 'Temperature Suction 2' 0", "Upper 3 14", "Lower 3 -14",
          "SetupSlot 4 disabled 'Pressure Discharge (Setup) ' 0", "Upper 4 15", "Lower 4 -15",
          "SetupSlot 5 disabled 'Temperature Discharge' 0", "Upper 5 16", "Lower 5 -16"}},
        // The dialog tests "tipo2" 0, the panel "tipo2" not 1.
        {std::make_unique<TVwrNBQ2800>(), 2, 2, false,
         {"ExtraSlots on",
          "SetupSlot 0 disabled 'Pressure Suction 1 (Setup) ' 0", "Upper 0 11", "Lower 0 -11",
          "SetupSlot 1 enabled 'Temperature Suction 1' 0", "Upper 1 12", "Lower 1 -12",
          "SetupSlot 2 disabled 'Pressure Suction 2 (Setup) ' 0", "Upper 2 13", "Lower 2 -13",
          "SetupSlot 3 enabled 'Temperature Suction 2' 0", "Upper 3 14", "Lower 3 -14",
          "SetupSlot 4 disabled 'Pressure Discharge (Setup) ' 0", "Upper 4 15", "Lower 4 -15",
          "SetupSlot 5 enabled 'Temperature Discharge' 0", "Upper 5 16", "Lower 5 -16"}},
        // Bit 1 of "tipo" (bar from the frame) gives the decimals here.
        {std::make_unique<TVwrNBQ2810>(), 2, 0, false,
         {"SetupSlot 0 enabled ' Pressure 1 ' 1", "Upper 0 11", "Lower 0 -11",
          "SetupSlot 1 enabled ' Pressure 2 ' 1", "Upper 1 12", "Lower 1 -12",
          "SetupSlot 2 enabled ' Pressure 3 ' 1", "Upper 2 13", "Lower 2 -13",
          "SetupSlot 3 disabled '' 1", "Upper 3 0", "Lower 3 0"}},
        {std::make_unique<TVwrNBQ2810>(), 1, 0, true,
         {"SetupSlot 0 disabled ' Pressure 1 ' 0", "Upper 0 11", "Lower 0 -11",
          "SetupSlot 1 disabled ' Pressure 2 ' 0", "Upper 1 12", "Lower 1 -12",
          "SetupSlot 2 disabled ' Pressure 3 ' 0", "Upper 2 13", "Lower 2 -13",
          "SetupSlot 3 disabled '' 1", "Upper 3 0", "Lower 3 0"}},
    };
    for (const Case& c : cases) {
        const auto instrument = test::MakeInstrument(0, c.tipo, c.tipo2);
        // The six pairs all differ and each lower limit is the negative of its upper one, so an
        // exchanged pair or an exchanged bound shows in the record. Pair 4 is filled for the
        // NBQ2810 as well, and its last slot must still show 0.
        test::SetPairs(*instrument, {{11, -11}, {12, -12}, {13, -13}, {14, -14}, {15, -15}, {16, -16}});
        EXPECT_EQ(test::SlotCalls(*c.viewer, *instrument, c.readOnly), c.calls)
            << c.viewer->ClassName() << " tipo " << c.tipo;
    }
}

// The scripted dialog changes two temperature slots and accepts. The pressure pairs and the
// untouched temperature pair must come back exactly as they were loaded.
TEST_F(RackTest, NBQ2800EditsItsTemperatureLimitsAndKeepsThePressureSlotsAsLoaded)
{
    const TVwrNBQ2800 viewer;
    test::LocalInstrument local(2);
    local.instrument->Tipo = 1;
    // Pairs are written upper limit first, whereas the slots below name the lower one first. Slot
    // numbers start at 0, so slot 1 is the second pair and slot 5 the sixth.
    test::SetPairs(*local.instrument, {{30, 10}, {-50, -200}, {31, 11}, {-40, -100}, {150, 20}, {60, 0}});
    test::FakeDialogs dialogs;
    TMessageScript boxes;
    dialogs.OnShow = [](test::FakeDialog& dialog) {
        dialog.Slots[1] = {.Lower = -210, .Upper = -45};
        dialog.Slots[5] = {.Lower = 5, .Upper = 65};
        dialog.Accept();
    };
    viewer.EditVirtualAlarms(local.instrument);
    // The new limits stand in the instrument although the save could not reach the server: the
    // pairs are set before the save reports the lost connection.
    EXPECT_EQ(test::Pairs(*local.instrument),
              (std::vector<std::pair<int, int>> {{30, 10}, {-45, -210}, {31, 11}, {-40, -100}, {150, 20}, {65, 5}}));
    // Not connected: the save finds no link.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");

    // Read-only: the dialog opens and nothing changes.
    test::LocalInstrument guest(3);
    test::SetPairs(*guest.instrument, {{1, 1}});
    // The script is still in force and again fills slot 1 and accepts. The second pair staying at
    // 0 and 0 thus proves that the accepted input is dropped for a read-only user, and no second
    // message box means that no save was tried.
    viewer.EditVirtualAlarms(guest.instrument);
    EXPECT_EQ(dialogs.made, 2);
    EXPECT_EQ(test::Pairs(*guest.instrument)[1], (std::pair {0, 0}));
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST_F(RackTest, RackGprsVariablesInTheEditorsOrder)
{
    using Variable = test::GprsVariable;
    const TVwrNBQ2800 nbq2800;
    const auto outputs2800 = [] {
        std::vector<Variable> v;
        // The masks run down from the top bit: OUT1 is 1 << 15 and OUT16 is 1, and the inputs
        // start again at 1 << 15. The literal is split after \xED because "d" and "a" are
        // hexadecimal digits and would otherwise be taken into the escape.
        for (int n = 1; n <= 16; ++n)
            v.push_back({"Sa\xED" "da OUT" + std::to_string(n), 2, 23, 0, 1 << (16 - n)});
        for (int n = 1; n <= 6; ++n)
            v.push_back({"Entrada IN" + std::to_string(n), 2, 25, 0, 1 << (16 - n)});
        return v;
    }();
    // The fourth number of the six measured values is 0 for `tipo` 1 and 1 for both 0 and 2, so
    // the rule tests for exactly 1 and not for a bit. `tipo2` stays at 1 and also leaves the
    // temperatures to follow `tipo`.
    for (int tipo : {0, 1, 2}) {
        const int d = tipo == 1 ? 0 : 1;
        std::vector<Variable> expected = {
            {"Press\xE3o de Suc\xE7\xE3o 1", 3, 21, d, 0},    {"Press\xE3o de Suc\xE7\xE3o 2", 3, 19, d, 0},
            {"Press\xE3o de Descarga", 3, 17, d, 0},          {"Temperatura de Suc\xE7\xE3o 1", 3, 15, d, 0},
            {"Temperatura de Suc\xE7\xE3o 2", 3, 13, d, 0},   {"Temperatura de Descarga", 3, 11, d, 0}};
        expected.insert(expected.end(), outputs2800.begin(), outputs2800.end());
        const auto got = test::GprsVariables(nbq2800, *test::MakeInstrument(31, tipo, 1));
        EXPECT_EQ(got.size(), 28u);
        EXPECT_TRUE(got == expected) << "NBQ2800 tipo " << tipo;
    }
    // These pin both ends of the list by plain numbers, apart from the shifts that built it: entry
    // 0 is OUT1, and entry 21, after sixteen outputs, is the sixth input, 1 << 10.
    EXPECT_EQ(outputs2800[0].mask, 0x8000);
    EXPECT_EQ(outputs2800[21].mask, 0x400);

    const TVwrNBQ2810 nbq2810;
    // For the NBQ2810 the bits of `tipo` act separately: bit 1 gives the number for the gas
    // pressure, and a clear bit 0 gives 1 for the gas temperature. So `tipo` 2 gives 1 and 1, and
    // 3 gives 1 and 0.
    struct Case {
        int tipo;
        int gas, temperature;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {2, 1, 1}, {3, 1, 0}};
    for (const Case& c : cases) {
        std::vector<Variable> expected;
        // One row per circuit. The first three positions drop by 23 from one circuit to the next
        // (95, 72, 49), but the analogue output lies elsewhere and drops by 2 (15, 13, 11), so the
        // table cannot be reduced to a single step.
        const int at[3][4] = {{95, 93, 85, 15}, {72, 70, 62, 13}, {49, 47, 39, 11}};
        for (int s = 0; s < 3; ++s) {
            const std::string name = "Pressostato " + std::to_string(s + 1);
            expected.push_back({name + " Press\xE3o do G\xE1s", 2, at[s][0], c.gas, 0});
            expected.push_back({name + " Temperatura do G\xE1s", 3, at[s][1], c.temperature, 0});
            expected.push_back({name + " Percentual de demanda", 3, at[s][2], 1, 0});
            expected.push_back({name + " Percentual da sa\xED" "da Anal\xF3gica", 3, at[s][3], 1, 0});
        }
        // The outputs are split over two positions and the mask starts again in the second: OUT8
        // is 128 at 25, OUT9 is 1 at 26. Unlike the NBQ2800, the lowest bit comes first.
        for (int n = 1; n <= 16; ++n)
            expected.push_back({"Sa\xED" "da OUT" + std::to_string(n), 0, n <= 8 ? 25 : 26, 0, 1 << ((n - 1) % 8)});
        for (int n = 1; n <= 5; ++n)
            expected.push_back({"Entrada IN" + std::to_string(n), 0, 10, 0, 1 << (n - 1)});
        const auto got = test::GprsVariables(nbq2810, *test::MakeInstrument(51, c.tipo));
        EXPECT_EQ(got.size(), 33u);
        EXPECT_TRUE(got == expected) << "NBQ2810 tipo " << c.tipo;
    }

    // GprsVariables checks that every variable lies inside the frame and that
    // nothing is listed without a list or an instrument.
    for (const TVwrBaseInstrument* viewer : {static_cast<const TVwrBaseInstrument*>(&nbq2800),
                                             static_cast<const TVwrBaseInstrument*>(&nbq2810)})
        test::GprsVariables(*viewer, *test::MakeInstrument(0, 0));
    const auto any = test::MakeInstrument(0, -1);
    EXPECT_EQ(nbq2800.GetGprsFrameLength(any.get()), 179);
    EXPECT_EQ(nbq2810.GetGprsFrameLength(any.get()), 99);
}

namespace {

// Puts one NBQ2800 at address 1 and one NBQ2810 at address 2 in an open server, so that a frame's
// effect can be checked both in the instrument and in what was stored. The cases rely on these two
// addresses.
class RackFrameTest : public test::StoredInstrumentsTest {
protected:
    void SetUp() override
    {
        OpenServer();
        Add(31, 1);
        Add(51, 2);
    }
};

} // namespace

TEST_F(RackFrameTest, FramesGiveTheUnitBitsAndAreStored)
{
    // The case refers to its viewer by reference, so both viewers have to be declared before the
    // table and live as long as it does.
    struct Case {
        const TVwrBaseInstrument& viewer;
        int address;
        std::vector<std::uint8_t> frame;
        std::pair<int, int> types;
    };
    const TVwrNBQ2800 nbq2800;
    const TVwrNBQ2810 nbq2810;
    // A nonzero byte 2 such as 0x80 gives `Tipo` 0 on the NBQ2800, and 200 stays 200, so the type
    // byte is taken as unsigned. On the NBQ2810, bytes 4 and 5 of 0 and 1 give 1 + 2 = 3.
    // Successive cases for one instrument expect different types, so a frame that wrote nothing
    // could not pass on the result of the one before.
    const Case cases[] = {
        // NBQ2800: byte 2 is 0 for bar, byte 3 is tipo2.
        {nbq2800, 1, {1, 31, 0, 1}, {1, 1}},
        {nbq2800, 1, {1, 31, 1, 0}, {0, 0}},
        {nbq2800, 1, {1, 31, 0x80, 200, 9}, {0, 200}},
        // NBQ2810: byte 5 plus 2 when byte 4 is 0; byte 6 is tipo2.
        {nbq2810, 2, {2, 51, 9, 9, 0, 1, 7}, {3, 7}},
        {nbq2810, 2, {2, 51, 9, 9, 1, 1, 7, 0}, {1, 7}},
        {nbq2810, 2, {2, 51, 9, 9, 0, 0, 255}, {2, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.viewer.ApplyGprsFrame(Instrument(c.address), c.frame.data(), static_cast<int>(c.frame.size())));
        EXPECT_EQ((std::pair {Instrument(c.address)->Tipo, Instrument(c.address)->Tipo2}), c.types);
        EXPECT_EQ(Stored(c.address), c.types) << c.viewer.ClassName();
    }
}

TEST_F(RackFrameTest, AFrameTooShortForTheTypeBytesChangesNothing)
{
    // One frame serves all four calls, and it is long enough for either viewer. The refusals
    // therefore come from the stated length or the null pointer: 3 leaves out byte 3 of the
    // NBQ2800, 6 leaves out byte 6 of the NBQ2810.
    const std::uint8_t frame[8] = {1, 31, 0, 1, 0, 1, 7, 0};
    EXPECT_FALSE(TVwrNBQ2800().ApplyGprsFrame(Instrument(1), frame, 3));
    EXPECT_FALSE(TVwrNBQ2810().ApplyGprsFrame(Instrument(2), frame, 6));
    EXPECT_FALSE(TVwrNBQ2810().ApplyGprsFrame(Instrument(2), nullptr, 8));
    EXPECT_FALSE(TVwrNBQ2800().ApplyGprsFrame(nullptr, frame, 8));
    // 5 and 6 are the types the instruments had before any frame. For the NBQ2810, bytes 4 and 5
    // lie within the 6 bytes given, so `Tipo` could have been worked out; that it stays 5 shows
    // that no half of the pair is written alone.
    EXPECT_EQ(Stored(1), (std::pair {5, 6}));
    EXPECT_EQ(Stored(2), (std::pair {5, 6}));
    EXPECT_EQ(Instrument(2)->Tipo, 5);
}
