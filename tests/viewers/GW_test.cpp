// The GW71Xt and GW82 temperature indicators: a row of sensor displays (and
// GW71Xt's computed values), hidden when not fitted; their GPRS frame rules
// and variables, and their six virtual-alarm slots.
#include "core/SkinMessage.h"
#include "platform/bsSkinPanel.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrGW71Xt.h"
#include "viewers/VwrGW82.h"

#include <string>
#include <vector>

using test::Fields;
using test::State;

namespace {

using GWTest = test::ViewerTest;

using test::Celsius;
using test::Fahrenheit;

// What one display of the row must look like. CheckRow matches entry i of these with entry i of
// the names, so both lists need the same order and length.
struct Shown {
    std::string caption;
    bool visible;
};

// The displays in the order of the row: names, captions, visibility, one
// unit; each at NextLeft of the one before, hidden or not.
void CheckRow(const TqvPanelDisplay& panel, const std::vector<std::string>& names, const std::vector<Shown>& shown,
              const std::string& unit)
{
    // The same 40 returns in the y check below, where label and display are centred in that
    // height.
    EXPECT_EQ(panel.height(), 40);
    // The first display starts 20 pixels after the caption area, and the same gap of 20 separates
    // one display from the next.
    int left = panel.CaptionMargin() + panel.CaptionWidth() + 20;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto* display = test::Find<TqvLabeledDisplay>(panel, names[i]);
        // A missing display ends the check here, since the pointer is used from this line on.
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->x(), left);
        const int labelHeight = display->DisplayLabel()->height();
        // The label sits above the display, and the space left after the label and 23 more pixels
        // is halved by integer division. With a label 13 high the label starts at (40 - 13 - 23) /
        // 2 = 2 and the display at 2 + 13 = 15.
        EXPECT_EQ(display->y(), (40 - labelHeight - 23) / 2 + labelHeight);
        EXPECT_EQ(test::Caption(panel, names[i]), shown[i].caption);
        EXPECT_EQ(test::Unit(panel, names[i]), unit);
        // isVisibleTo asks whether the widget would show if the panel did. isVisible would be
        // false for any child of a panel that is not on screen, so it could not tell a hidden
        // display from a shown one.
        EXPECT_EQ(display->isVisibleTo(&panel), shown[i].visible);
        EXPECT_EQ(display->DisplayLabel()->isVisibleTo(&panel), shown[i].visible);
        // Taken from the display's real x, not from the expected one, so a single misplaced
        // display fails once and does not make its neighbours fail too.
        left = display->x() + display->width() + 20;
    }
    // No outputs.
    EXPECT_TRUE(panel.findChildren<TbsSkinPanel*>().isEmpty());
}

// Left-to-right order of the row, which CheckRow relies on when it adds up the positions. The
// visibility lists in the cases below follow it too.
const std::vector<std::string> GW71XtDisplays = {"Sensor1", "Sensor2", "Sensor3", "Diferencial", "Media"};
const std::vector<std::string> GW82Displays = {"Sensor1", "Sensor2", "Sensor3", "Sensor4"};

} // namespace

// Visibility and unit are fixed when the panel is built, so these cases each build a new one. A
// sensor is hidden by exactly 9999: the case with 9998 still shows it. The mode fields hide their
// display at 0 or when missing, while 1 and 2 both show it.
TEST_F(GWTest, GW71XtHidesTheSensorsNotFittedAndTheComputedValuesSwitchedOff)
{
    const TVwrGW71Xt viewer;
    // The flags in "visible" follow the order of GW71XtDisplays: three sensors, then the
    // differential, then the average.
    struct Case {
        Fields row;
        std::vector<bool> visible;
        std::string unit;
    } cases[] = {
        {{{"tipo", "0"}, {"DifMode", "1"}, {"AvgMode", "2"}}, {true, true, true, true, true}, Celsius},
        // A sensor not fitted keeps its place: the next one does not move.
        {{{"Temperatura2", "9999"}, {"DifMode", "1"}, {"AvgMode", "1"}}, {true, false, true, true, true}, Celsius},
        {{{"tipo", "1"}, {"Temperatura1", "9999"}, {"Temperatura3", "9999"}, {"DifMode", "1"}},
         {false, true, false, true, false}, Fahrenheit},
        {{{"tipo", "2"}, {"Temperatura1", "9998"}, {"AvgMode", "1"}}, {true, true, true, false, true}, Celsius},
        // Nothing in the row: the sensors read 0 and show, the computed values are off.
        {{}, {true, true, true, false, false}, Celsius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.row));
        const auto panel = test::Built(viewer, c.row);
        const std::vector<std::string> captions = {"Temperature 1", "Temperature 2", "Temperature 3", "Differential",
                                                   "Average"};
        std::vector<Shown> shown;
        for (std::size_t i = 0; i < captions.size(); ++i)
            shown.push_back({captions[i], c.visible[i]});
        // The captions are checked for hidden displays as well, because a display not fitted still
        // exists on the panel with its label.
        CheckRow(*panel, GW71XtDisplays, shown, c.unit);
        // The computed values are yellow and three points smaller.
        for (const std::string& name : GW71XtDisplays) {
            const auto* display = test::Find<TqvLabeledDisplay>(*panel, name);
            // The names here are the widgets' object names, which stay the same in any language,
            // unlike the captions.
            const bool computed = name == "Diferencial" || name == "Media";
            EXPECT_EQ(display->Font().Size(), computed ? 15 : 18) << name;
            // A default display supplies the expected colour of the sensors, so this holds even if
            // that default changes; only the yellow of the computed values is fixed here.
            EXPECT_EQ(display->Font().Color(), computed ? clYellow : TqvLabeledDisplay().Font().Color()) << name;
        }
    }
}

// The unit follows bit 0 of "tipo", not the whole number: 3 is binary 11 and gives Fahrenheit like
// 1, while 2 is binary 10 and gives Celsius like 0 or a missing field.
TEST_F(GWTest, GW82ShowsFourSensorsAndTestsTheLowestBitOfTipo)
{
    const TVwrGW82 viewer;
    struct Case {
        Fields row;
        std::vector<bool> visible;
        std::string unit;
    } cases[] = {
        {{{"tipo", "1"}}, {true, true, true, true}, Fahrenheit},
        {{{"tipo", "2"}, {"Temperatura4", "9999"}}, {true, true, true, false}, Celsius},
        {{{"tipo", "3"}, {"Temperatura1", "9999"}, {"Temperatura2", "9999"}}, {false, false, true, true}, Fahrenheit},
        {{}, {true, true, true, true}, Celsius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.row));
        const auto panel = test::Built(viewer, c.row);
        std::vector<Shown> shown;
        // Captions count from 1 and the flags from 0, so "Temperature 4" goes with visible[3].
        for (int i = 0; i < 4; ++i)
            shown.push_back({"Temperature " + std::to_string(i + 1), c.visible[static_cast<std::size_t>(i)]});
        CheckRow(*panel, GW82Displays, shown, c.unit);
        // The panel has no computed values, although the GW82 does have a differential and an
        // average among its GPRS variables and its alarm slots, as tests below expect.
        EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, "Diferencial"), nullptr);
    }
}

// The object names used to find the displays are the same in the four languages; the captions
// alone change.
TEST_F(GWTest, CaptionsInEachLanguage)
{
    // One line per language number, in the order of the row's captions. The literal is split after
    // \xE9 because a hex escape takes in every hex digit that follows, and the "d" of "dia" would
    // be read as one.
    const std::string captions[4][3] = {{"Temperatura 1", "Diferencial", "M\xE9" "dia"},
                                        {"Temperature 1", "Differential", "Average"},
                                        {"Temperatura 1", "Diferencial", "M\xE9" "dia"},
                                        // French shows the English texts.
                                        {"Temperature 1", "Differential", "Average"}};
    for (int language = 1; language <= 4; ++language) {
        // Set before the viewer and its panel are made, so the language is already in force
        // wherever the caption is picked up.
        UseLanguage(language);
        const TVwrGW71Xt viewer;
        const auto panel = test::Built(viewer, {{"DifMode", "1"}, {"AvgMode", "1"}});
        // Languages count from 1, so language 4 reads captions[3].
        const auto& expected = captions[language - 1];
        EXPECT_EQ(test::Caption(*panel, "Sensor1"), expected[0]) << language;
        EXPECT_EQ(test::Caption(*panel, "Diferencial"), expected[1]) << language;
        EXPECT_EQ(test::Caption(*panel, "Media"), expected[2]) << language;
        const TVwrGW82 gw82;
        EXPECT_EQ(test::Caption(*test::Built(gw82, {}), "Sensor1"), expected[0]) << language;
    }
}

// One panel takes the rows in turn, so an "Err" left by one case must be replaced by the reading
// of the next. An error flag counts when it is not 0: the cases use 1, 2 and -1.
TEST_F(GWTest, ReadingsInTenthsWithTheInstrumentsErrorFlags)
{
    const TVwrGW71Xt gw71;
    // Sensor 2 not fitted: its hidden display is written all the same.
    auto panel = test::Built(gw71, {{"Temperatura2", "9999"}, {"DifMode", "1"}, {"AvgMode", "1"}});
    // The 9999 in "Media" is an ordinary reading here and shows as 999.9; the value hides a sensor
    // when the panel is built and has no such meaning in an update.
    const Fields row = {{"Temperatura1", "253"}, {"Temperatura2", "120"}, {"Temperatura3", "-47"},
                        {"Diferencial", "-15"},  {"Media", "9999"}};
    // A case lists the displays it is about, not always the full row. In Fahrenheit the tenths are
    // rounded, not cut: 775 is 77.5 and shows 78, -47 is -4.7 and shows -5, and 9999 is 999.9 and
    // shows 1000.
    struct Case {
        Fields row;
        test::States expected;
    } cases[] = {
        {row,
         {{"Sensor1", "25.3"}, {"Sensor2", "12.0 (hidden)"}, {"Sensor3", "-4.7"}, {"Diferencial", "-1.5"},
          {"Media", "999.9"}}},
        // °F: whole degrees of the same tenths.
        {test::With(row, {{"tipo", "1"}, {"Temperatura1", "775"}}),
         {{"Sensor1", "78"}, {"Sensor3", "-5"}, {"Diferencial", "-2"}, {"Media", "1000"}}},
        {test::With(row, {{"tipo", "2"}}), {{"Sensor1", "25.3"}}},
        {test::With(row, {{"ESensor1", "1"}, {"ESensor3", "-1"}}),
         {{"Sensor1", "Err"}, {"Sensor2", "12.0 (hidden)"}, {"Sensor3", "Err"}, {"Diferencial", "-1.5"}}},
        {test::With(row, {{"ESensor2", "2"}, {"ECalcDif", "1"}, {"ECalcAvg", "1"}}),
         {{"Sensor1", "25.3"}, {"Sensor2", "Err (hidden)"}, {"Diferencial", "Err"}, {"Media", "Err"}}},
        // No range test: any reading is shown.
        {{{"Temperatura1", "-32768"}, {"Temperatura3", "32767"}},
         {{"Sensor1", "-3276.8"}, {"Sensor3", "3276.7"}, {"Diferencial", "0.0"}, {"Media", "0.0"}}},
    };
    for (const Case& c : cases)
        test::ExpectStates(gw71, *panel, c.row, c.expected);
    // Blanking reaches the hidden display too, which stays hidden.
    gw71.ShowNotResponding(panel.get());
    // The text is replaced but visibility is not touched, so a sensor not fitted does not appear
    // when the instrument stops answering.
    EXPECT_EQ(State(*panel, "Sensor2"), "N/R (hidden)");
    EXPECT_EQ(State(*panel, "Media"), "N/R");

    const TVwrGW82 gw82;
    auto panel82 = test::Built(gw82, {});
    const Fields row82 = {{"Temperatura1", "11"}, {"Temperatura2", "-22"}, {"Temperatura3", "333"},
                          {"Temperatura4", "-4444"}};
    // With "tipo" 1 the tenths are rounded to whole degrees: 11 is 1.1 and shows 1, -22 is -2.2
    // and shows -2, 333 is 33.3 and shows 33. The flag of sensor 4 hides its reading of -4444.
    test::Update(gw82, *panel82, test::With(row82, {{"tipo", "1"}, {"ESensor4", "1"}}));
    EXPECT_EQ(State(*panel82, "Sensor1"), "1");
    EXPECT_EQ(State(*panel82, "Sensor2"), "-2");
    EXPECT_EQ(State(*panel82, "Sensor3"), "33");
    EXPECT_EQ(State(*panel82, "Sensor4"), "Err");
    // The same panel again with another flag set. Sensor 4 must return from "Err" to its reading,
    // so the flags are taken afresh from the row at each update.
    test::Update(gw82, *panel82, test::With(row82, {{"tipo", "2"}, {"ESensor2", "1"}}));
    EXPECT_EQ(State(*panel82, "Sensor1"), "1.1");
    EXPECT_EQ(State(*panel82, "Sensor2"), "Err");
    EXPECT_EQ(State(*panel82, "Sensor4"), "-444.4");
}

// Limits are stored in tenths like the readings and are shown with the same decimals. A limit
// missing from the row reads as 0.
TEST_F(GWTest, HintsFromTheSensorsPairsAndTheDifferentials)
{
    // Upper limits that differ by one tenth show which pair reached which hint. Pairs 5 and 6 are
    // filled in too, so the empty hint of the average below is not due to missing limits.
    const Fields limits = {{"alarme1H", "81"}, {"alarme1L", "-11"}, {"alarme2H", "82"}, {"alarme3H", "83"},
                           {"alarme4H", "84"}, {"alarme5H", "85"}, {"alarme6H", "86"}};
    const auto hint = [](const std::string& upper, const std::string& lower) {
        return "Virtual Alarms\nUpper Limit: " + upper + "\nLower Limit: " + lower;
    };
    const TVwrGW71Xt gw71;
    auto panel = test::Built(gw71, {{"DifMode", "1"}, {"AvgMode", "1"}});
    test::Update(gw71, *panel, limits);
    EXPECT_EQ(test::Hint(*panel, "Sensor1"), hint("8.1", "-1.1"));
    EXPECT_EQ(test::Hint(*panel, "Sensor2"), hint("8.2", "0.0"));
    EXPECT_EQ(test::Hint(*panel, "Sensor3"), hint("8.3", "0.0"));
    // Pair 4 belongs to the differential on the GW71Xt, but to the fourth sensor on the GW82.
    EXPECT_EQ(test::Hint(*panel, "Diferencial"), hint("8.4", "0.0"));
    EXPECT_EQ(test::Hint(*panel, "Media"), "");

    const TVwrGW82 gw82;
    auto panel82 = test::Built(gw82, {});
    test::Update(gw82, *panel82, test::With(limits, {{"tipo", "1"}}));
    // In whole degrees 81 is 8.1 and shows 8, and -11 is -1.1 and shows -1.
    EXPECT_EQ(test::Hint(*panel82, "Sensor1"), hint("8", "-1"));
    EXPECT_EQ(test::Hint(*panel82, "Sensor4"), hint("8", "0"));
}

// The order of the slots in the dialog is not the order of the pairs on the GW71Xt: sensors 1 to 3
// take slots 0, 2 and 4, and the computed values slots 1 and 3. The GW82 keeps slots and pairs in
// the same order.
TEST_F(GWTest, SixSlotsWithTheSensorsInTheLeftColumnOfGW71Xt)
{
    // Builds the calls expected from a viewer: the switch to extra slots, then three calls per
    // slot. "pairs" gives the pair number behind each slot, counted from 1, with 0 for none; "d"
    // is the number of decimals. An empty caption marks a spare slot, which is disabled with 0
    // decimals.
    const auto calls = [](const std::vector<std::string>& captions, const std::vector<int>& pairs, int d) {
        std::vector<std::string> expected = {"ExtraSlots on"};
        for (std::size_t slot = 0; slot < 6; ++slot) {
            const std::string n = std::to_string(slot);
            const bool spare = captions[slot].empty();
            expected.push_back("SetupSlot " + n + (spare ? " disabled" : " enabled") + " '" + captions[slot] + "' " +
                               std::to_string(spare ? 0 : d));
            // Pair n is filled with 10n and -n, so the numbers reveal the pair. Slot 1 of the
            // GW71Xt holds pair 4 and expects "Upper 1 40" and "Lower 1 -4".
            expected.push_back("Upper " + n + " " + std::to_string(pairs[slot] ? 10 * pairs[slot] : 0));
            expected.push_back("Lower " + n + " " + std::to_string(pairs[slot] ? -pairs[slot] : 0));
        }
        return expected;
    };
    const std::vector<std::string> gw71Captions = {" Temperature 1", " Differential", " Temperature 2",
                                                   " Average",       " Temperature 3", ""};
    const std::vector<std::string> gw82Captions = {" Temperature 1", " Temperature 2", " Temperature 3",
                                                   " Temperature 4", " Differential",  " Average"};
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo;
        std::vector<std::string> calls;
    };
    Case cases[] = {
        {std::make_unique<TVwrGW71Xt>(), 0, calls(gw71Captions, {1, 4, 2, 5, 3, 0}, 1)},
        // The dialog tests "tipo" 0: 2 is Celsius on the panel but whole degrees here.
        {std::make_unique<TVwrGW71Xt>(), 2, calls(gw71Captions, {1, 4, 2, 5, 3, 0}, 0)},
        {std::make_unique<TVwrGW82>(), 0, calls(gw82Captions, {1, 2, 3, 4, 5, 6}, 1)},
        {std::make_unique<TVwrGW82>(), 1, calls(gw82Captions, {1, 2, 3, 4, 5, 6}, 0)},
    };
    for (const Case& c : cases) {
        const auto instrument = test::MakeInstrument(0, c.tipo);
        // These limits must keep the pattern 10n and -n that the expected calls are computed from.
        test::SetPairs(*instrument, {{10, -1}, {20, -2}, {30, -3}, {40, -4}, {50, -5}, {60, -6}});
        const std::vector<std::string> calls = test::SlotCalls(*c.viewer, *instrument, false);
        EXPECT_EQ(calls, c.calls) << c.viewer->ClassName() << " tipo " << c.tipo;
        // Opened read-only, no slot may be editable; the limits are not compared again.
        const std::vector<std::string> readOnlyCalls = test::SlotCalls(*c.viewer, *instrument, true);
        for (const std::string& call : readOnlyCalls)
            EXPECT_EQ(call.find(" enabled"), std::string::npos) << call;
    }
}

// Loading and saving must use the same slot-to-pair mapping. If they differed, pressing OK without
// a change would move limits from one sensor to another.
TEST_F(GWTest, OkSendsEachSlotBackIntoThePairItWasLoadedFrom)
{
    test::FakeDialogs dialogs;
    TMessageScript boxes;
    const std::vector<std::pair<int, int>> loaded = {{10, -1}, {20, -2}, {30, -3}, {40, -4}, {50, -5}, {60, -6}};

    // GW71Xt: only the "Differential" row (slot 1) changed: a new pair 4; the
    // spare slot gives pair 6 its zeros.
    test::LocalInstrument gw71(2);
    test::SetPairs(*gw71.instrument, loaded);
    // Plays the user while the dialog is open: edits one slot, then presses OK. Accept comes last,
    // so the new limits are in the slot when the dialog closes.
    dialogs.OnShow = [](test::FakeDialog& dialog) {
        dialog.Slots[1].Upper = 45;
        dialog.Slots[1].Lower = -45;
        dialog.Accept();
    };
    TVwrGW71Xt().EditVirtualAlarms(gw71.instrument);
    // Slot 1 goes back to pair 4, not to pair 2. The edited limits are in the instrument even
    // though its server is not connected.
    EXPECT_EQ(test::Pairs(*gw71.instrument),
              (std::vector<std::pair<int, int>> {{10, -1}, {20, -2}, {30, -3}, {45, -45}, {50, -5}, {0, 0}}));

    // GW82: OK without a change gives every pair back unchanged.
    test::LocalInstrument gw82(0);
    test::SetPairs(*gw82.instrument, loaded);
    dialogs.OnShow = [](test::FakeDialog& dialog) { dialog.Accept(); };
    TVwrGW82().EditVirtualAlarms(gw82.instrument);
    EXPECT_EQ(test::Pairs(*gw82.instrument), loaded);

    // Neither server is connected: each save says so.
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text, "Connection with the Tavrol was lost");

    // A GW71Xt instrument not responding gets only the warning.
    test::LocalInstrument failing(0);
    failing.instrument->Status = 3;
    TVwrGW71Xt().EditVirtualAlarms(failing.instrument);
    // The count is still 2, from the two dialogs above: the status is tested before a dialog is
    // made.
    EXPECT_EQ(dialogs.made, 2);
    EXPECT_EQ(boxes.Boxes.back().Text, "Instrument is in maintenance or has a problem");
}

// The decimals follow bit 0 of "tipo" as on the panel, so 2 gives one decimal here although the
// alarm dialog gives none for it.
TEST_F(GWTest, GprsVariablesAndFrameLengths)
{
    using Variable = test::GprsVariable;
    // The columns are name, data type, position, decimals and mask. Readings run backwards through
    // the frame in steps of two, from 12 for sensor 1 to 4 for the average, and the three sensor
    // alarms are bits of byte 3.
    const auto gw71 = [](int d) {
        return std::vector<Variable> {{"Sensor1", 3, 12, d, 0},
                                      {"Sensor2", 3, 10, d, 0},
                                      {"Sensor3", 3, 8, d, 0},
                                      {"Diferencial", 3, 6, d, 0},
                                      {"M\xE9" "dia", 3, 4, d, 0},
                                      {"Alarme - Sensor 1 desconectado", 0, 3, 0, 1},
                                      {"Alarme - Sensor 2 desconectado", 0, 3, 0, 2},
                                      {"Alarme - Sensor 3 desconectado", 0, 3, 0, 4}};
    };
    // Here the readings run forwards, from 10 to 20, and each sensor alarm has a byte of its own,
    // 5 to 8, with the same mask 2.
    const auto gw82 = [](int d) {
        return std::vector<Variable> {{"Sensor1", 3, 10, d, 0},
                                      {"Sensor2", 3, 12, d, 0},
                                      {"Sensor3", 3, 14, d, 0},
                                      {"Sensor4", 3, 16, d, 0},
                                      {"Diferencial", 3, 18, d, 0},
                                      {"M\xE9" "dia", 3, 20, d, 0},
                                      {"Alarme - Sensor 1 desconectado", 0, 5, 0, 2},
                                      {"Alarme - Sensor 2 desconectado", 0, 6, 0, 2},
                                      {"Alarme - Sensor 3 desconectado", 0, 7, 0, 2},
                                      {"Alarme - Sensor 4 desconectado", 0, 8, 0, 2}};
    };
    const TVwrGW71Xt gw71Viewer;
    const TVwrGW82 gw82Viewer;
    // The viewer is held by reference, so the two viewers above must outlive the cases.
    struct Case {
        const TVwrBaseInstrument& viewer;
        int tipo;
        std::vector<Variable> variables;
        int frameLength;
    } cases[] = {
        {gw71Viewer, 0, gw71(1), 34}, {gw71Viewer, 1, gw71(0), 34}, {gw71Viewer, 2, gw71(1), 34},
        {gw82Viewer, 0, gw82(1), 54}, {gw82Viewer, 1, gw82(0), 54}, {gw82Viewer, 2, gw82(1), 54},
        {gw82Viewer, 3, gw82(0), 54},
    };
    for (const Case& c : cases) {
        const auto instrument = test::MakeInstrument(0, c.tipo);
        const auto got = test::GprsVariables(c.viewer, *instrument);
        EXPECT_TRUE(got == c.variables) << c.viewer.ClassName() << " tipo " << c.tipo;
        EXPECT_EQ(c.viewer.GetGprsFrameLength(instrument.get()), c.frameLength);
        // No variable may start beyond the end of its frame; the furthest ones start at 12 of 34
        // and at 20 of 54.
        for (const Variable& v : got)
            EXPECT_LT(v.position, c.frameLength) << v.name;
    }
}

namespace {

class GWFrameTest : public test::StoredInstrumentsTest {
protected:
    // The server must be open before a test adds instruments to it.
    void SetUp() override { OpenServer(); }
};

} // namespace

TEST_F(GWFrameTest, TipoIsByteTwoOfAGW71XtFrameAndByteFourOfAGW82Frame)
{
    TInstrumento* gw71 = Add(26, 1);
    TInstrumento* gw82 = Add(81, 2);
    // Bytes 2, 3 and 4 all differ, so a type taken from the wrong byte would show. Both viewers
    // accept this frame although its byte 1 can match just one of the two models, so that byte is
    // not compared here.
    const std::uint8_t frame[6] = {1, 26, 0x81, 0x22, 0xF3, 0};
    EXPECT_TRUE(TVwrGW71Xt().ApplyGprsFrame(gw71, frame, 6));
    EXPECT_TRUE(TVwrGW82().ApplyGprsFrame(gw82, frame, 6));
    // The whole byte is kept as a positive number: 0x81 is stored as 129, neither masked to its
    // lowest bit nor turned negative. The 6 is the second type field, a value found in no byte of
    // the frame.
    EXPECT_EQ(Stored(1), (std::pair {0x81, 6}));
    EXPECT_EQ(Stored(2), (std::pair {0xF3, 6}));
    // Too short for the type byte: nothing changes.
    EXPECT_FALSE(TVwrGW82().ApplyGprsFrame(gw82, frame, 4));
    EXPECT_FALSE(TVwrGW71Xt().ApplyGprsFrame(gw71, frame, 2));
    EXPECT_EQ(gw82->Tipo, 0xF3);
    EXPECT_EQ(Stored(1), (std::pair {0x81, 6}));
}
