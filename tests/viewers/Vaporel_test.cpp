// The Vaporel humidity viewers: their panels (Vaporel4's and Vaporel4V3's two
// lines of compact lamps), the readings with the controllers' error bits and
// output words, hints, virtual-alarm slots, GPRS variables and frame rules.
#include "components/qvOutputShape.h"
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "platform/bsSkinPanel.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrVaporel2.h"
#include "viewers/VwrVaporel4.h"
#include "viewers/VwrVaporel4V3.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using test::Fields;

namespace {

using VaporelTest = test::ViewerTest;
using test::States;

using test::Celsius;
using test::Fahrenheit;

// The outputs panel every lamp of the panel stands in.
const QWidget* Outputs(const TqvPanelDisplay& panel, const std::vector<std::string>& lamps)
{
    // The first lamp found sets the reference parent and each later lamp must share it. A missing
    // lamp, a stray parent or an empty list all give nullptr, so callers need just one null check
    // before they use the panel.
    const QWidget* outputs = nullptr;
    for (const std::string& name : lamps) {
        const auto* lamp = test::Find<TqvCustomOutput>(panel, name);
        if (!lamp)
            return nullptr;
        if (!outputs)
            outputs = lamp->parentWidget();
        if (lamp->parentWidget() != outputs)
            return nullptr;
    }
    // qobject_cast gives null for a null pointer, so with no lamps the test short-circuits before
    // outputs is dereferenced.
    if (!qobject_cast<const TbsSkinPanel*>(outputs) || outputs->parentWidget() != &panel)
        return nullptr;
    return outputs;
}

// Returns void because the ASSERT macros leave the enclosing function with a plain return. A
// failed ASSERT ends only this helper and the calling test carries on. The expected captions are
// the English ones, so call it before switching the language.
void CheckDisplays(const TqvPanelDisplay& panel, const std::string& unit)
{
    EXPECT_EQ(panel.height(), 40);
    const auto* temperature = test::Find<TqvLabeledDisplay>(panel, "Temperatura");
    const auto* humidity = test::Find<TqvLabeledDisplay>(panel, "Umidade");
    ASSERT_NE(temperature, nullptr);
    ASSERT_NE(humidity, nullptr);
    // Positions are chained rather than fixed: the temperature display starts 20 after the panel's
    // caption area, and the humidity display 20 after the temperature's right edge. A change in a
    // display's width therefore moves the next one without breaking the check.
    EXPECT_EQ(temperature->x(), panel.CaptionMargin() + panel.CaptionWidth() + 20);
    EXPECT_EQ(humidity->x(), temperature->x() + temperature->width() + 20);
    EXPECT_EQ(test::Caption(panel, "Temperatura"), "Temperature");
    EXPECT_EQ(test::Unit(panel, "Temperatura"), unit);
    EXPECT_EQ(test::Caption(panel, "Umidade"), "Humidity");
    EXPECT_EQ(test::Unit(panel, "Umidade"), "%RH");
}

// The order matters here: the panel test walks this list and expects each lamp to stand further
// right than the one before.
const std::vector<std::string> Vaporel2Lamps = {"VMIN", "GV1", "GV2", "GV3", "NEB", "AQU"};
// A name's index gives its expected place on the panel: the first eight form the upper line, the
// other seven the lower. The index is not always the output bit: Heat is index 12 and bit 12, but
// Alrm1 is index 13 and bit 14.
const std::vector<std::string> Vaporel4Lamps = {"Vent1", "Vent2", "Vent3", "Vent4", "Vent5",
                                                "Vent6", "Vent7", "Vent8", "VMin",  "Neb1",
                                                "Neb2",  "Cool",  "Heat",  "Alrm1", "Alrm2"};
const std::vector<std::string> Vaporel4V3Lamps = {"Neb1", "Neb2", "Cool", "Heat", "Alrm1", "Alrm2", "Bat"};

} // namespace

TEST_F(VaporelTest, Vaporel2ShowsSixLampsInAWiderOutputsPanel)
{
    // The panel is built with tipo 1 and still has to show Celsius, since this model's unit does
    // not depend on tipo. The two later models turn to Fahrenheit for the same value.
    const TVwrVaporel2 viewer;
    const auto panel = test::Built(viewer, {{"tipo", "1"}});
    CheckDisplays(*panel, Celsius);
    const QWidget* outputs = Outputs(*panel, Vaporel2Lamps);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->width(), 240);
    // Starting below zero lets the first lamp stand at x 0 and still pass the strictly-greater
    // check.
    int left = -1;
    for (const std::string& name : Vaporel2Lamps) {
        const auto* lamp = test::Find<TqvOutputDisplay>(*panel, name);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->Caption(), name);
        EXPECT_EQ(lamp->width(), 40);
        EXPECT_GT(lamp->x(), left);
        left = lamp->x();
    }
}

TEST_F(VaporelTest, Vaporel4PlacesFifteenCompactLampsInTwoLines)
{
    const TVwrVaporel4 viewer;
    CheckDisplays(*test::Built(viewer, {{"tipo", "0"}}), Celsius);
    const auto panel = test::Built(viewer, {{"tipo", "1"}});
    CheckDisplays(*panel, Fahrenheit);
    const QWidget* outputs = Outputs(*panel, Vaporel4Lamps);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->width(), 325);
    for (std::size_t i = 0; i < Vaporel4Lamps.size(); ++i) {
        SCOPED_TRACE(Vaporel4Lamps[i]);
        const auto* lamp = test::Find<TqvOutputShape>(*panel, Vaporel4Lamps[i]);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->Caption(), Vaporel4Lamps[i]);
        // The second line starts at 40, under "Vent2".
        const int column = i < 8 ? static_cast<int>(i) : static_cast<int>(i) - 7;
        // Lamps are 35 wide on a pitch of 37, and 14 high on lines at 3 and 19, so a gap of 2
        // separates neighbours both ways. Alrm2, index 14, falls in column 7 at x 3 + 7 * 37 = 262
        // and ends at 297, inside the outputs width of 325.
        EXPECT_EQ(lamp->geometry(), QRect(3 + column * 37, i < 8 ? 3 : 19, 35, 14));
        // isVisibleTo asks whether the lamp would show once the panel is shown. Plain isVisible
        // would need the panel itself to be on screen.
        EXPECT_TRUE(lamp->isVisibleTo(panel.get()));
    }
}

TEST_F(VaporelTest, Vaporel4V3AddsThePressureAndRightJustifiedLamps)
{
    const TVwrVaporel4V3 viewer;
    const auto panel = test::Built(viewer, {{"tipo", "1"}});
    CheckDisplays(*panel, Fahrenheit);
    const auto* humidity = test::Find<TqvLabeledDisplay>(*panel, "Umidade");
    const auto* pressure = test::Find<TqvLabeledDisplay>(*panel, "Pressao");
    ASSERT_NE(pressure, nullptr);
    // The gap before the pressure display is 30, not the 20 used between temperature and humidity.
    EXPECT_EQ(pressure->x(), humidity->x() + humidity->width() + 30);
    EXPECT_EQ(pressure->y(), humidity->y());
    EXPECT_EQ(test::Caption(*panel, "Pressao"), "Pressure");
    EXPECT_EQ(test::Unit(*panel, "Pressao"), "Pa");
    const QWidget* outputs = Outputs(*panel, Vaporel4V3Lamps);
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->width(), 220);
    for (std::size_t i = 0; i < Vaporel4V3Lamps.size(); ++i) {
        SCOPED_TRACE(Vaporel4V3Lamps[i]);
        const auto* lamp = test::Find<TqvOutputShape>(*panel, Vaporel4V3Lamps[i]);
        ASSERT_NE(lamp, nullptr);
        // The caption carries a trailing space that the lamp's object name does not have, so
        // lookups by name must leave it out.
        EXPECT_EQ(lamp->Caption(), Vaporel4V3Lamps[i] + " ");
        // Here the second line starts again at column 0, unlike Vaporel4's. Alrm1, index 4, lands
        // at x 3, y 20, and Bat, index 6, at x 3 + 2 * 42 = 87.
        const int column = i < 4 ? static_cast<int>(i) : static_cast<int>(i) - 4;
        EXPECT_EQ(lamp->geometry(), QRect(3 + column * 42, i < 4 ? 3 : 20, 40, 14));
        EXPECT_EQ(lamp->LedMargin().Left(), 30);
        EXPECT_EQ(lamp->Alignment(), TAlignment::taRightJustify);
    }
    // Each language gets a viewer created after the switch, so the checks do not rely on an
    // existing viewer following the change. Accented letters are single bytes, such as F3 in the
    // Spanish caption. Language 4 has to give the English caption for humidity.
    UseLanguage(3);
    const TVwrVaporel4V3 spanish;
    EXPECT_EQ(test::Caption(*test::Built(spanish, {}), "Pressao"), "Presi\xF3n");
    UseLanguage(1);
    const TVwrVaporel4V3 portuguese;
    const auto pt = test::Built(portuguese, {});
    EXPECT_EQ(test::Caption(*pt, "Pressao"), "Press\xE3o");
    EXPECT_EQ(test::Unit(*pt, "Umidade"), "%UR");
    UseLanguage(4);
    const TVwrVaporel2 french;
    EXPECT_EQ(test::Caption(*test::Built(french, {}), "Umidade"), "Humidity");
}

TEST_F(VaporelTest, Vaporel2ShowsEachOutputFieldAndItsSensorErrors)
{
    const TVwrVaporel2 viewer;
    // All the rows go through this one panel, so a field that a row leaves out must reset its
    // display or lamp instead of keeping the previous reply's state.
    auto panel = test::Built(viewer, {});
    // Readings arrive in tenths: 253 shows as 25.3 and -75 as -7.5. NEB lights at 3 as well as
    // other lamps at 1, and an error field of 1 or 2 replaces just its own reading with Err. The
    // empty row shows that missing fields count as zero.
    const struct {
        Fields row;
        States states;
    } cases[] = {
        {{{"Temperatura", "253"}, {"Umidade", "651"}, {"VMIN", "1"}, {"NEB", "3"}},
         {{"Temperatura", "25.3"}, {"Umidade", "65.1"}, {"VMIN", "on"}, {"GV1", "off"}, {"NEB", "on"},
          {"AQU", "off"}}},
        {{{"Temperatura", "253"}, {"ESensor", "1"}, {"Umidade", "651"}, {"GV1", "1"}, {"GV2", "1"}, {"GV3", "1"},
          {"AQU", "1"}},
         {{"Temperatura", "Err"}, {"Umidade", "65.1"}, {"VMIN", "off"}, {"GV1", "on"}, {"GV2", "on"}, {"GV3", "on"},
          {"AQU", "on"}}},
        // Always tenths of °C: "tipo" does not change the display.
        {{{"tipo", "1"}, {"Temperatura", "-75"}, {"EUmidade", "2"}}, {{"Temperatura", "-7.5"}, {"Umidade", "Err"}}},
        {{}, {{"Temperatura", "0.0"}, {"Umidade", "0.0"}, {"VMIN", "off"}}},
    };
    for (const auto& c : cases)
        test::ExpectStates(viewer, *panel, c.row, c.states);
}

TEST_F(VaporelTest, Vaporel4LightsItsLampsFromTheBitsOfSaidas)
{
    const TVwrVaporel4 viewer;
    auto panel = test::Built(viewer, {});
    // Checks the whole lamp list after each update, so a lamp that lights wrongly is caught as
    // well as one that stays dark. Names not passed in are expected to be off.
    const auto lit = [&](const Fields& row, const std::vector<std::string>& on) {
        test::Update(viewer, *panel, row);
        for (const std::string& name : Vaporel4Lamps) {
            const bool expected = std::find(on.begin(), on.end(), name) != on.end();
            EXPECT_EQ(test::State(*panel, name), expected ? "on" : "off") << name << " of " << test::Describe(row);
        }
    };
    // Shifts bind tighter than the bitwise or, so this sets bits 0, 8 and 14, the value 16641.
    lit({{"Saidas", std::to_string(1 | 1 << 8 | 1 << 14)}}, {"Vent1", "VMin", "Alrm1"});
    // Bit 13 belongs to no lamp on this panel. That is why the full word below, with sixteen bits
    // set, lights only fifteen lamps.
    lit({{"Saidas", std::to_string(1 << 13)}}, {});
    lit({{"Saidas", "65535"}}, {"Vent1", "Vent2", "Vent3", "Vent4", "Vent5", "Vent6", "Vent7", "Vent8", "VMin",
                                "Neb1", "Neb2", "Cool", "Heat", "Alrm1", "Alrm2"});
    // Only the low 16 bits are outputs.
    lit({{"Saidas", std::to_string(1 << 16 | 1 << 12)}}, {"Heat"});
    // A reply without Saidas has to clear Heat, left lit by the update before it.
    lit({}, {});
    // In Erros, 4 marks the temperature and 8 the humidity, while 32 affects neither. With tipo 1
    // the temperature loses its decimal by rounding, so 715 tenths shows as 72, but the humidity
    // keeps its tenth and -5 shows as -0.5.
    const struct {
        Fields row;
        States states;
    } cases[] = {
        {{{"TempAvg", "215"}, {"Umidade", "702"}, {"Erros", "4"}}, {{"Temperatura", "Err"}, {"Umidade", "70.2"}}},
        {{{"TempAvg", "215"}, {"Umidade", "702"}, {"Erros", "8"}}, {{"Temperatura", "21.5"}, {"Umidade", "Err"}}},
        {{{"TempAvg", "215"}, {"Umidade", "702"}, {"Erros", "32"}}, {{"Temperatura", "21.5"}, {"Umidade", "70.2"}}},
        {{{"tipo", "1"}, {"TempAvg", "715"}, {"Umidade", "-5"}}, {{"Temperatura", "72"}, {"Umidade", "-0.5"}}},
    };
    for (const auto& c : cases)
        test::ExpectStates(viewer, *panel, c.row, c.states);
    // The output word is read before anything is written.
    EXPECT_THROW(test::Update(viewer, *panel, {{"TempAvg", "100"}, {"Saidas", "x"}}), EConvertError);
    // The 72 is left from the last row of the table above, so this check depends on that row
    // staying last. Had the failed update written its temperature first, the display would have
    // changed.
    EXPECT_EQ(test::State(*panel, "Temperatura"), "72");
}

TEST_F(VaporelTest, Vaporel4V3ShowsThePressureInPascalsAndItsOwnBits)
{
    const TVwrVaporel4V3 viewer;
    auto panel = test::Built(viewer, {{"tipo", "0"}});
    // The baseline reply for every row below. Each row's changes are laid over it, so a row names
    // only what differs.
    const Fields values = {{"TempAvg", "215"}, {"Umidade", "702"}, {"PressDif", "125"}};
    // The error bits differ from Vaporel4's: 32 marks the temperature, 16 the pressure and 8 the
    // humidity, while 4 has no effect here. PressDif is shown as it comes, without a decimal, so
    // 125 reads 125 and -3 reads -3.
    const struct {
        Fields changes;
        States states;
    } cases[] = {
        {{}, {{"Temperatura", "21.5"}, {"Umidade", "70.2"}, {"Pressao", "125"}}},
        {{{"Erros", "32"}}, {{"Temperatura", "Err"}, {"Umidade", "70.2"}, {"Pressao", "125"}}},
        {{{"Erros", "16"}}, {{"Temperatura", "21.5"}, {"Umidade", "70.2"}, {"Pressao", "Err"}}},
        {{{"Erros", "8"}, {"PressDif", "-3"}}, {{"Temperatura", "21.5"}, {"Umidade", "Err"}, {"Pressao", "-3"}}},
        {{{"Erros", "4"}}, {{"Temperatura", "21.5"}, {"Umidade", "70.2"}, {"Pressao", "125"}}},
        // The unit stays as built; the decimals follow the reply.
        {{{"tipo", "1"}, {"TempAvg", "771"}}, {{"Temperatura", "77"}}},
    };
    for (const auto& c : cases)
        test::ExpectStates(viewer, *panel, test::With(values, c.changes), c.states);
    // Runs after the row with tipo 1, which showed 771 as 77 on a panel built for tipo 0. An
    // update changes the decimals but not the unit label.
    EXPECT_EQ(test::Unit(*panel, "Temperatura"), Celsius);
    const auto lit = [&](std::int64_t leds, const std::vector<std::string>& on) {
        test::Update(viewer, *panel, {{"Leds", std::to_string(leds)}});
        for (const std::string& name : Vaporel4V3Lamps) {
            const bool expected = std::find(on.begin(), on.end(), name) != on.end();
            EXPECT_EQ(test::State(*panel, name), expected ? "on" : "off") << name << " of Leds " << leds;
        }
    };
    // Bits 20 to 22 are the two alarms and the battery lamp. Together with the next two lines this
    // lights all seven lamps, each from one bit among 11 to 14 and 20 to 22.
    lit(1 << 20 | 1 << 21 | 1 << 22, {"Alrm1", "Alrm2", "Bat"});
    lit(1 << 13, {"Cool"});
    lit(1 << 11 | 1 << 12 | 1 << 14, {"Neb1", "Neb2", "Heat"});
    // Sets bits 0 to 10, 15, 16 to 19 and 23, which have no lamp on the panel. The lamps lit by
    // the previous call must also go out.
    lit(0x7FF | 1 << 15 | 0xF << 16 | 1 << 23, {});
}

TEST_F(VaporelTest, HintsShowThePairsOfTheirSlots)
{
    // Each pair has its own values, so a hint that reads the wrong slot shows the wrong numbers.
    // The temperature uses slot 1 in all three models. Humidity uses slot 2 in Vaporel2 and
    // Vaporel4 but slot 4 in Vaporel4V3, whose pressure uses slot 5.
    const Fields pairs = {{"alarme1H", "300"}, {"alarme1L", "-15"}, {"alarme2H", "800"}, {"alarme2L", "200"},
                          {"alarme4H", "900"}, {"alarme4L", "100"}, {"alarme5H", "1250"}, {"alarme5L", "50"}};
    const std::string va = "Virtual Alarms\nUpper Limit: ";
    // Limits are stored in tenths, so 300 gives 30.0 and -15 gives -1.5. With tipo 1 the
    // temperature limits are rounded to whole degrees, -15 giving -2, and this holds for Vaporel2
    // too, although its display ignores tipo. Pressure limits are also tenths, 1250 giving 125,
    // whereas the PressDif reading is already whole.
    const test::HintCase cases[] = {
        {std::make_unique<TVwrVaporel2>(), pairs, "Temperatura", va + "30.0\nLower Limit: -1.5"},
        {std::make_unique<TVwrVaporel2>(), test::With(pairs, {{"tipo", "1"}}), "Temperatura",
         va + "30\nLower Limit: -2"},
        {std::make_unique<TVwrVaporel2>(), pairs, "Umidade", va + "80.0\nLower Limit: 20.0"},
        {std::make_unique<TVwrVaporel4>(), test::With(pairs, {{"tipo", "1"}}), "Temperatura",
         va + "30\nLower Limit: -2"},
        {std::make_unique<TVwrVaporel4>(), pairs, "Umidade", va + "80.0\nLower Limit: 20.0"},
        {std::make_unique<TVwrVaporel4V3>(), pairs, "Temperatura", va + "30.0\nLower Limit: -1.5"},
        {std::make_unique<TVwrVaporel4V3>(), pairs, "Umidade", va + "90.0\nLower Limit: 10.0"},
        {std::make_unique<TVwrVaporel4V3>(), pairs, "Pressao", va + "125\nLower Limit: 5"},
    };
    test::CheckHintCases(cases);
}

TEST_F(VaporelTest, VirtualAlarmSlotsOfEachModel)
{
    // The viewer pointer can only be moved, so the cases stand in a plain array. A vector built
    // from a braced list would have to copy them.
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo;
        std::vector<std::string> calls;
    };
    // Builds the three calls expected for one slot. For example, slot 1 with limits 22 and 2 gives
    // its SetupSlot line, then "Upper 1 22" and "Lower 1 2". Slots count from 0 here, while the
    // alarme fields count from 1.
    const auto slot = [](int n, const std::string& setup, int upper, int lower) {
        const std::string s = std::to_string(n);
        return std::vector<std::string> {"SetupSlot " + s + " " + setup, "Upper " + s + " " + std::to_string(upper),
                                         "Lower " + s + " " + std::to_string(lower)};
    };
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The number ending each setup text follows tipo for Vaporel4's temperatures, 1 for tipo 0 and
    // 0 for tipo 1, but stays 1 for Vaporel2 even with tipo 1. Unused slots are disabled and get
    // zero limits, whatever the instrument holds for them. Vaporel4V3 must ask for the extra slots
    // before it sets up any of its six.
    Case cases[] = {
        {std::make_unique<TVwrVaporel2>(), 1,
         join({slot(0, "enabled ' Ambient Temp ' 1", 11, 1), slot(1, "enabled ' Humidity ' 1", 22, 2),
               slot(2, "disabled '' 1", 0, 0), slot(3, "disabled '' 1", 0, 0)})},
        {std::make_unique<TVwrVaporel4>(), 0,
         join({slot(0, "disabled ' Ambient Temp (Setup) ' 1", 11, 1), slot(1, "enabled ' Humidity ' 1", 22, 2),
               slot(2, "enabled ' Sensor 1 ' 1", 33, 3), slot(3, "enabled ' Sensor 2 ' 1", 44, 4)})},
        {std::make_unique<TVwrVaporel4>(), 1,
         join({slot(0, "disabled ' Ambient Temp (Setup) ' 0", 11, 1), slot(1, "enabled ' Humidity ' 1", 22, 2),
               slot(2, "enabled ' Sensor 1 ' 0", 33, 3), slot(3, "enabled ' Sensor 2 ' 0", 44, 4)})},
        {std::make_unique<TVwrVaporel4V3>(), 0,
         join({{"ExtraSlots on"}, slot(0, "disabled ' Ambient Temp (Setup) ' 1", 11, 1),
               slot(1, "enabled ' Sensor 2 ' 1", 22, 2), slot(2, "enabled ' Sensor 3 ' 1", 33, 3),
               slot(3, "enabled ' Humidity ' 1", 44, 4), slot(4, "disabled ' Pressure (Setup) ' 0", 55, 5),
               slot(5, "disabled '' 0", 0, 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " tipo " + std::to_string(c.tipo));
        TInstrumento instrument;
        instrument.Tipo = c.tipo;
        // Distinct values in all six pairs reveal a swapped slot or swapped limits. The sixth
        // pair, 66 and 6, must not appear in any expected call.
        test::SetPairs(instrument, {{11, 1}, {22, 2}, {33, 3}, {44, 4}, {55, 5}, {66, 6}});
        const std::vector<std::string> calls = test::SlotCalls(*c.viewer, instrument, false);
        EXPECT_EQ(calls, c.calls);
        const std::vector<std::string> readOnlyCalls = test::SlotCalls(*c.viewer, instrument, true);
        // In read-only mode no slot may be set up as enabled, including those that are enabled in
        // the editable run above.
        for (const std::string& call : readOnlyCalls)
            EXPECT_EQ(call.find(" enabled "), std::string::npos) << call;
    }
}

TEST_F(VaporelTest, TheSetPointSlotsComeBackAsTheyWereLoaded)
{
    const TVwrVaporel4V3 viewer;
    test::LocalInstrument local(1);
    local.instrument->Tipo = 0;
    // Pairs are upper limit first, then lower. Slots 0 and 4 are the disabled set points and slot
    // 1 is left alone, so their values must survive the edit unchanged.
    test::SetPairs(*local.instrument, {{300, 100}, {400, 0}, {0, 0}, {800, 200}, {1250, 50}, {0, 0}});
    test::FakeDialogs dialogs;
    TMessageScript boxes;
    // Stands in for the user: it changes only slots 2 and 3 and then accepts. It has to be
    // installed before the editor opens, because the dialog calls it when shown.
    dialogs.OnShow = [](test::FakeDialog& dialog) {
        dialog.Slots[2] = {.Lower = -10, .Upper = 350};
        dialog.Slots[3] = {.Lower = 250, .Upper = 750};
        dialog.Accept();
    };
    viewer.EditVirtualAlarms(local.instrument);
    EXPECT_EQ(dialogs.calls[0], "ExtraSlots on");
    EXPECT_EQ(test::Pairs(*local.instrument),
              (std::vector<std::pair<int, int>> {{300, 100}, {400, 0}, {350, -10}, {750, 250}, {1250, 50}, {0, 0}}));
    // The accepted edit leads to exactly one message, about the lost connection, and the
    // instrument still holds the new limits checked above.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");
}

TEST_F(VaporelTest, GprsVariablesInTheEditorsOrder)
{
    using V = test::GprsVariable;
    // The literal is split because a hex escape takes in every hex digit that follows, and the d
    // of the next part would become part of it. The same holds for the split in the average
    // temperature's name.
    const std::string out = "Sa\xED" "da ";
    const std::vector<V> vaporel2 = {{"Temperatura", 3, 12, 1, 0},  {"Umidade", 3, 14, 1, 0},
                                     {out + "VMIN", 0, 3, 0, 1},    {out + "GV1", 0, 4, 0, 1},
                                     {out + "GV2", 0, 5, 0, 1},     {out + "GV3", 0, 6, 0, 1},
                                     {out + "NEB", 0, 7, 0, 1},     {out + "AQU", 0, 8, 0, 1},
                                     {out + "CORT", 0, 9, 0, 1},    {out + "ABRE", 0, 10, 0, 1},
                                     {out + "ALRM", 0, 11, 0, 1}};
    // The argument d is the fourth number of the temperature entries, 1 for tipo 0 and 0 for tipo
    // 1. Humidity stays at 1 in both cases.
    const auto vaporel4 = [&](int d) {
        std::vector<V> v = {{"Umidade", 3, 13, 1, 0},
                            {"Temperatura M\xE9" "dia", 3, 15, d, 0},
                            {"Temperatura 1", 3, 17, d, 0},
                            {"Temperatura 2", 3, 19, d, 0}};
        // The eight Vent outputs share position 9, one bit each: Vent1 has mask 1 and Vent8 mask
        // 128.
        for (int n = 1; n <= 8; ++n)
            v.push_back({out + "Vent" + std::to_string(n), 0, 9, 0, 1 << (n - 1)});
        // The mask starts again at 1 for position 10 and doubles with each name, so Bateria, the
        // sixth, has 32. The battery is listed here although the panel has no lamp for it.
        int mask = 1;
        for (const char* name : {"VMin", "Neb1", "Neb2", "Cool", "Heat", "Bateria", "Alrm1", "Alrm2"}) {
            v.push_back({out + name, 0, 10, 0, mask});
            mask <<= 1;
        }
        return v;
    };
    const auto vaporel4V3 = [&](int d) {
        std::vector<V> v = {{"Umidade", 3, 22, 1, 0},
                            {"Press\xE3o", 3, 20, 1, 0},
                            {"Temperatura M\xE9" "dia", 2, 18, d, 0},
                            {"Temperatura 1", 2, 28, d, 0},
                            {"Temperatura 2", 2, 26, d, 0},
                            {"Temperatura 3", 2, 24, d, 0}};
        const char* outputs[] = {"VMin1",       "VMin2",         "VMin3",          "VMin4",
                                 "Exaustor 5",  "Exaustor 6",    "Exaustor 7",     "Exaustor 8",
                                 "Exaustor 9",  "Exaustor 10",   "Neb1",           "Neb2",
                                 "Cool",        "Heat 1",        "Heat 2",         "Heat 3",
                                 "Sobe Cortina", "Desce Cortina", "Desarme Cortina", "Alrm1",
                                 "Alrm2",       "Bateria"};
        // Eight outputs fill each position from 12 on. Index 9 gives position 13 with mask 2, and
        // Bateria, index 21, gives position 14 with mask 32. This order is not that of the Leds
        // word: Cool is index 12 here but bit 13 there.
        for (int i = 0; i < 22; ++i)
            v.push_back({out + outputs[i], 0, 12 + i / 8, 0, 1 << (i % 8)});
        return v;
    };
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo;
        std::vector<V> variables;
        int frameLength;
    };
    // Tipo 2 is expected to give the same variables as d = 1, so for Vaporel4V3 it is tipo 1 that
    // drops the temperature decimal. The frame length does not change with tipo.
    Case cases[] = {
        {std::make_unique<TVwrVaporel2>(), 1, vaporel2, 80},
        {std::make_unique<TVwrVaporel4>(), 0, vaporel4(1), 58},
        {std::make_unique<TVwrVaporel4>(), 1, vaporel4(0), 58},
        {std::make_unique<TVwrVaporel4V3>(), 2, vaporel4V3(1), 80},
        {std::make_unique<TVwrVaporel4V3>(), 1, vaporel4V3(0), 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " tipo " + std::to_string(c.tipo));
        const auto instrument = test::MakeInstrument(0, c.tipo);
        // Comparing whole vectors checks the order of the variables as well as their contents.
        EXPECT_EQ(test::GprsVariables(*c.viewer, *instrument), c.variables);
        EXPECT_EQ(c.viewer->GetGprsFrameLength(instrument.get()), c.frameLength);
        TqvAlarmVariaveisGprsList list;
        // These models have no GPRS alarm variables. The two calls also pin that a null instrument
        // and a null list are both tolerated, with nothing added.
        c.viewer->GetGprsAlarmVariables(&list, nullptr);
        c.viewer->GetGprsAlarmVariables(nullptr, instrument.get());
        EXPECT_EQ(list.Count(), 0);
    }
}

namespace {

// Sets up stored instruments, so the tests can compare the object in memory with what was saved
// for it.
class VaporelFrameTest : public test::StoredInstrumentsTest {
protected:
    void SetUp() override
    {
        OpenServer();
        // One instrument for each model, found again through its model number: 23 for Vaporel2, 34
        // for Vaporel4 and 55 for Vaporel4V3.
        for (int model : {23, 34, 55})
            Add(model, model);
    }
};

} // namespace

TEST_F(VaporelFrameTest, Vaporel4FramesCarryTipoInByteFour)
{
    // Only byte 4 holds 1. The other bytes are 34 or 7, so taking tipo from a neighbouring
    // position would give a different result.
    const std::uint8_t frame[6] = {34, 34, 7, 7, 1, 7};
    EXPECT_TRUE(TVwrVaporel4().ApplyGprsFrame(Instrument(34), frame, 6));
    EXPECT_EQ(Stored(34), (std::pair {1, 6}));
    // A length of 5 is the shortest that includes byte 4. The frame is accepted although it begins
    // with 34 and the instrument is model 55.
    EXPECT_TRUE(TVwrVaporel4V3().ApplyGprsFrame(Instrument(55), frame, 5));
    EXPECT_EQ(Instrument(55)->Tipo, 1);
    EXPECT_EQ(Stored(55), (std::pair {1, 6}));
    // The value 200 does not fit a signed byte, so it checks that tipo is read as unsigned; a
    // signed reading would give -56.
    const std::uint8_t whole[5] = {55, 55, 0, 0, 200};
    EXPECT_TRUE(TVwrVaporel4V3().ApplyGprsFrame(Instrument(55), whole, 5));
    EXPECT_EQ(Stored(55), (std::pair {200, 6}));
    // Vaporel2 takes nothing and stores nothing; a frame short of byte 4 changes nothing.
    EXPECT_FALSE(TVwrVaporel2().ApplyGprsFrame(Instrument(23), frame, 6));
    EXPECT_EQ(Instrument(23)->Tipo, 5);
    // The array does hold 200 at byte 4, but the length passed stops just before it. Had the
    // length been ignored, the stored tipo would have become 200 instead of staying 1.
    EXPECT_FALSE(TVwrVaporel4().ApplyGprsFrame(Instrument(34), whole, 4));
    EXPECT_EQ(Stored(34), (std::pair {1, 6}));
}
