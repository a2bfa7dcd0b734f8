// The KV372 temperature viewers: panels built from a reply row and decoded,
// their GPRS frame rules, and the family's own virtual-alarm dialog.
#include "platform/Exception.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrKV372NDat.h"
#include "viewers/VwrKV372Xt.h"
#include "viewers/VwrKV372XtDAT.h"
#include "viewers/VwrKV372Xtv4.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using test::FakeDialog;
using test::Fields;
using test::Join;
using test::PanelRow;
using test::Slot;
using test::Spare;

namespace {

using test::Celsius;
using test::Fahrenheit;

// The order matters: the states in each expected row are matched to these names by position, after
// the temperature.
const std::vector<std::string> FourLamps = {"OUT1", "OUT2", "OUT3", "BUZZ"};
const std::vector<std::string> FiveLamps = {"OUT1", "OUT2", "OUT3", "OUT4", "BUZZ"};

// Puts the temperature in front of the lamps, so the first text of each expected row is the
// reading and the rest are lamp states in the list's order.
std::vector<std::string> WithTemperature(const std::vector<std::string>& lamps)
{
    std::vector<std::string> controls = {"Temperatura"};
    controls.insert(controls.end(), lamps.begin(), lamps.end());
    return controls;
}

using KV372Test = test::ViewerTest;

} // namespace

// Which field gives the unit differs by model, and the rows add fields that must not count.
// KV372Xtv4 takes °F from "tipo" 1 but not from 2, and "tipo2" doesn't touch the unit. KV372NDat
// looks at "TipoValue" alone: 3 is °F, and 2 is °C even with "tipo" 1 beside it.
TEST_F(KV372Test, EachModelBuildsOneTemperatureDisplayAndItsLamps)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        std::string unit;
        std::vector<std::string> lamps;
    };
    Case cases[] = {
        {std::make_unique<TVwrKV372Xt>(), {{"modelo", "12"}}, Celsius, FourLamps},
        // Model 13 and "tipo" 1 are no °F for this model.
        {std::make_unique<TVwrKV372Xt>(), {{"modelo", "13"}, {"tipo", "1"}}, Celsius, FourLamps},
        {std::make_unique<TVwrKV372Xtv4>(), {{"tipo", "1"}}, Fahrenheit, FourLamps},
        {std::make_unique<TVwrKV372Xtv4>(), {{"tipo", "2"}, {"tipo2", "1"}}, Celsius, FourLamps},
        {std::make_unique<TVwrKV372XtDAT>(), {{"tipo", "1"}}, Fahrenheit, FourLamps},
        {std::make_unique<TVwrKV372XtDAT>(), {}, Celsius, FourLamps},
        {std::make_unique<TVwrKV372NDat>(), {{"TipoValue", "3"}}, Fahrenheit, FiveLamps},
        {std::make_unique<TVwrKV372NDat>(), {{"TipoValue", "2"}, {"tipo", "1"}}, Celsius, FiveLamps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " " + test::Describe(c.row));
        const auto panel = test::Built(*c.viewer, c.row);
        test::CheckLayout(*panel, {{"Temperatura", "Temperature", c.unit}}, c.lamps);
    }
}

// "modelo" picks both scale and range. Model 12 reads tenths and accepts -500 to 1050, that is
// -50.0 to 105.0. Any other value tried here, or none, reads whole degrees and accepts -99 to 300.
// A lamp is on for a value other than zero, -1 included, and follows its field even beside Err.
TEST_F(KV372Test, KV372XtShowsTenthsForModel12AndWholeDegreesOtherwise)
{
    const TVwrKV372Xt viewer;
    auto panel = test::Built(viewer, {{"modelo", "12"}});
    // The panel was built for model 12, but each row is decoded by its own "modelo". In the row
    // that wraps, 429496730 times ten would become 4 in 32 bits and be shown as a good reading.
    test::CheckPanel(viewer, *panel, WithTemperature(FourLamps),
                     {
                         {{{"modelo", "12"}, {"temperatura", "-500"}}, {"-50.0", "off", "off", "off", "off"}},
                         {{{"modelo", "12"}, {"temperatura", "-501"}, {"out1", "1"}},
                          {"Err", "on", "off", "off", "off"}},
                         {{{"modelo", "12"}, {"temperatura", "1050"}, {"buzz", "5"}},
                          {"105.0", "off", "off", "off", "on"}},
                         {{{"modelo", "12"}, {"temperatura", "1051"}, {"out2", "1"}, {"out3", "-1"}},
                          {"Err", "off", "on", "on", "off"}},
                         {{{"modelo", "12"}, {"temperatura", "-4"}}, {"-0.4", "off", "off", "off", "off"}},
                         {{{"modelo", "12"}}, {"0.0", "off", "off", "off", "off"}},
                         {{{"modelo", "13"}, {"temperatura", "300"}}, {"300", "off", "off", "off", "off"}},
                         {{{"modelo", "13"}, {"temperatura", "301"}}, {"Err", "off", "off", "off", "off"}},
                         {{{"modelo", "13"}, {"temperatura", "-99"}}, {"-99", "off", "off", "off", "off"}},
                         {{{"modelo", "13"}, {"temperatura", "-100"}}, {"Err", "off", "off", "off", "off"}},
                         // Ten times this wraps in 32 bits: widened, it fails the range.
                         {{{"modelo", "13"}, {"temperatura", "429496730"}}, {"Err", "off", "off", "off", "off"}},
                         // No model: whole degrees.
                         {{{"temperatura", "25"}}, {"25", "off", "off", "off", "off"}},
                     });
    // The rows moved on to model 13 and then to no model at all, and the unit from the build is
    // still there.
    EXPECT_EQ(test::Unit(*panel, "Temperatura"), Celsius);
}

// The reading is in tenths throughout, and "tipo" and "tipo2" together choose the limits: -50 to
// 105 with both 0, -58 to 221 with "tipo" set, -99 to 300 with "tipo2" set, and up to 572 with
// both. The °F limits are the °C ones converted, as 105 × 1.8 + 32 = 221. A decimal is shown only
// when both fields are 0.
TEST_F(KV372Test, KV372Xtv4TakesItsRangeFromTheUnitAndTheSensor)
{
    const TVwrKV372Xtv4 viewer;
    auto panel = test::Built(viewer, {});
    // Each limit is tried with its first value outside, so 2210 shows 221 and 2211 gives Err
    // although both would round to the same whole degree: the test is made on the tenths, before
    // rounding. Note that "tipo" 2 takes the °F range here, while the panel build gives it °C as
    // its unit.
    test::CheckPanel(
        viewer, *panel, WithTemperature(FourLamps),
        {
            {{{"temperatura", "-500"}}, {"-50.0", "off", "off", "off", "off"}},
            {{{"temperatura", "-501"}, {"out1", "1"}}, {"Err", "on", "off", "off", "off"}},
            {{{"temperatura", "1050"}}, {"105.0", "off", "off", "off", "off"}},
            {{{"temperatura", "1051"}}, {"Err", "off", "off", "off", "off"}},
            {{{"tipo", "1"}, {"temperatura", "2210"}}, {"221", "off", "off", "off", "off"}},
            {{{"tipo", "1"}, {"temperatura", "2211"}}, {"Err", "off", "off", "off", "off"}},
            {{{"tipo", "1"}, {"temperatura", "-580"}, {"buzz", "1"}}, {"-58", "off", "off", "off", "on"}},
            {{{"tipo", "1"}, {"temperatura", "-581"}}, {"Err", "off", "off", "off", "off"}},
            // Half a degree rounds away from zero.
            {{{"tipo", "1"}, {"temperatura", "-125"}}, {"-13", "off", "off", "off", "off"}},
            {{{"tipo2", "1"}, {"temperatura", "-990"}}, {"-99", "off", "off", "off", "off"}},
            {{{"tipo2", "1"}, {"temperatura", "-991"}}, {"Err", "off", "off", "off", "off"}},
            {{{"tipo2", "1"}, {"temperatura", "3000"}, {"out3", "1"}}, {"300", "off", "off", "on", "off"}},
            {{{"tipo2", "1"}, {"temperatura", "3001"}}, {"Err", "off", "off", "off", "off"}},
            {{{"tipo", "1"}, {"tipo2", "1"}, {"temperatura", "5720"}}, {"572", "off", "off", "off", "off"}},
            {{{"tipo", "1"}, {"tipo2", "1"}, {"temperatura", "5721"}}, {"Err", "off", "off", "off", "off"}},
            // Any "tipo" but 0 takes the °F range.
            {{{"tipo", "2"}, {"temperatura", "2210"}, {"out2", "3"}}, {"221", "off", "on", "off", "off"}},
            {{}, {"0.0", "off", "off", "off", "off"}},
        });
}

// The four lowest bits of "ErrosFlags" stand for OUT1, OUT2, OUT3 and BUZZ. So 9, which is 8 + 1,
// lights OUT1 and BUZZ, and 6, which is 4 + 2, lights OUT2 and OUT3 even though "out1" and "buzz"
// are 1. A row without the flags counts as 0 and leaves all four off.
TEST_F(KV372Test, KV372XtDATLampsShowTheBitsOfItsFlagsWhateverTheOutputFields)
{
    const TVwrKV372XtDAT viewer;
    auto panel = test::Built(viewer, {});
    test::CheckPanel(
        viewer, *panel, WithTemperature(FourLamps),
        {
            {{{"temperatura", "123"}, {"out1", "1"}, {"ErrosFlags", "0"}}, {"12.3", "off", "off", "off", "off"}},
            {{{"temperatura", "123"}, {"ErrosFlags", "9"}}, {"12.3", "on", "off", "off", "on"}},
            {{{"temperatura", "123"}, {"out1", "1"}, {"buzz", "1"}, {"ErrosFlags", "6"}},
             {"12.3", "off", "on", "on", "off"}},
            // The bits above the lamps light nothing.
            {{{"temperatura", "123"}, {"ErrosFlags", "240"}}, {"12.3", "off", "off", "off", "off"}},
            // The parent's ranges hold.
            {{{"tipo", "1"}, {"temperatura", "2211"}, {"ErrosFlags", "1"}}, {"Err", "on", "off", "off", "off"}},
            {{{"tipo2", "1"}, {"temperatura", "3000"}}, {"300", "off", "off", "off", "off"}},
        });
}

// Only the bit worth 2 in "ErrosAlarmes" gives Err: 2 and 3 have it, 1 and 4 don't. Here the lamps
// do come from their own fields, a fifth one for "out4" included. Any "tipo" tried other than 0
// drops the decimal, so 755 is rounded to 76 for both 1 and 2.
TEST_F(KV372Test, KV372NDatShowsErrOnlyForItsErrorBit)
{
    const TVwrKV372NDat viewer;
    auto panel = test::Built(viewer, {{"TipoValue", "3"}});
    test::CheckPanel(
        viewer, *panel, WithTemperature(FiveLamps),
        {
            {{{"temperatura", "-55"}, {"ErrosAlarmes", "2"}, {"out4", "1"}}, {"Err", "off", "off", "off", "on", "off"}},
            {{{"temperatura", "-55"}, {"ErrosAlarmes", "1"}}, {"-5.5", "off", "off", "off", "off", "off"}},
            {{{"temperatura", "-55"}, {"ErrosAlarmes", "4"}, {"buzz", "1"}}, {"-5.5", "off", "off", "off", "off", "on"}},
            {{{"temperatura", "-55"}, {"ErrosAlarmes", "3"}}, {"Err", "off", "off", "off", "off", "off"}},
            // No range test; the decimals follow "tipo", not the unit's "TipoValue".
            {{{"temperatura", "9999"}, {"TipoValue", "3"}}, {"999.9", "off", "off", "off", "off", "off"}},
            {{{"temperatura", "755"}, {"tipo", "1"}, {"out1", "1"}, {"out2", "1"}, {"out3", "1"}},
             {"76", "on", "on", "on", "off", "off"}},
            {{{"temperatura", "755"}, {"tipo", "2"}}, {"76", "off", "off", "off", "off", "off"}},
        });
    // Most rows left "TipoValue" out, which would build a °C panel; the unit still is the one from
    // the build.
    EXPECT_EQ(test::Unit(*panel, "Temperatura"), Fahrenheit);
}

// The two bad replies fail at different points and so leave different traces. One fails before
// anything is shown and the panel stays as it was. The other fails after the inherited part of the
// update has run, so the panel mixes new values with lamps that never got their flags.
TEST_F(KV372Test, AFieldThatIsNoNumberStopsTheUpdateWhereItIsRead)
{
    const TVwrKV372XtDAT viewer;
    auto panel = test::Built(viewer, {});
    const test::Reply first({{"temperatura", "45"}, {"ErrosFlags", "1"}});
    viewer.UpdatePanel(first.Package(), first.Row(), panel.get());
    // The range needs "tipo2" before the temperature is written.
    const test::Reply badSensor({{"temperatura", "-12"}, {"tipo2", "x"}, {"ErrosFlags", "2"}});
    EXPECT_THROW(viewer.UpdatePanel(badSensor.Package(), badSensor.Row(), panel.get()), EConvertError);
    EXPECT_EQ(test::Text(*panel, "Temperatura"), "4.5");
    EXPECT_EQ(test::Lamp(*panel, "OUT1"), "on");
    // The flags are read last: the temperature and the output fields are shown.
    const test::Reply badFlags({{"temperatura", "-12"}, {"out1", "0"}, {"ErrosFlags", "1.5"}});
    // OUT1 was lit by the flags of the first reply. It goes off because "out1" is 0 in this one,
    // which proves that the output fields are written first and the flags only afterwards.
    EXPECT_THROW(viewer.UpdatePanel(badFlags.Package(), badFlags.Row(), panel.get()), EConvertError);
    EXPECT_EQ(test::Text(*panel, "Temperatura"), "-1.2");
    EXPECT_EQ(test::Lamp(*panel, "OUT1"), "off");
}

// Limits are in tenths for each model. KV372Xt with model 13 reads its temperature in whole
// degrees, yet 75 still means 7.5 and is shown as 8. "TipoValue" 1 gives KV372NDat its °F but
// leaves the decimal, so -15 stays -1.5.
TEST_F(KV372Test, HintsShowVirtualAlarmOneWithTheDisplaysDecimals)
{
    const test::HintCase cases[] = {
        {std::make_unique<TVwrKV372Xt>(), {{"modelo", "12"}, {"alarme1H", "80"}, {"alarme1L", "-50"}}, "Temperatura",
         "Virtual Alarms\nUpper Limit: 8.0\nLower Limit: -5.0"},
        {std::make_unique<TVwrKV372Xt>(), {{"modelo", "13"}, {"alarme1H", "75"}, {"alarme1L", "-50"}}, "Temperatura",
         "Virtual Alarms\nUpper Limit: 8\nLower Limit: -5"},
        {std::make_unique<TVwrKV372Xtv4>(), {{"tipo2", "1"}, {"alarme1H", "75"}, {"alarme1L", "-50"}}, "Temperatura",
         "Virtual Alarms\nUpper Limit: 8\nLower Limit: -5"},
        {std::make_unique<TVwrKV372XtDAT>(), {{"alarme1H", "-15"}, {"alarme1L", "-250"}}, "Temperatura",
         "Virtual Alarms\nUpper Limit: -1.5\nLower Limit: -25.0"},
        {std::make_unique<TVwrKV372NDat>(), {{"TipoValue", "1"}, {"alarme1H", "-15"}, {"alarme1L", "-250"}},
         "Temperatura", "Virtual Alarms\nUpper Limit: -1.5\nLower Limit: -25.0"},
        // Only pair 1 gives the hint.
        {std::make_unique<TVwrKV372NDat>(), {{"alarme2H", "10"}, {"alarme2L", "5"}}, "Temperatura", ""},
    };
    test::CheckHintCases(cases);
}

// The stage captions end in a space, and the dialog's slot captions are built around them: that is
// where the two spaces in " 2nd Stage  (Setup) " come from. Trimming a text here would change the
// dialog too. The escapes \xBA and \xAA are the Latin-1 bytes for º and ª.
TEST_F(KV372Test, CaptionsInTheFourLanguages)
{
    struct Case {
        int language;
        const char* temperature;
        const char* ambient;
        const char* second;
        const char* third;
    } cases[] = {
        {1, "Temperatura", "Temp Ambiente", "2\xBA Est\xE1gio ", "3\xBA Est\xE1gio "},
        {2, "Temperature", "Ambient Temp", "2nd Stage ", "3rd Stage "},
        {3, "Temperatura", "Temp Ambiente", "2\xAA Etapa ", "3\xAA Etapa "},
        // French is untranslated: the English texts.
        {4, "Temperature", "Ambient Temp", "2nd Stage ", "3rd Stage "},
    };
    for (const Case& c : cases) {
        // The language is set before the viewers are made, so each round has viewers that never
        // knew another one.
        UseLanguage(c.language);
        const TVwrKV372Xt xt;
        const TVwrKV372NDat ndat;
        const TVwrKV372XtDAT dat;
        // The panel is a temporary and lives to the end of the full expression. The display found
        // in it may be read here, but a pointer kept for a later line would dangle.
        EXPECT_EQ(test::Find<TqvLabeledDisplay>(*test::Built(xt, {}), "Temperatura")->DisplayLabel()->Caption(),
                  c.temperature);
        EXPECT_EQ(test::Find<TqvLabeledDisplay>(*test::Built(dat, {}), "Temperatura")->DisplayLabel()->Caption(),
                  c.temperature);
        // The display says just "Temperature", while the virtual-alarm dialog uses this longer
        // text. They are separate captions and both have to be translated.
        EXPECT_EQ(xt.ClassText("TEMPERATURA_AMBIENTE"), c.ambient);
        EXPECT_EQ(TVwrKV372Xtv4().ClassText("GroupBox2"), c.second);
        EXPECT_EQ(ndat.ClassText("GroupBox3"), c.third);
    }
}

TEST_F(KV372Test, GprsVariablesAndFrameLengths)
{
    // Four outputs in a row, each at its own position counted from the given first one, all with
    // the same last value. The literals are split after \xED so that the escape doesn't swallow
    // the hex digits d and a.
    const auto outputs = [](int first) {
        return std::vector<test::GprsVariable> {{"Sa\xED" "da OUT1", 0, first, 0, 1},
                                                {"Sa\xED" "da OUT2", 0, first + 1, 0, 1},
                                                {"Sa\xED" "da OUT3", 0, first + 2, 0, 1},
                                                {"Sa\xED" "da BUZZ", 0, first + 3, 0, 1}};
    };
    // For KV372Xtv4 the outputs stand at 6 to 9, before the temperature at 12, yet the temperature
    // is listed first. The expected order is that of the list, not of the frame.
    const auto v4 = [&](int decimals) {
        std::vector<test::GprsVariable> variables = {{"Temperatura", 3, 12, decimals, 0}};
        for (const auto& v : outputs(6))
            variables.push_back(v);
        return variables;
    };
    // Here the outputs share one position and differ by bit: 1, 2, 4 and 8 at position 5, the same
    // values that light the lamps in "ErrosFlags". The input and three of the alarms take the
    // other four bits of that position, so all eight are in use. The remaining alarms lie at 6 and
    // 7.
    const auto dat = [](int decimals) {
        return std::vector<test::GprsVariable> {
            {"Temperatura", 3, 10, decimals, 0},
            {"Sa\xED" "da OUT1", 0, 5, 0, 1},
            {"Sa\xED" "da OUT2", 0, 5, 0, 2},
            {"Sa\xED" "da OUT3", 0, 5, 0, 4},
            {"Sa\xED" "da BUZZ", 0, 5, 0, 8},
            {"Entrada DIG", 0, 5, 0, 16},
            {"Alarme - Sensor desconectado", 0, 6, 0, 128},
            {"Alarme - Intra-faixa", 0, 5, 0, 64},
            {"Alarme - Extra-faixa", 0, 5, 0, 128},
            {"Alarme - Extra-faixa relativo", 0, 6, 0, 1},
            {"Alarme - Intra-faixa - Buzzer", 0, 6, 0, 2},
            {"Alarme - Extra-faixa - Buzzer", 0, 6, 0, 4},
            {"Alarme - Extra-faixa relativo - Buzzer", 0, 6, 0, 8},
            {"Alarme - Excedido tempo de porta aberta", 0, 5, 0, 32},
            {"Alarme - Falta de Energia", 0, 6, 0, 64},
            {"Alarme - Mem\xF3ria cheia", 0, 7, 0, 2},
            {"Alarme - Mem\xF3ria corrompida", 0, 7, 0, 8},
            {"Alarme - Rel\xF3gio desprogramado", 0, 6, 0, 32}};
    };
    // Type 2 expects one decimal again for KV372Xtv4, so only type 1 drops it in this list, unlike
    // on the panel. KV372Xt keeps its decimal at type 1 and names its outputs without the "Saída"
    // prefix. KV372NDat has a frame length but no variables.
    const test::GprsCase cases[] = {
        {std::make_unique<TVwrKV372Xt>(), 1, 78,
         {{"Temperatura", 3, 8, 1, 0}, {"OUT1", 0, 2, 0, 1}, {"OUT2", 0, 3, 0, 1}, {"OUT3", 0, 4, 0, 1},
          {"BUZZ", 0, 5, 0, 1}}},
        {std::make_unique<TVwrKV372Xtv4>(), 0, 88, v4(1)},
        {std::make_unique<TVwrKV372Xtv4>(), 1, 88, v4(0)},
        {std::make_unique<TVwrKV372Xtv4>(), 2, 88, v4(1)},
        {std::make_unique<TVwrKV372XtDAT>(), 0, 116, dat(1)},
        {std::make_unique<TVwrKV372XtDAT>(), 1, 116, dat(0)},
        {std::make_unique<TVwrKV372NDat>(), 0, 170, {}},
    };
    test::CheckGprsCases(cases);
}

namespace {

class KV372FrameTest : public test::StoredInstrumentsTest {
protected:
    // KV372Xt gets two instruments, 12 and 13, since its model number decides the type. Each one
    // starts as {5, 6}, so both values change visibly when a frame sets them.
    void SetUp() override { Store({12, 13, 44, 52, 82}); }
};

} // namespace

// How much a frame sets depends on the model: KV372Xtv4 writes both stored values, the others
// write the first and leave the second at 6.
TEST_F(KV372FrameTest, TypeFieldsComeFromTheModelAndTypeBytes)
{
    // KV372Xt: the model byte, 12 for tenths (0) and 13 for whole degrees (1).
    const std::uint8_t model12[2] = {12, 12};
    const std::uint8_t model13[2] = {13, 13};
    EXPECT_TRUE(TVwrKV372Xt().ApplyGprsFrame(Instrument(12), model12, 2));
    EXPECT_TRUE(TVwrKV372Xt().ApplyGprsFrame(Instrument(13), model13, 2));
    EXPECT_EQ(Stored(12), (std::pair {0, 6}));
    EXPECT_EQ(Stored(13), (std::pair {1, 6}));

    // KV372Xtv4: byte 2 the unit, byte 3 the sensor as 12 or 13.
    const std::uint8_t v4[4] = {44, 44, 1, 13};
    // The unit byte is taken as it is, while the sensor byte is translated: 13 becomes 1 and 12
    // becomes 0. The second frame takes both back to 0, so a zero must be stored like any other
    // value.
    EXPECT_TRUE(TVwrKV372Xtv4().ApplyGprsFrame(Instrument(44), v4, 4));
    EXPECT_EQ(Stored(44), (std::pair {1, 1}));
    const std::uint8_t v4standard[4] = {44, 44, 0, 12};
    EXPECT_TRUE(TVwrKV372Xtv4().ApplyGprsFrame(Instrument(44), v4standard, 4));
    EXPECT_EQ(Stored(44), (std::pair {0, 0}));

    // The data-logging models: byte 4, unsigned; tipo2 stays.
    const std::uint8_t logging[5] = {52, 52, 9, 9, 0xFE};
    EXPECT_TRUE(TVwrKV372XtDAT().ApplyGprsFrame(Instrument(52), logging, 5));
    EXPECT_EQ(Stored(52), (std::pair {0xFE, 6}));
    EXPECT_TRUE(TVwrKV372NDat().ApplyGprsFrame(Instrument(82), logging, 5));
    EXPECT_EQ(Stored(82), (std::pair {0xFE, 6}));
}

// Each frame is one byte short of what its model needs: four for KV372Xtv4, five for KV372XtDAT
// and two for KV372Xt. The first case matters most: its unit byte is there and only the sensor
// byte is missing, and still neither value may be taken.
TEST_F(KV372FrameTest, AFrameShorterThanItsTypeBytesChangesNothing)
{
    const std::uint8_t frame[5] = {44, 44, 1, 13, 1};
    EXPECT_FALSE(TVwrKV372Xtv4().ApplyGprsFrame(Instrument(44), frame, 3));
    EXPECT_FALSE(TVwrKV372XtDAT().ApplyGprsFrame(Instrument(52), frame, 4));
    EXPECT_FALSE(TVwrKV372Xt().ApplyGprsFrame(Instrument(12), frame, 1));
    EXPECT_EQ(Stored(44), (std::pair {5, 6}));
    EXPECT_EQ(Stored(52), (std::pair {5, 6}));
    EXPECT_EQ(Stored(12), (std::pair {5, 6}));
}

namespace {

// The family's dialog on an instrument of a local server, not connected.
class KV372AlarmsTest : public test::VirtualAlarmEditTest {
protected:
    // Pair 1 is fixed at 80 and -50, and the upper limit of pair 2 is the value that marks the
    // setup. The pairs are given as upper, then lower. The server owns the instrument, so the
    // pointer is good only until its list is cleared or the server goes.
    TInstrumento* Instrument(int tipo, int profile, int pair2Upper, std::pair<int, int> pair3,
                             std::pair<int, int> pair4)
    {
        TInstrumento* instrument = NewLocalInstrument(profile);
        instrument->Tipo = tipo;
        instrument->alarme1H = 80;
        instrument->alarme1L = -50;
        instrument->alarme2H = pair2Upper;
        instrument->alarme2L = 1;
        std::tie(instrument->alarme3H, instrument->alarme3L) = pair3;
        std::tie(instrument->alarme4H, instrument->alarme4L) = pair4;
        // A value that no slot shows, there to prove later that saving leaves the other limits
        // alone.
        instrument->alarme6L = -7;
        return instrument;
    }
};

} // namespace

// An upper limit of 2 or more in pair 2 marks the setup for the models here, except KV372XtDAT,
// where 2 is still normal and 3 is not. In the setup, pair 3 is the stage alarm and pair 4 the
// buzzer.
TEST_F(KV372AlarmsTest, TheDialogShowsTheAmbientPairOrTheSetupAlarms)
{
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        int tipo, profile, pair2Upper;
        std::pair<int, int> pair3, pair4;
        std::vector<std::string> calls;
    };
    // An alarm counts as set when either of its limits is not 0, so {0, -10} is shown. Alarms that
    // are set fill the slots from 0 up: with no stage alarm the buzzer moves to slot 0. A lone
    // alarm's caption has no space at its end, while two shown together both have one. Pair 3 is
    // the 2nd stage for KV372Xt and the 3rd for KV372NDat and KV372XtDAT.
    Case cases[] = {
        // Normal operation: pair 1, editable by a profile of 2 or less.
        {std::make_unique<TVwrKV372Xt>(), 0, 2, 1, {30, -10}, {40, 0},
         Join({Slot(0, true, " Ambient Temp ", 1, 80, -50), Spare(1, 1), Spare(2, 1), Spare(3, 1)})},
        {std::make_unique<TVwrKV372Xt>(), 0, 3, 0, {0, 0}, {0, 0},
         Join({Slot(0, false, " Ambient Temp ", 1, 80, -50), Spare(1, 1), Spare(2, 1), Spare(3, 1)})},
        {std::make_unique<TVwrKV372Xtv4>(), 1, 0, -5, {0, 0}, {0, 0},
         Join({Slot(0, true, " Ambient Temp ", 0, 80, -50), Spare(1, 0), Spare(2, 0), Spare(3, 0)})},
        // The setup case: the stage and buzzer alarms, read-only.
        {std::make_unique<TVwrKV372Xt>(), 0, 5, 5, {30, -10}, {40, 0},
         Join({Slot(0, false, " 2nd Stage  (Setup) ", 1, 30, -10), Slot(1, false, " Buzzer (Setup) ", 1, 40, 0),
               Spare(2, 1), Spare(3, 1)})},
        {std::make_unique<TVwrKV372Xt>(), 2, 0, 2, {0, -10}, {0, 0},
         Join({Slot(0, false, " 2nd Stage  (Setup)", 0, 0, -10), Spare(1, 0), Spare(2, 0), Spare(3, 0)})},
        {std::make_unique<TVwrKV372NDat>(), 0, 0, 2, {0, 0}, {40, 0},
         Join({Slot(0, false, " Buzzer (Setup)", 1, 40, 0), Spare(1, 1), Spare(2, 1), Spare(3, 1)})},
        {std::make_unique<TVwrKV372NDat>(), 0, 0, 2, {30, 0}, {40, 0},
         Join({Slot(0, false, " 3rd Stage  (Setup) ", 1, 30, 0), Slot(1, false, " Buzzer (Setup) ", 1, 40, 0),
               Spare(2, 1), Spare(3, 1)})},
        // KV372XtDAT marks its setup from 3 on.
        {std::make_unique<TVwrKV372XtDAT>(), 0, 0, 2, {30, 0}, {0, 0},
         Join({Slot(0, true, " Ambient Temp ", 1, 80, -50), Spare(1, 1), Spare(2, 1), Spare(3, 1)})},
        {std::make_unique<TVwrKV372XtDAT>(), 0, 0, 3, {30, 0}, {0, 0},
         Join({Slot(0, false, " 3rd Stage  (Setup)", 1, 30, 0), Spare(1, 1), Spare(2, 1), Spare(3, 1)})},
        // Neither alarm set: rows 0 and 1 keep the new dialog's state.
        {std::make_unique<TVwrKV372Xtv4>(), 0, 0, 9, {0, 0}, {0, 0}, Join({Spare(2, 1), Spare(3, 1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " pair 2 upper " + std::to_string(c.pair2Upper));
        c.viewer->EditVirtualAlarms(Instrument(c.tipo, c.profile, c.pair2Upper, c.pair3, c.pair4));
        // The comparison is with this case's calls alone, so the record must hold nothing from the
        // dialogs opened before it.
        EXPECT_EQ(dialogs.calls, c.calls);
    }
    // None of these dialogs is accepted, so nothing may have been sent and no message shown.
    EXPECT_TRUE(boxes.Boxes.empty());
}

// Profile 2 is the highest that may still edit, and an upper limit of 1 in pair 2 is the last
// value that is not a setup, so this is the edge of what can be saved.
TEST_F(KV372AlarmsTest, OkSendsTheAmbientPairAndKeepsTheOthers)
{
    const TVwrKV372Xt viewer;
    TInstrumento* instrument = Instrument(0, 2, 1, {30, -10}, {40, 0});
    // Not tested: a failing instrument still opens the dialog.
    instrument->Status = 3;
    // Plays the user while the dialog is open: new limits go into slot 0 and then OK is pressed.
    // It has to be set before the dialog is opened, because EditVirtualAlarms returns only when
    // the dialog has closed.
    dialogs.OnShow = [](FakeDialog& dialog) {
        dialog.Slots[0] = {.Lower = -20, .Upper = 95, .Decimals = 1};
        dialog.Accept();
    };
    viewer.EditVirtualAlarms(instrument);
    EXPECT_EQ(dialogs.made, 1);
    // The new limits are in the instrument even though sending them fails below. Memory is changed
    // whether or not the link is there.
    EXPECT_EQ(instrument->alarme1H, 95);
    EXPECT_EQ(instrument->alarme1L, -20);
    // The rest as the instrument had it, the setup marking in pair 2 included.
    EXPECT_EQ(instrument->alarme2H, 1);
    EXPECT_EQ(instrument->alarme2L, 1);
    EXPECT_EQ(instrument->alarme3H, 30);
    EXPECT_EQ(instrument->alarme4H, 40);
    EXPECT_EQ(instrument->alarme6L, -7);
    // They went to the link, which is not there.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Type, mtWarning);
    EXPECT_EQ(boxes.Boxes[0].Title, "Virtual Alarms");
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");
}

// Covers the ways in which a dialog must leave the instrument alone: OK by a user who may not
// edit, OK in the setup, cancel, an instrument that vanishes meanwhile, and none at all.
TEST_F(KV372AlarmsTest, ReadOnlySetupOrCancelChangesAndSendsNothing)
{
    const TVwrKV372XtDAT viewer;
    dialogs.OnShow = [](FakeDialog& dialog) {
        dialog.Slots[0] = {.Lower = -20, .Upper = 95, .Decimals = 1};
        dialog.Slots[1] = {.Lower = 1, .Upper = 2, .Decimals = 1};
        dialog.Accept();
    };
    // Profile 3 is the first that may not edit, and 3 in pair 2 is where the setup starts for this
    // model; 200 checks that there is no upper end to it. Both slots are filled in before OK, so a
    // save that went by slot number would show up in the limits.
    struct Case {
        int profile, pair2Upper;
    } cases[] = {{3, 0}, {0, 3}, {0, 200}};
    for (const Case& c : cases) {
        TInstrumento* instrument = Instrument(0, c.profile, c.pair2Upper, {30, -10}, {40, 0});
        viewer.EditVirtualAlarms(instrument);
        EXPECT_EQ(instrument->alarme1H, 80) << c.profile << " " << c.pair2Upper;
        EXPECT_EQ(instrument->alarme2H, c.pair2Upper);
        EXPECT_EQ(instrument->alarme3H, 30);
    }
    // Changes a limit but never accepts, which is how a cancelled dialog looks to the viewer.
    dialogs.OnShow = [](FakeDialog& dialog) { dialog.Slots[0].Upper = 500; };
    TInstrumento* instrument = Instrument(0, 0, 0, {0, 0}, {0, 0});
    viewer.EditVirtualAlarms(instrument);
    EXPECT_EQ(instrument->alarme1H, 80);
    EXPECT_TRUE(boxes.Boxes.empty());

    // An instrument freed while the dialog is open is left alone: OK on
    // limits to save says they were not, OK on the setup alarms or with the
    // server gone too (the data file or the program closed) says nothing.
    const struct {
        // Only the first case has something to tell: the user could edit, pressed OK, and the
        // server is still there without the instrument.
        int pair2Upper;
        bool serverGoes, told;
    } freed[] = {{0, false, true}, {3, false, false}, {0, true, false}};
    for (const auto& c : freed) {
        SCOPED_TRACE(std::to_string(c.pair2Upper) + (c.serverGoes ? " server freed" : " link lost"));
        // Messages pile up across dialogs, so the list is emptied for each case to count its own
        // alone.
        boxes.Boxes.clear();
        // The instrument is freed between the opening of the dialog and OK, so after the dialog
        // closes the viewer must find out whether it still exists before using the pointer. The
        // function captures the loop's case by reference and belongs to this round only.
        dialogs.OnShow = [&](FakeDialog& dialog) {
            if (c.serverGoes)
                server.reset();
            else
                server->Instruments.Clear();
            dialog.Accept();
        };
        viewer.EditVirtualAlarms(Instrument(0, 0, c.pair2Upper, {30, 0}, {0, 0}));
        ASSERT_EQ(boxes.Boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(boxes.Boxes[0].Title + ": " + boxes.Boxes[0].Text,
                      "Virtual Alarms: Connection with the Tavrol was lost");
        }
    }
    viewer.EditVirtualAlarms(nullptr);
    // Three dialogs from the first loop, one cancelled and three with freed instruments make
    // seven. The null instrument opened none.
    EXPECT_EQ(dialogs.made, 7);

    // The family fills its dialog only in its own run of it.
    const std::vector<std::string> calls = test::SlotCalls(viewer, *Instrument(0, 0, 0, {0, 0}, {0, 0}), false);
    EXPECT_TRUE(calls.empty());
}
