// The humidity viewers (BLD60max, KV291, KV356max, KV356ultra and its
// V3 and KV358 successors): their panels, the readings with their sensor
// errors and ranges, hints, virtual-alarm slots, GPRS variables and frame rules.
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "platform/bsSkinPanel.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrBLD60max.h"
#include "viewers/VwrKV291.h"
#include "viewers/VwrKV356max.h"
#include "viewers/VwrKV356ultra.h"
#include "viewers/VwrKV356ultraV3.h"
#include "viewers/VwrKV358.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using test::Fields;

namespace {

using HumidityTest = test::ViewerTest;
using test::States;

using test::Celsius;
using test::Fahrenheit;

// What one labelled display should show. The name is the key that finds the widget in the panel,
// while caption and unit are the texts a user reads, so only the latter two depend on language and
// model.
struct DisplayShown {
    std::string name, caption, unit;
};
// What one output lamp should show. The width is compared exactly, so a changed lamp size needs a
// change in the tables below.
struct LampShown {
    std::string name, caption;
    int width;
};

// One row of displays from the panel's first left, each at NextLeft of the one
// before, and the lamps left to right in one outputs panel.
void CheckPanel(const TqvPanelDisplay& panel, const std::vector<DisplayShown>& displays,
                const std::vector<LampShown>& lamps)
{
    EXPECT_EQ(panel.height(), 40);
    // The expected position starts from the panel's own caption metrics plus a gap of 20, so no
    // absolute position of a display is written into the tests.
    int left = panel.CaptionMargin() + panel.CaptionWidth() + 20;
    for (const DisplayShown& d : displays) {
        SCOPED_TRACE(d.name);
        const auto* display = test::Find<TqvLabeledDisplay>(panel, d.name);
        // A missing display ends this helper, since the next lines would go through a null
        // pointer. ASSERT returns only from CheckPanel, so the caller's loop still goes on to its
        // next model.
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->parentWidget(), &panel);
        EXPECT_EQ(display->x(), left);
        EXPECT_EQ(test::Caption(panel, d.name), d.caption);
        EXPECT_EQ(test::Unit(panel, d.name), d.unit);
        EXPECT_TRUE(display->isEnabled());
        // The panel is never put on screen here. isVisibleTo asks whether the display would appear
        // if the panel did, where isVisible would be false for any child of a hidden panel.
        EXPECT_TRUE(display->isVisibleTo(&panel));
        // The next position comes from where this display really is and how wide it is. One
        // misplaced display therefore gives one failure and does not shift the expectation for
        // those after it.
        left = display->x() + display->width() + 20;
    }
    // Taken from the first lamp found; the later lamps must then have the same parent. It stays
    // null for an empty lamp list, which the assertion after the loop reports as a failure, so a
    // case needs at least one lamp.
    const QWidget* outputs = nullptr;
    // Starts below zero so that a first lamp at x = 0 still passes the strict comparison.
    int lampLeft = -1;
    for (const LampShown& l : lamps) {
        SCOPED_TRACE(l.name);
        const auto* lamp = test::Find<TqvOutputDisplay>(panel, l.name);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->Caption(), l.caption);
        EXPECT_EQ(lamp->width(), l.width);
        EXPECT_TRUE(lamp->isVisibleTo(&panel));
        if (!outputs)
            outputs = lamp->parentWidget();
        EXPECT_EQ(lamp->parentWidget(), outputs);
        // Strictly greater, so the table's order has to be the order on screen and two lamps
        // cannot start at the same place.
        EXPECT_GT(lamp->x(), lampLeft);
        lampLeft = lamp->x();
    }
    // qobject_cast gives null both for a null pointer and for a parent of another class, and
    // either must stop the check before outputs is used below.
    ASSERT_NE(qobject_cast<const TbsSkinPanel*>(outputs), nullptr);
    EXPECT_EQ(outputs->parentWidget(), &panel);
    EXPECT_EQ(outputs->width(), 200);
}

// Shared by KV356ultra, KV356ultraV3 and KV358, whose rows of lamps must be identical, down to the
// wider THERM.
const std::vector<LampShown> UltraLamps = {
    {"THERM", "THERM", 45}, {"HUMID", "HUMID", 40}, {"AUX", "AUX", 40}, {"BUZZ", "BUZZ", 40}};

} // namespace

// The row is the reply the panel is built from, and its "tipo" picks the temperature unit. For the
// ultra models only 1 gives Fahrenheit: the case with 3 expects Celsius just like the one with 0.
TEST_F(HumidityTest, EachModelBuildsItsRowOfDisplaysAndItsLamps)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        std::vector<DisplayShown> displays;
        std::vector<LampShown> lamps;
    };
    // The unit argument reaches only the temperature; humidity is in %RH whatever "tipo" says.
    const auto ultra = [](const std::string& unit) {
        return std::vector<DisplayShown> {{"Temperatura", "Temperature", unit}, {"Umidade", "Humidity", "%RH"}};
    };
    // A plain array, because the unique_ptr makes Case movable but not copyable, and a std::vector
    // filled from a braced list would have to copy its elements.
    Case cases[] = {
        {std::make_unique<TVwrKV356ultra>(), {{"tipo", "0"}}, ultra(Celsius), UltraLamps},
        {std::make_unique<TVwrKV356ultra>(), {{"tipo", "1"}}, ultra(Fahrenheit), UltraLamps},
        {std::make_unique<TVwrKV356ultra>(), {{"tipo", "3"}}, ultra(Celsius), UltraLamps},
        {std::make_unique<TVwrKV356ultraV3>(), {{"tipo", "1"}}, ultra(Fahrenheit), UltraLamps},
        {std::make_unique<TVwrKV358>(), {}, ultra(Celsius), UltraLamps},
        // Always Celsius.
        {std::make_unique<TVwrKV356max>(),
         {{"tipo", "1"}},
         ultra(Celsius),
         {{"THERM", "THERM", 45}, {"HUMID", "HUMID", 40}}},
        {std::make_unique<TVwrBLD60max>(),
         {{"tipo", "1"}},
         {{"Umidade", "Humidity", "%RH"}, {"BulboSeco", "Dry Bulb", Celsius}, {"BulboUmido", "Wet Bulb", Celsius}},
         {{"ST1", "ST 1", 60}, {"ST2", "ST 2", 60}}},
        {std::make_unique<TVwrKV291>(),
         {{"tipo", "1"}},
         {{"Sensor1", "TBS", Fahrenheit}, {"Sensor2", "TBU", Fahrenheit}, {"Difer", "TBS-TBU", Fahrenheit}},
         {{"PUMP", "PUMP", 40}, {"DRAIN", "DRAIN", 40}}},
        {std::make_unique<TVwrKV291>(),
         {{"tipo", "0"}},
         {{"Sensor1", "TBS", Celsius}, {"Sensor2", "TBU", Celsius}, {"Difer", "TBS-TBU", Celsius}},
         {{"PUMP", "PUMP", 40}, {"DRAIN", "DRAIN", 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " " + test::Describe(c.row));
        // The panel returned by Built is a temporary that lives until the end of this statement,
        // which is long enough for CheckPanel. Keeping a reference to it beyond this line would
        // dangle.
        CheckPanel(*test::Built(*c.viewer, c.row), c.displays, c.lamps);
    }
}

TEST_F(HumidityTest, CaptionsInEachLanguage)
{
    // Accented letters are single bytes written as hex escapes. Such an escape takes in every hex
    // digit that follows, so it may stand directly before "mido" or "medo", as m is no hex digit.
    struct Case {
        int language;
        std::string dry, wet, humidity, unit, ultraHumidity;
    } cases[] = {
        {1, "Bulbo Seco", "Bulbo \xDAmido", "Umidade", "%UR", "Umidade"},
        {3, "Bulbo Seco", "Bulbo H\xFAmedo", "Humedad", "%HR", "Humedad"},
        // French shows the English texts.
        {4, "Dry Bulb", "Wet Bulb", "Humidity", "%RH", "Humidity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is switched before the viewers are made and their panels built. The test
        // therefore says nothing about a panel that already exists when the language changes.
        UseLanguage(c.language);
        const TVwrBLD60max bld;
        const auto panel = test::Built(bld, {});
        EXPECT_EQ(test::Caption(*panel, "BulboSeco"), c.dry);
        EXPECT_EQ(test::Caption(*panel, "BulboUmido"), c.wet);
        EXPECT_EQ(test::Caption(*panel, "Umidade"), c.humidity);
        EXPECT_EQ(test::Unit(*panel, "Umidade"), c.unit);
        const TVwrKV358 kv358;
        EXPECT_EQ(test::Caption(*test::Built(kv358, {}), "Umidade"), c.ultraHumidity);
        const TVwrKV291 kv291;
        // This caption is made of the two sensor names and must be the same in each language of
        // the table, so it has no column there.
        EXPECT_EQ(test::Caption(*test::Built(kv291, {}), "Difer"), "TBS-TBU");
    }
}

// The three viewers must treat the same replies alike, so one set of expectations runs against
// each of them.
TEST_F(HumidityTest, KV356ultraShowsAnyReadingAndErrOnlyForItsSensorErrors)
{
    const TVwrKV356ultra ultra;
    const TVwrKV356ultraV3 v3;
    const TVwrKV358 kv358;
    // The casts give the braced list one element type; three pointers to different classes would
    // leave the type of the loop's range undeducible.
    for (const TVwrBaseInstrument* viewer : {static_cast<const TVwrBaseInstrument*>(&ultra),
                                             static_cast<const TVwrBaseInstrument*>(&v3),
                                             static_cast<const TVwrBaseInstrument*>(&kv358)}) {
        // One panel takes all the replies of its viewer in turn, so each expectation also shows
        // that the state left by the reply before was replaced.
        auto panel = test::Built(*viewer, {});
        const auto expect = [&](const Fields& row, const States& states) {
            test::ExpectStates(*viewer, *panel, row, states);
        };
        // "tipo" 1 drops the decimals of the temperature only: 723 tenths become 72, while
        // humidity 655 stays 65.5. BUZZ is 2, as any value but zero lights a lamp.
        expect({{"tipo", "1"}, {"Temperatura", "723"}, {"Umidade", "655"}, {"THERM", "1"}, {"BUZZ", "2"}},
               {{"Temperatura", "72"}, {"Umidade", "65.5"}, {"THERM", "on"}, {"HUMID", "off"}, {"AUX", "off"},
                {"BUZZ", "on"}});
        // THERM and BUZZ were on after the reply before and are missing here, so they must go off.
        // AUX shows that a negative value lights a lamp too.
        expect({{"tipo", "0"}, {"Temperatura", "-52"}, {"Umidade", "0"}, {"HUMID", "1"}, {"AUX", "-1"}},
               {{"Temperatura", "-5.2"}, {"Umidade", "0.0"}, {"THERM", "off"}, {"HUMID", "on"}, {"AUX", "on"},
                {"BUZZ", "off"}});
        // Other types are Celsius; no range: far readings are shown.
        expect({{"tipo", "2"}, {"Temperatura", "-9999"}, {"Umidade", "12345"}},
               {{"Temperatura", "-999.9"}, {"Umidade", "1234.5"}});
        // ESensor1 belongs to the temperature alone. It counts as an error for any value but zero,
        // here 3, and hides the otherwise valid 250.
        expect({{"ESensor1", "3"}, {"Temperatura", "250"}, {"Umidade", "500"}},
               {{"Temperatura", "Err"}, {"Umidade", "50.0"}});
        // ESensor2 does the same for humidity and leaves the temperature readable.
        expect({{"ESensor2", "1"}, {"Temperatura", "250"}, {"Umidade", "500"}},
               {{"Temperatura", "25.0"}, {"Umidade", "Err"}});
        // A missing field reads 0: no error, lamps off.
        expect({}, {{"Temperatura", "0.0"}, {"Umidade", "0.0"}, {"THERM", "off"}, {"BUZZ", "off"}});
    }
    // The unit stays as built; the decimals follow each reply.
    auto panel = test::Built(ultra, {{"tipo", "0"}});
    // The panel was built for "tipo" 0, and this reply says 1: 771 is shown as 77 without
    // decimals, yet the unit label checked next is still Celsius.
    test::ExpectStates(ultra, *panel, {{"tipo", "1"}, {"Temperatura", "771"}}, {{"Temperatura", "77"}});
    EXPECT_EQ(test::Unit(*panel, "Temperatura"), Celsius);
}

// The limits apply to the raw value before the division by ten, and both ends are valid:
// temperature from -99 to 999, humidity from 0 to 999. A humidity of 1000, which would be 100.0,
// already shows Err.
TEST_F(HumidityTest, KV356maxTestsItsRangesInTenths)
{
    const TVwrKV356max viewer;
    auto panel = test::Built(viewer, {});
    // The lamp fields in the reply are spelled "Therm" and "Humid", but the lamps are named
    // "THERM" and "HUMID". Swapping the spellings would look for a field or a widget that is not
    // there.
    const struct {
        Fields row;
        States states;
    } cases[] = {
        {{{"Temperatura", "-99"}, {"Umidade", "0"}}, {{"Temperatura", "-9.9"}, {"Umidade", "0.0"}}},
        {{{"Temperatura", "-100"}, {"Umidade", "-1"}}, {{"Temperatura", "Err"}, {"Umidade", "Err"}}},
        {{{"Temperatura", "999"}, {"Umidade", "999"}}, {{"Temperatura", "99.9"}, {"Umidade", "99.9"}}},
        {{{"Temperatura", "1000"}, {"Umidade", "1000"}}, {{"Temperatura", "Err"}, {"Umidade", "Err"}}},
        // "tipo" changes neither decimals nor range of the display.
        {{{"tipo", "1"}, {"Temperatura", "215"}, {"Umidade", "2147483647"}},
         {{"Temperatura", "21.5"}, {"Umidade", "Err"}}},
        {{{"Therm", "1"}, {"Humid", "0"}}, {{"THERM", "on"}, {"HUMID", "off"}}},
        {{{"Therm", "0"}, {"Humid", "5"}}, {{"THERM", "off"}, {"HUMID", "on"}}},
    };
    for (const auto& c : cases)
        test::ExpectStates(viewer, *panel, c.row, c.states);
}

// Humidity has no error field of its own: either ESensor1 (dry bulb) or ESensor2 (wet bulb) turns
// it to Err, while the bulb whose sensor works keeps its reading.
TEST_F(HumidityTest, BLD60maxHumiditySharesTheErrorsOfBothBulbs)
{
    const TVwrBLD60max viewer;
    auto panel = test::Built(viewer, {});
    // The readings common to all cases, with each case's own fields added by test::With. The
    // reply's TemperaturaSec feeds BulboSeco and TemperaturaHum feeds BulboUmido.
    const Fields values = {{"Umidade", "455"}, {"TemperaturaSec", "251"}, {"TemperaturaHum", "-12"}};
    const struct {
        Fields errors;
        States states;
    } cases[] = {
        {{{"ST1", "1"}}, {{"Umidade", "45.5"}, {"BulboSeco", "25.1"}, {"BulboUmido", "-1.2"}, {"ST1", "on"},
                          {"ST2", "off"}}},
        {{{"ESensor2", "1"}, {"ESensor1", "0"}, {"ST2", "1"}},
         {{"Umidade", "Err"}, {"BulboSeco", "25.1"}, {"BulboUmido", "Err"}, {"ST1", "off"}, {"ST2", "on"}}},
        {{{"ESensor1", "2"}}, {{"Umidade", "Err"}, {"BulboSeco", "Err"}, {"BulboUmido", "-1.2"}}},
        // No Fahrenheit form.
        {{{"tipo", "1"}}, {{"Umidade", "45.5"}, {"BulboSeco", "25.1"}, {"BulboUmido", "-1.2"}}},
    };
    for (const auto& c : cases)
        test::ExpectStates(viewer, *panel, test::With(values, c.errors), c.states);
}

// Erros is a bit mask: bit 0 marks Sensor1, bit 1 Sensor2 and bit 3 the difference. With 3 both
// sensors show Err and the difference still shows 8.4, so it answers to its own bit and not to
// those of its sources.
TEST_F(HumidityTest, KV291MarksEachSensorByItsBitOfErros)
{
    const TVwrKV291 viewer;
    auto panel = test::Built(viewer, {});
    // With "tipo" 1 these values are rounded and not cut off: 30.5 becomes 31, 22.1 becomes 22 and
    // 8.4 becomes 8.
    const Fields values = {{"Temperatura1", "305"}, {"Temperatura2", "221"}, {"TemperaturaDif", "84"}};
    const struct {
        Fields changes;
        States states;
    } cases[] = {
        // Bit 2 is the auxiliary sensor, which has no display.
        {{{"Erros", "4"}, {"PUMP", "1"}},
         {{"Sensor1", "30.5"}, {"Sensor2", "22.1"}, {"Difer", "8.4"}, {"PUMP", "on"}, {"DRAIN", "off"}}},
        {{{"Erros", "8"}, {"DRAIN", "1"}},
         {{"Sensor1", "30.5"}, {"Sensor2", "22.1"}, {"Difer", "Err"}, {"PUMP", "off"}, {"DRAIN", "on"}}},
        {{{"Erros", "3"}}, {{"Sensor1", "Err"}, {"Sensor2", "Err"}, {"Difer", "8.4"}}},
        {{{"tipo", "1"}}, {{"Sensor1", "31"}, {"Sensor2", "22"}, {"Difer", "8"}}},
    };
    for (const auto& c : cases)
        test::ExpectStates(viewer, *panel, test::With(values, c.changes), c.states);
}

TEST_F(HumidityTest, HintsShowEachDisplaysPairWithItsDecimals)
{
    // Four pairs with different limits, so a hint that takes the wrong pair shows wrong numbers.
    // Some end in 5 to test the rounding without decimals: -15 is -1.5 and shows as -2, 55 shows
    // as 6 and 5 as 1, so halves go away from zero.
    const Fields pairs = {{"alarme1H", "300"}, {"alarme1L", "-15"}, {"alarme2H", "800"}, {"alarme2L", "200"},
                          {"alarme3H", "900"}, {"alarme3L", "100"}, {"alarme4H", "55"},  {"alarme4L", "5"}};
    const auto with = [&](const Fields& more) { return test::With(pairs, more); };
    const std::string va = "Virtual Alarms\nUpper Limit: ";
    // The pair follows the display and not its place in the row: BLD60max shows humidity first,
    // yet it uses pair 3, after the dry bulb with 1 and the wet bulb with 2. For KV356max the
    // hint's temperature decimals follow "tipo", unlike those of its display.
    const test::HintCase cases[] = {
        {std::make_unique<TVwrKV356ultra>(), pairs, "Temperatura", va + "30.0\nLower Limit: -1.5"},
        {std::make_unique<TVwrKV356ultra>(), with({{"tipo", "1"}}), "Temperatura", va + "30\nLower Limit: -2"},
        {std::make_unique<TVwrKV358>(), with({{"tipo", "1"}}), "Umidade", va + "80.0\nLower Limit: 20.0"},
        {std::make_unique<TVwrKV356max>(), with({{"tipo", "1"}}), "Temperatura", va + "30\nLower Limit: -2"},
        {std::make_unique<TVwrKV356max>(), pairs, "Umidade", va + "80.0\nLower Limit: 20.0"},
        {std::make_unique<TVwrBLD60max>(), pairs, "BulboSeco", va + "30.0\nLower Limit: -1.5"},
        {std::make_unique<TVwrBLD60max>(), pairs, "BulboUmido", va + "80.0\nLower Limit: 20.0"},
        {std::make_unique<TVwrBLD60max>(), pairs, "Umidade", va + "90.0\nLower Limit: 10.0"},
        {std::make_unique<TVwrKV291>(), pairs, "Sensor2", va + "80.0\nLower Limit: 20.0"},
        // The difference has pair 4, the pair its slot gives it.
        {std::make_unique<TVwrKV291>(), with({{"tipo", "1"}}), "Difer", va + "6\nLower Limit: 1"},
    };
    test::CheckHintCases(cases);
}

TEST_F(HumidityTest, NoDataAndNotRespondingBlankTheDisplaysAndKeepTheLamps)
{
    const TVwrKV356ultra viewer;
    auto panel = test::Built(viewer, {});
    // AUX is switched on first, because a lamp that was off could not show whether the calls below
    // keep it or clear it.
    test::Update(viewer, *panel, {{"Temperatura", "45"}, {"Umidade", "300"}, {"AUX", "1"}});
    viewer.ShowNoData(panel.get());
    EXPECT_EQ(test::State(*panel, "Temperatura"), "---");
    EXPECT_EQ(test::State(*panel, "Umidade"), "---");
    EXPECT_EQ(test::State(*panel, "AUX"), "on");
    // Called on the panel that already shows "---", so the new text must replace the old one
    // without a reading in between.
    viewer.ShowNotResponding(panel.get());
    EXPECT_EQ(test::State(*panel, "Umidade"), "N/R");
    EXPECT_EQ(test::State(*panel, "AUX"), "on");
}

TEST_F(HumidityTest, AFieldThatIsNoNumberStopsTheUpdateWhereItIsRead)
{
    const TVwrBLD60max viewer;
    auto panel = test::Built(viewer, {});
    // Puts -3.5 on the wet bulb, the value that has to survive the failed update below.
    test::Update(viewer, *panel, {{"TemperaturaHum", "-35"}});
    // Only the wet bulb's field is bad, and it is read after the humidity and the dry bulb.
    const Fields bad = {{"Umidade", "500"}, {"TemperaturaSec", "201"}, {"TemperaturaHum", "x"}};
    EXPECT_THROW(test::Update(viewer, *panel, bad), EConvertError);
    // An update is not undone when it throws. The displays served before the bad field hold the
    // new values, and the wet bulb keeps its old one, so a panel can show a mix of two replies.
    // Reading the fields in another order would change these results.
    EXPECT_EQ(test::State(*panel, "Umidade"), "50.0");
    EXPECT_EQ(test::State(*panel, "BulboSeco"), "20.1");
    EXPECT_EQ(test::State(*panel, "BulboUmido"), "-3.5");
}

TEST_F(HumidityTest, VirtualAlarmSlotsOfEachModel)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo;
        // Each text holds the slot, whether it is enabled, its quoted name and its decimals. An
        // empty name marks a spare slot, which the loop below relies on.
        std::vector<std::string> setups; // the SetupSlot calls
    };
    Case cases[] = {
        {std::make_unique<TVwrKV356ultra>(), 0,
         {"SetupSlot 0 enabled ' Ambient Temp ' 1", "SetupSlot 1 enabled ' Ambient Humidity ' 1",
          "SetupSlot 2 disabled '' 1", "SetupSlot 3 disabled '' 1"}},
        // Tenths only for "tipo" 0, while the panel shows tenths for any "tipo" but 1.
        {std::make_unique<TVwrKV356ultra>(), 2,
         {"SetupSlot 0 enabled ' Ambient Temp ' 0", "SetupSlot 1 enabled ' Ambient Humidity ' 1",
          "SetupSlot 2 disabled '' 0", "SetupSlot 3 disabled '' 0"}},
        {std::make_unique<TVwrKV358>(), 1,
         {"SetupSlot 0 enabled ' Ambient Temp ' 0", "SetupSlot 1 enabled ' Ambient Humidity ' 1",
          "SetupSlot 2 disabled '' 0", "SetupSlot 3 disabled '' 0"}},
        {std::make_unique<TVwrKV356max>(), 1,
         {"SetupSlot 0 enabled ' Ambient Temp ' 1", "SetupSlot 1 enabled ' Humidity ' 0",
          "SetupSlot 2 disabled '' 1", "SetupSlot 3 disabled '' 1"}},
        {std::make_unique<TVwrBLD60max>(), 0,
         {"SetupSlot 0 enabled ' Dry Bulb ' 1", "SetupSlot 1 enabled ' Wet Bulb ' 1",
          "SetupSlot 2 enabled ' Humidity ' 0", "SetupSlot 3 disabled '' 0"}},
        // The sensor's name brings its own blank.
        {std::make_unique<TVwrKV291>(), 0,
         {"SetupSlot 0 enabled '  TBS Temperature ' 1", "SetupSlot 1 enabled '  TBU Temperature ' 1",
          "SetupSlot 2 enabled '  AUX Temperature ' 1", "SetupSlot 3 enabled ' Differential (TBS - TBU) ' 1"}},
        {std::make_unique<TVwrKV291>(), 1,
         {"SetupSlot 0 enabled '  TBS Temperature ' 0", "SetupSlot 1 enabled '  TBU Temperature ' 0",
          "SetupSlot 2 enabled '  AUX Temperature ' 0", "SetupSlot 3 enabled ' Differential (TBS - TBU) ' 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " tipo " + std::to_string(c.tipo));
        TInstrumento instrument;
        instrument.Tipo = c.tipo;
        // Six different pairs, upper limit first, though there are only four slots. The upper
        // limits are multiples of 11, so slot n has to show 11 * (n + 1).
        test::SetPairs(instrument, {{11, 1}, {22, 2}, {33, 3}, {44, 4}, {55, 5}, {66, 6}});
        const std::vector<std::string> calls = test::SlotCalls(*c.viewer, instrument, false);
        // Three calls for each of the four slots: SetupSlot at slot * 3 and Upper right after it.
        // The third call is counted but not compared.
        ASSERT_EQ(calls.size(), 12u);
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(calls[slot * 3], c.setups[slot]);
            const bool spare = c.setups[slot].find("''") != std::string::npos;
            // A spare slot must get 0 and not the instrument's pair. For BLD60max, slot 2 expects
            // 33 but slot 3 expects 0, although pair 3 holds 44.
            const int upper = spare ? 0 : 11 * (slot + 1);
            EXPECT_EQ(calls[slot * 3 + 1], "Upper " + std::to_string(slot) + " " + std::to_string(upper));
        }
        // The same instrument again, with the read-only argument set: no slot may then be enabled,
        // not even those that were enabled above.
        const std::vector<std::string> readOnlyCalls = test::SlotCalls(*c.viewer, instrument, true);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(readOnlyCalls[slot * 3].find(" enabled "), std::string::npos) << readOnlyCalls[slot * 3];
    }
    UseLanguage(1);
    const TVwrKV291 portuguese;
    TInstrumento instrument;
    instrument.Tipo = 0;
    const std::vector<std::string> calls = test::SlotCalls(portuguese, instrument, false);
    // Portuguese puts the word before the sensor's name. The blank that the name brings along now
    // makes the double blank in the middle of the text, where in English it stood at the start.
    EXPECT_EQ(calls[0], "SetupSlot 0 enabled ' Temperatura  TBS ' 1");
}

TEST_F(HumidityTest, EditedLimitsGoBackIntoTheirPairs)
{
    const TVwrKV356ultra viewer;
    test::LocalInstrument local(2);
    // The pairs hold the upper limit first and the lower one second, the opposite of how the
    // dialog's slot is filled in below.
    test::SetPairs(*local.instrument, {{300, 100}, {800, 200}, {0, 0}, {0, 0}, {7, 7}, {9, 9}});
    test::FakeDialogs dialogs;
    TMessageScript boxes;
    // Plays the user: it changes slot 1 only and accepts. It has to be set before
    // EditVirtualAlarms, which opens the dialog and returns after it was accepted.
    dialogs.OnShow = [](test::FakeDialog& dialog) {
        dialog.Slots[1] = {.Lower = 250, .Upper = 750};
        dialog.Accept();
    };
    viewer.EditVirtualAlarms(local.instrument);
    // Index 3 is the SetupSlot call of slot 1, as each slot makes three calls.
    EXPECT_EQ(dialogs.calls[3], "SetupSlot 1 enabled ' Ambient Humidity ' 1");
    EXPECT_EQ(test::Pairs(*local.instrument)[0], (std::pair {300, 100}));
    // Slot 1 goes back to pair 1, turned round to upper and lower: {800, 200} becomes {750, 250}.
    // The instrument in memory holds the new limits even though the save then reports a lost
    // connection.
    EXPECT_EQ(test::Pairs(*local.instrument)[1], (std::pair {750, 250}));
    // Not connected: the save finds no link.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");
}

TEST_F(HumidityTest, GprsVariablesInTheEditorsOrder)
{
    using V = test::GprsVariable;
    // The literal is split because d and a are hex digits; written in one piece, the escape would
    // swallow them and no longer be the single byte \xED.
    const std::string out = "Sa\xED" "da ";
    // The last three numbers of a variable are its position, its decimals and, for a flag, its
    // bit. The four lamps share position 3 and are told apart by 1, 2, 4 and 8.
    const std::vector<V> ultra0 = {{"Temperatura", 3, 5, 1, 0},
                                   {"Umidade", 3, 7, 1, 0},
                                   {out + "THERM", 0, 3, 0, 1},
                                   {out + "HUMID", 0, 3, 0, 2},
                                   {out + "AUX", 0, 3, 0, 4},
                                   {out + "BUZZ", 0, 3, 0, 8},
                                   {"Alarme - Sensor 1 desconectado", 0, 4, 0, 1},
                                   {"Alarme - Sensor 2 desconectado", 0, 4, 0, 2}};
    // "tipo" 1 changes nothing but the decimals of the temperature; humidity keeps its one
    // decimal.
    std::vector<V> ultra1 = ultra0;
    ultra1[0].decimals = 0;
    // The readings run backwards through the frame, from 14 down to 8, so this order is that of
    // the list and must not be sorted by position. None has decimals, as the case below uses
    // "tipo" 1.
    const std::vector<V> kv291 = {{"Temperatura do sensor TBS", 2, 14, 0, 0},
                                  {"Temperatura do sensor TBU", 2, 12, 0, 0},
                                  {"Temperatura do sensor AUX", 2, 10, 0, 0},
                                  {"Temperatura diferencial", 2, 8, 0, 0},
                                  {out + "PUMP", 0, 6, 0, 1},
                                  {out + "DRAIN", 0, 6, 0, 2},
                                  {"Alarme - Sensor TBS desconectado", 0, 7, 0, 1},
                                  {"Alarme - Sensor TBU desconectado", 0, 7, 0, 2},
                                  {"Alarme - Sensor AUX desconectado", 0, 7, 0, 4},
                                  {"Alarme - Controlador desprogramado", 0, 5, 0, 1}};
    // Here each flag has a position of its own, from 2 to 7, and uses bit 1 of value there. The
    // readings keep one decimal although the case has "tipo" 1.
    const std::vector<V> bld = {{"Umidade", 3, 12, 1, 0},
                                {"Bulbo umido", 3, 10, 1, 0},
                                {"Bulbo Seco", 3, 8, 1, 0},
                                {out + "ST1", 0, 2, 0, 1},
                                {out + "ST2", 0, 3, 0, 1},
                                {"Alarme - Sensor 1 desconectado", 0, 4, 0, 1},
                                {"Alarme - Sensor 2 desconectado", 0, 5, 0, 1},
                                {"Alarme - Dif. temperatura excessiva entre BS e BU", 0, 6, 0, 1},
                                {"Alarme - Temperatura de BU maior que BS", 0, 7, 0, 1}};
    const std::vector<V> max = {
        {"Temperatura", 3, 6, 1, 0}, {"Umidade", 3, 4, 1, 0}, {out + "THERM", 0, 3, 0, 1}, {out + "HUMID", 0, 2, 0, 1}};
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo;
        std::vector<V> variables;
        int frameLength;
    };
    Case cases[] = {
        {std::make_unique<TVwrKV356ultra>(), 0, ultra0, 101},
        {std::make_unique<TVwrKV356ultra>(), 1, ultra1, 101},
        {std::make_unique<TVwrKV291>(), 1, kv291, 64},
        {std::make_unique<TVwrBLD60max>(), 1, bld, 48},
        {std::make_unique<TVwrKV356max>(), 1, max, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " tipo " + std::to_string(c.tipo));
        const auto instrument = test::MakeInstrument(0, c.tipo);
        // Compares whole lists, so an extra, missing or reordered variable fails as well as a
        // wrong one.
        EXPECT_EQ(test::GprsVariables(*c.viewer, *instrument), c.variables);
        EXPECT_EQ(c.viewer->GetGprsFrameLength(instrument.get()), c.frameLength);
    }
    // KV356ultraV3 and KV358: 24 variables from position 9, in a frame of 107.
    const TVwrKV356ultraV3 v3;
    const TVwrKV358 kv358;
    for (int tipo : {0, 1}) {
        const auto instrument = test::MakeInstrument(60, tipo);
        const std::vector<V> got = test::GprsVariables(v3, *instrument);
        // Guards the indexes up to 23 used below.
        ASSERT_EQ(got.size(), 24u);
        // Makes the checks that follow count for KV358 too. Six variables are compared by content;
        // the others only have to agree between the two models.
        EXPECT_EQ(got, test::GprsVariables(kv358, *instrument));
        EXPECT_EQ(got[0], (V {"Temperatura", 3, 9, tipo == 1 ? 0 : 1, 0}));
        EXPECT_EQ(got[1], (V {"Umidade", 3, 11, 1, 0}));
        EXPECT_EQ(got[8], (V {"Alarme - Controlador desprogramado", 0, 6, 0, 128}));
        EXPECT_EQ(got[9], (V {"Alarme - AUX: Temperatura intra-faixa", 0, 8, 0, 32}));
        EXPECT_EQ(got[16], (V {"Alarme - BUZZ: Temperatura ambiente alta", 0, 7, 0, 1}));
        EXPECT_EQ(got[23], (V {"Alarme - Tempo limite excedido em AUX", 0, 8, 0, 4}));
        EXPECT_EQ(v3.GetGprsFrameLength(instrument.get()), 107);
        EXPECT_EQ(kv358.GetGprsFrameLength(instrument.get()), 107);
    }
}

namespace {

class HumidityFrameTest : public test::StoredInstrumentsTest {
protected:
    // One address for each model: 5 for KV356max, 14 for BLD60max, 32 for KV356ultra, 47 for
    // KV291, 53 for KV356ultraV3 and 60 for KV358.
    void SetUp() override { Store({5, 14, 32, 47, 53, 60}); }
};

} // namespace

TEST_F(HumidityFrameTest, FramesSetTipoFromTheModelsTypeByteAndStoreIt)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int address;
        std::vector<std::uint8_t> frame;
        int tipo;
    };
    // The frames are chosen so that a wrong byte or mask shows. 0xFE has every bit but bit 0 set
    // and must give 0, the V3 frame with 1 in byte 2 and 2 in byte 4 must give 2, and 255 must
    // stay 255 and not turn into -1.
    Case cases[] = {
        // KV356ultra: bit 0 of byte 2.
        {std::make_unique<TVwrKV356ultra>(), 32, {32, 32, 0x03, 0, 9}, 1},
        {std::make_unique<TVwrKV356ultra>(), 32, {32, 32, 0xFE, 0, 9}, 0},
        // The whole byte 4.
        {std::make_unique<TVwrKV356ultraV3>(), 53, {53, 53, 1, 0, 1}, 1},
        {std::make_unique<TVwrKV356ultraV3>(), 53, {53, 53, 1, 0, 2}, 2},
        {std::make_unique<TVwrKV358>(), 60, {60, 60, 0, 0, 1}, 1},
        {std::make_unique<TVwrKV358>(), 60, {60, 60, 1, 0, 2}, 2},
        {std::make_unique<TVwrKV291>(), 47, {47, 47, 0, 0, 255}, 255},
    };
    // The cases share the stored instruments and run in order, so each address keeps the type of
    // its last frame. Address 53 ends with 2, which the last check of this test needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer->ClassName());
        EXPECT_TRUE(c.viewer->ApplyGprsFrame(Instrument(c.address), c.frame.data(), static_cast<int>(c.frame.size())));
        EXPECT_EQ(Instrument(c.address)->Tipo, c.tipo);
        // The new type must be in the store as well as in the instrument in memory.
        EXPECT_EQ(Stored(c.address), (std::pair {c.tipo, 6}));
    }
    // BLD60max and KV356max take nothing and store nothing.
    const std::uint8_t frame[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Instrument(5)->Description = "changed";
    EXPECT_FALSE(TVwrKV356max().ApplyGprsFrame(Instrument(5), frame, 8));
    EXPECT_FALSE(TVwrBLD60max().ApplyGprsFrame(Instrument(14), frame, 8));
    // 5 is the type both instruments start with, not an address. The frame is all ones, so reading
    // a type from any of its bytes would have changed it.
    EXPECT_EQ(Instrument(5)->Tipo, 5);
    EXPECT_EQ(Instrument(14)->Tipo, 5);
    EXPECT_EQ(Stored(5), (std::pair {5, 6}));
    // A frame that ends before the type byte changes nothing.
    EXPECT_FALSE(TVwrKV356ultraV3().ApplyGprsFrame(Instrument(53), frame, 4));
    // The given length of 4 ends at byte 3, one short of the type byte. The array itself goes on
    // with a 1 there, so a viewer that ignored the length would set 1 instead of leaving the 2.
    EXPECT_EQ(Instrument(53)->Tipo, 2);
}
