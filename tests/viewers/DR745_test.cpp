// The DR745, DR745V2 and DR765 temperature viewers: panels built and decoded,
// their GPRS frame rules and virtual-alarm slots.
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrDR745.h"
#include "viewers/VwrDR745V2.h"
#include "viewers/VwrDR765.h"

#include <memory>
#include <string>
#include <vector>

using test::FakeDialog;
using test::Fields;
using test::Join;
using test::Slot;
using test::Spare;

namespace {

using test::Celsius;
using test::Fahrenheit;

using DR745Test = test::ViewerTest;

// Puts the two displays in front of a model's lamps. CheckPanel pairs names with expected texts by
// position, so the rows in the tests below must list the ambient, the evaporator and then the
// lamps in the order of the lists that follow.
std::vector<std::string> Controls(const std::vector<std::string>& lamps)
{
    std::vector<std::string> controls = {"Ambiente", "Evaporador"};
    controls.insert(controls.end(), lamps.begin(), lamps.end());
    return controls;
}

// The fourth lamp is what sets the first two models apart: "ALRM" on DR745 and "AUX" on DR745V2.
// DR765 has the lamps of DR745 and "ECO" after them.
const std::vector<std::string> DR745Lamps = {"COMP", "FANS", "DEFR", "ALRM"};
const std::vector<std::string> DR745V2Lamps = {"COMP", "FANS", "DEFR", "AUX"};
const std::vector<std::string> DR765Lamps = {"COMP", "FANS", "DEFR", "ALRM", "ECO"};

} // namespace

// The three models share one unit rule: "tipo" 1 is °F, and the other values tried, 3, -1 and a
// missing field, are °C. This is not the rule of DR705Dat, where 3 means °F.
TEST_F(DR745Test, PanelsShowTheAmbientAndEvaporatorAndTheLamps)
{
    // One unit string is enough because both displays of a panel use the same. Names and captions
    // do not vary between these models, so they are written once in the loop.
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        std::string unit;
        std::vector<std::string> lamps;
    };
    Case cases[] = {
        {std::make_unique<TVwrDR745>(), {{"tipo", "1"}}, Fahrenheit, DR745Lamps},
        {std::make_unique<TVwrDR745>(), {{"tipo", "3"}}, Celsius, DR745Lamps},
        {std::make_unique<TVwrDR745V2>(), {}, Celsius, DR745V2Lamps},
        {std::make_unique<TVwrDR745V2>(), {{"tipo", "1"}}, Fahrenheit, DR745V2Lamps},
        {std::make_unique<TVwrDR765>(), {{"tipo", "1"}}, Fahrenheit, DR765Lamps},
        {std::make_unique<TVwrDR765>(), {{"tipo", "-1"}}, Celsius, DR765Lamps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " " + test::Describe(c.row));
        const auto panel = test::Built(*c.viewer, c.row);
        test::CheckLayout(*panel, {{"Ambiente", "Ambient", c.unit}, {"Evaporador", "Evaporator", c.unit}}, c.lamps);
    }
}

// "ETemp1" and "ETemp2" are separate fields, and a value other than 0 marks the sensor as failed:
// 3 and -1 both give "Err". The lamps follow the same idea, as "Defr" at 4 is on. In °F, -5 is
// -0.5 and shows "-1", since halves are rounded away from zero.
TEST_F(DR745Test, DR745FlagsEachSensorByItsOwnErrorField)
{
    const TVwrDR745 viewer;
    auto panel = test::Built(viewer, {});
    test::CheckPanel(
        viewer, *panel, Controls(DR745Lamps),
        {
            {{{"Temperatura1", "-185"}, {"Temperatura2", "-250"}, {"ETemp1", "3"}},
             {"Err", "-25.0", "off", "off", "off", "off"}},
            {{{"Temperatura1", "-185"}, {"Temperatura2", "-250"}, {"ETemp2", "-1"}, {"Comp", "1"}, {"Alrm", "1"}},
             {"-18.5", "Err", "on", "off", "off", "on"}},
            // No range test.
            {{{"Temperatura1", "32000"}, {"Temperatura2", "-32000"}, {"Fans", "1"}, {"Defr", "4"}},
             {"3200.0", "-3200.0", "off", "on", "on", "off"}},
            {{{"tipo", "1"}, {"Temperatura1", "755"}, {"Temperatura2", "-5"}}, {"76", "-1", "off", "off", "off", "off"}},
            // The other models' fields mean nothing here.
            {{{"Temp1", "100"}, {"Erros", "3"}, {"Flags3", "48"}}, {"0.0", "0.0", "off", "off", "off", "off"}},
        });
}

// In "Flags3", 16 marks the first sensor and 32 the second; 48 is both together. The value 15 sets
// the four bits below them and must leave both readings visible, 45 as "4.5" and -120 as "-12.0".
TEST_F(DR745Test, DR745V2FlagsItsSensorsInBitsOfFlags3)
{
    const TVwrDR745V2 viewer;
    auto panel = test::Built(viewer, {});
    test::CheckPanel(
        viewer, *panel, Controls(DR745V2Lamps),
        {
            {{{"Temp1", "45"}, {"Temp2", "-120"}, {"Flags3", "48"}}, {"Err", "Err", "off", "off", "off", "off"}},
            {{{"Temp1", "45"}, {"Temp2", "-120"}, {"Flags3", "15"}, {"Aux", "1"}}, {"4.5", "-12.0", "off", "off", "off", "on"}},
            {{{"Temp1", "45"}, {"Temp2", "-120"}, {"Flags3", "16"}, {"Comp", "1"}}, {"Err", "-12.0", "on", "off", "off", "off"}},
            {{{"Temp1", "45"}, {"Temp2", "-120"}, {"Flags3", "32"}}, {"4.5", "Err", "off", "off", "off", "off"}},
            // "Temperatura1" and "Temperatura2" are not this model's fields.
            {{{"Temperatura1", "45"}, {"Temperatura2", "-120"}, {"tipo", "1"}}, {"0", "0", "off", "off", "off", "off"}},
        });
}

// In "Erros", 1 marks the first sensor and 2 the second. The value 252 is a byte with the other
// six bits set, so it proves that those do not hide a reading. With "tipo" 1, 45 is 4.5 and shows
// "5", and -125 is -12.5 and shows "-13".
TEST_F(DR745Test, DR765FlagsItsSensorsInBitsOfErrosAndLightsEco)
{
    const TVwrDR765 viewer;
    auto panel = test::Built(viewer, {});
    test::CheckPanel(
        viewer, *panel, Controls(DR765Lamps),
        {
            {{{"Temperatura1", "45"}, {"Temperatura2", "-120"}, {"Erros", "2"}, {"Eco", "1"}},
             {"4.5", "Err", "off", "off", "off", "off", "on"}},
            {{{"Temperatura1", "45"}, {"Temperatura2", "-120"}, {"Erros", "1"}, {"Defr", "1"}},
             {"Err", "-12.0", "off", "off", "on", "off", "off"}},
            {{{"Temperatura1", "45"}, {"Temperatura2", "-120"}, {"Erros", "252"}, {"Fans", "1"}, {"Alrm", "1"}},
             {"4.5", "-12.0", "off", "on", "off", "on", "off"}},
            {{{"tipo", "1"}, {"Temperatura1", "45"}, {"Temperatura2", "-125"}}, {"5", "-13", "off", "off", "off", "off", "off"}},
        });
}

TEST_F(DR745Test, HintsShowPairOneOnAmbientAndPairTwoOnEvaporator)
{
    // Both pairs are loaded at once, so the two DR745 cases prove that a display picks its own
    // pair: 80 and -50 for the ambient, -15 and -250 for the evaporator.
    const test::Fields both = {{"alarme1H", "80"}, {"alarme1L", "-50"}, {"alarme2H", "-15"}, {"alarme2L", "-250"}};
    // With "tipo" 1 the limits lose their decimal like the readings: 75 is 7.5 and becomes "8",
    // -50 becomes "-5". The DR745V2 row for "Ambiente" has just pair 2 filled and expects an empty
    // hint.
    const test::HintCase cases[] = {
        {std::make_unique<TVwrDR745>(), both, "Ambiente", "Virtual Alarms\nUpper Limit: 8.0\nLower Limit: -5.0"},
        {std::make_unique<TVwrDR745>(), both, "Evaporador", "Virtual Alarms\nUpper Limit: -1.5\nLower Limit: -25.0"},
        {std::make_unique<TVwrDR745V2>(), {{"tipo", "1"}, {"alarme2H", "75"}, {"alarme2L", "-50"}}, "Ambiente", ""},
        {std::make_unique<TVwrDR745V2>(), {{"tipo", "1"}, {"alarme2H", "75"}, {"alarme2L", "-50"}}, "Evaporador",
         "Virtual Alarms\nUpper Limit: 8\nLower Limit: -5"},
        {std::make_unique<TVwrDR765>(), {{"alarme1H", "75"}, {"alarme1L", "-50"}}, "Ambiente",
         "Virtual Alarms\nUpper Limit: 7.5\nLower Limit: -5.0"},
        // The voltage pair gives no hint.
        {std::make_unique<TVwrDR765>(), {{"alarme3H", "2400"}, {"alarme3L", "1900"}}, "Ambiente", ""},
        {std::make_unique<TVwrDR765>(), {{"alarme3H", "2400"}, {"alarme3L", "1900"}}, "Evaporador", ""},
    };
    test::CheckHintCases(cases);
}

TEST_F(DR745Test, CaptionsInTheFourLanguages)
{
    // The evaporator caption has a second column for DR765, because it differs from the other two
    // models in language 4. In the other languages the columns are equal.
    struct Case {
        int language;
        const char* ambient;
        const char* evaporator;
        const char* evaporator765;
        const char* ambientTemp;
        const char* evaporatorTemp;
        const char* voltage;
    } cases[] = {
        {1, "Ambiente", "Evaporador", "Evaporador", "Temp Ambiente", "Temperatura Evaporador", "Tens\xE3o"},
        {2, "Ambient", "Evaporator", "Evaporator", "Ambient Temp", "Evaporator Temperature", "Voltage"},
        {3, "Ambiente", "Evaporador", "Evaporador", "Temp Ambiente", "Temperatura Evaporador", "Tensi\xF3n"},
        // French: the one DR765 text left untranslated shows in English.
        {4, "Ambiente", "\xC9vaporateur", "Evaporator", "Ambient Temp", "Temp\xE9rature \xC9vaporateur", "Voltage"},
    };
    for (const Case& c : cases) {
        UseLanguage(c.language);
        const TVwrDR745 dr745;
        const TVwrDR745V2 v2;
        const TVwrDR765 dr765;
        // The casts give the braced list a single element type. The addresses of three different
        // classes have no common type that the compiler would deduce for the loop by itself.
        for (const TVwrBaseInstrument* viewer : {static_cast<const TVwrBaseInstrument*>(&dr745),
                                                 static_cast<const TVwrBaseInstrument*>(&v2),
                                                 static_cast<const TVwrBaseInstrument*>(&dr765)}) {
            SCOPED_TRACE(std::string(viewer->ClassName()) + " language " + std::to_string(c.language));
            const auto panel = test::Built(*viewer, {});
            EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, "Ambiente")->DisplayLabel()->Caption(), c.ambient);
            // Comparing addresses finds the DR765 object, the one viewer that takes its expected
            // caption from the separate column.
            EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, "Evaporador")->DisplayLabel()->Caption(),
                      viewer == &dr765 ? c.evaporator765 : c.evaporator);
            EXPECT_EQ(viewer->ClassText("TEMPERATURA_AMBIENTE"), c.ambientTemp);
            EXPECT_EQ(viewer->ClassText("TEMPERATURA_EVAPORADOR"), c.evaporatorTemp);
        }
        // The key itself contains an accented letter, written as the Latin-1 byte \xC3. The escape
        // ends there because the letter O is not a hexadecimal digit. Changing the encoding of the
        // key would make the lookup miss.
        EXPECT_EQ(dr765.ClassText("TENS\xC3O"), c.voltage);
    }
}

TEST_F(DR745Test, GprsVariablesAndFrameLengths)
{
    // The four outputs have the same third value, 5, and are told apart by the last one: 1, 2, 4
    // and 8, a single bit each. The decimals passed in reach the two temperatures and nothing
    // else.
    const auto dr745 = [](int decimals) {
        return std::vector<test::GprsVariable> {{"Temperatura 1", 3, 9, decimals, 0},
                                                {"Temperatura 2", 3, 11, decimals, 0},
                                                {"Sa\xED" "da FANS", 0, 5, 0, 1},
                                                {"Sa\xED" "da COMP", 0, 5, 0, 2},
                                                {"Sa\xED" "da DEFR", 0, 5, 0, 4},
                                                {"Sa\xED" "da ALRM", 0, 5, 0, 8},
                                                {"Alarme - Sensor 1 desconectado", 0, 6, 0, 1},
                                                {"Alarme - Sensor 2 desconectado", 0, 6, 0, 2},
                                                {"Alarme - Excedido tempo de porta aberta", 0, 6, 0, 32}};
    };
    // The sensor alarms carry 16 and 32, the same bits that the panel test expects in "Flags3".
    // The fourth output is AUX instead of ALRM, in line with this model's lamps.
    const auto v2 = [](int decimals) {
        return std::vector<test::GprsVariable> {{"Temperatura 1", 3, 12, decimals, 0},
                                                {"Temperatura 2", 3, 14, decimals, 0},
                                                {"Sa\xED" "da FANS", 0, 5, 0, 1},
                                                {"Sa\xED" "da COMP", 0, 5, 0, 2},
                                                {"Sa\xED" "da DEFR", 0, 5, 0, 4},
                                                {"Sa\xED" "da AUX", 0, 5, 0, 8},
                                                {"Alarme - Sensor 1 desconectado", 0, 7, 0, 16},
                                                {"Alarme - Sensor 2 desconectado", 0, 7, 0, 32},
                                                {"Alarme - Excedido tempo de porta aberta", 0, 6, 0, 4}};
    };
    // The voltage has one decimal whatever is passed in, since "tipo" concerns the temperatures.
    // The output bits run the other way round than on DR745: COMP is 8 and ALRM is 1 here. The two
    // sensor alarms use 1 and 2, as "Erros" does in the panel test.
    const auto dr765 = [](int decimals) {
        return std::vector<test::GprsVariable> {{"Temperatura ambiente", 2, 27, decimals, 0},
                                                {"Temperatura do evaporador", 2, 25, decimals, 0},
                                                {"Tens\xE3o", 2, 163, 1, 0},
                                                {"Sa\xED" "da COMP", 0, 8, 0, 8},
                                                {"Sa\xED" "da FANS", 0, 8, 0, 4},
                                                {"Sa\xED" "da DEFR", 0, 8, 0, 2},
                                                {"Sa\xED" "da ALRM", 0, 8, 0, 1},
                                                {"Sa\xED" "da ECO", 0, 8, 0, 128},
                                                {"Entrada IN1", 0, 8, 0, 32},
                                                {"Entrada IN2", 0, 8, 0, 64},
                                                {"Alarme - Sensor 1 desconectado", 0, 6, 0, 1},
                                                {"Alarme - Sensor 2 desconectado", 0, 6, 0, 2},
                                                {"Alarme - Temperatura ambiente alta", 0, 6, 0, 4},
                                                {"Alarme - Temperatura ambiente baixa", 0, 6, 0, 8},
                                                {"Alarme - Tens\xE3o alta", 0, 6, 0, 64},
                                                {"Alarme - Tens\xE3o baixa", 0, 6, 0, 128},
                                                {"Alarme - Porta aberta", 0, 6, 0, 32},
                                                {"Alarme - Compressor alarmado", 0, 7, 0, 16},
                                                {"Alarme - Hor\xEDmetro alarmado", 0, 7, 0, 32},
                                                {"Alarme - Mem\xF3ria cheia", 0, 7, 0, 2},
                                                {"Alarme - Mem\xF3ria corrompida", 0, 7, 0, 4},
                                                {"Alarme - Controlador desprogramado", 0, 6, 0, 16}};
    };
    // Both forms of the list are checked for each model. Values 0, 2 and -1 give one decimal and 1
    // gives none, while the frame length stays the same within a model.
    const test::GprsCase cases[] = {
        {std::make_unique<TVwrDR745>(), 0, 93, dr745(1)},   {std::make_unique<TVwrDR745>(), 1, 93, dr745(0)},
        {std::make_unique<TVwrDR745V2>(), 2, 132, v2(1)},   {std::make_unique<TVwrDR745V2>(), 1, 132, v2(0)},
        {std::make_unique<TVwrDR765>(), -1, 167, dr765(1)}, {std::make_unique<TVwrDR765>(), 1, 167, dr765(0)},
    };
    test::CheckGprsCases(cases);
}

namespace {

class DR745FrameTest : public test::StoredInstrumentsTest {
protected:
    // The keys for Instrument() and Stored() below: 37 goes with DR745, 46 with DR765 and 59 with
    // DR745V2.
    void SetUp() override { Store({37, 46, 59}); }
};

} // namespace

// DR745 and DR745V2 copy byte 3. DR765 joins bytes 4 and 5 with the high byte first and reads them
// as a signed 16-bit number.
TEST_F(DR745FrameTest, TipoComesFromByteThreeOrTheSignedWordOfBytesFourAndFive)
{
    // One frame serves the three models: byte 3 is 1, and so is the word 0x00 0x01. The leading 37
    // does not stop DR745V2 or DR765 from taking it. DR745V2 gets a length of 4, the shortest that
    // still contains byte 3.
    const std::uint8_t frame[6] = {37, 37, 0, 1, 0x00, 0x01};
    EXPECT_TRUE(TVwrDR745().ApplyGprsFrame(Instrument(37), frame, 6));
    EXPECT_EQ(Stored(37), (std::pair {1, 6}));
    EXPECT_TRUE(TVwrDR745V2().ApplyGprsFrame(Instrument(59), frame, 4));
    EXPECT_EQ(Stored(59), (std::pair {1, 6}));
    EXPECT_TRUE(TVwrDR765().ApplyGprsFrame(Instrument(46), frame, 6));
    EXPECT_EQ(Stored(46), (std::pair {1, 6}));

    // 0xFF 0xFF must become -1, not 65535. Byte 3 holds 0x90 so that reading the wrong byte would
    // show up at once as 144.
    const std::uint8_t negative[6] = {46, 46, 0, 0x90, 0xFF, 0xFF};
    EXPECT_TRUE(TVwrDR765().ApplyGprsFrame(Instrument(46), negative, 6));
    EXPECT_EQ(Stored(46), (std::pair {-1, 6}));
    // Two different bytes settle the order: 0x01 0x02 is 0x102, or 258. The reverse order would
    // give 0x201, and dropping the high byte would give 2.
    const std::uint8_t wide[6] = {46, 46, 0, 0x90, 0x01, 0x02};
    EXPECT_TRUE(TVwrDR765().ApplyGprsFrame(Instrument(46), wide, 6));
    EXPECT_EQ(Instrument(46)->Tipo, 0x102);
    // The same frame read by DR745 yields byte 3 as an unsigned value: 0x90 is 144, not -112.
    EXPECT_TRUE(TVwrDR745().ApplyGprsFrame(Instrument(37), negative, 6));
    EXPECT_EQ(Stored(37), (std::pair {0x90, 6}));

    // Short frames change nothing.
    EXPECT_FALSE(TVwrDR765().ApplyGprsFrame(Instrument(46), frame, 5));
    // The length claims all six bytes, so this refusal is due to the null pointer alone. The call
    // above fails because five bytes do not reach byte 5, and the one below because three do not
    // reach byte 3.
    EXPECT_FALSE(TVwrDR765().ApplyGprsFrame(Instrument(46), nullptr, 6));
    EXPECT_FALSE(TVwrDR745V2().ApplyGprsFrame(Instrument(59), negative, 3));
    // The types stored before the refused frames are still there: 0x102 for DR765 and 1 for
    // DR745V2. The refused frames held other values, so a partial write would be noticed.
    EXPECT_EQ(Stored(46), (std::pair {0x102, 6}));
    EXPECT_EQ(Stored(59), (std::pair {1, 6}));
}

TEST_F(DR745Test, VirtualAlarmSlots)
{
    // The ambient slot is disabled even when the viewer may edit, as its pair belongs to the
    // setup; the flag therefore decides the evaporator slot alone. The voltage slot of DR765 is
    // disabled too, and its decimals stay 0 while those of the temperatures go from 1 to 0 with
    // "tipo".
    const test::SlotCase cases[] = {
        {std::make_unique<TVwrDR745>(), 0, false,
         Join({Slot(0, false, " Ambient Temp (Setup) ", 1, 80, -50),
               Slot(1, true, " Evaporator Temperature ", 1, 20, -10), Spare(2, 1), Spare(3, 1)})},
        {std::make_unique<TVwrDR745V2>(), 1, false,
         Join({Slot(0, false, " Ambient Temp (Setup) ", 0, 80, -50),
               Slot(1, true, " Evaporator Temperature ", 0, 20, -10), Spare(2, 0), Spare(3, 0)})},
        {std::make_unique<TVwrDR745V2>(), 2, true,
         Join({Slot(0, false, " Ambient Temp (Setup) ", 1, 80, -50),
               Slot(1, false, " Evaporator Temperature ", 1, 20, -10), Spare(2, 1), Spare(3, 1)})},
        // The voltage in whole volts, from the instrument's setup.
        {std::make_unique<TVwrDR765>(), 0, false,
         Join({Slot(0, false, " Ambient Temp (Setup) ", 1, 80, -50),
               Slot(1, true, " Evaporator Temperature ", 1, 20, -10), Slot(2, false, " Voltage (Setup) ", 0, 2400, 1900),
               Spare(3, 1)})},
        {std::make_unique<TVwrDR765>(), 1, true,
         Join({Slot(0, false, " Ambient Temp (Setup) ", 0, 80, -50),
               Slot(1, false, " Evaporator Temperature ", 0, 20, -10),
               Slot(2, false, " Voltage (Setup) ", 0, 2400, 1900), Spare(3, 0)})},
    };
    // The third pair is loaded for the three models, but DR765 alone may show 2400 and 1900. The
    // other two must present slot 2 as spare.
    test::CheckSlotCases(cases, {{80, -50}, {20, -10}, {2400, 1900}});

    // Portuguese captions.
    UseLanguage(1);
    TInstrumento instrument;
    // Slot 1 starts at index 3, so a slot takes three entries in the list and its SetupSlot call
    // is the first of them. Adding a call per slot would move these indexes.
    const std::vector<std::string> calls = test::SlotCalls(TVwrDR745(), instrument, false);
    EXPECT_EQ(calls[0], "SetupSlot 0 disabled ' Temp Ambiente (Setup) ' 1");
    EXPECT_EQ(calls[3], "SetupSlot 1 enabled ' Temperatura Evaporador ' 1");
}

namespace {

using DR745AlarmsTest = test::VirtualAlarmEditTest;

} // namespace

// OK writes back the whole set of pairs, not just the edited one. The setup pairs must therefore
// survive the trip through the dialog unchanged, or an edit of the evaporator would alter the
// ambient and voltage limits.
TEST_F(DR745AlarmsTest, OkChangesTheEvaporatorPairAndSendsTheSetupPairsAsLoaded)
{
    const TVwrDR765 viewer;
    const auto edit = [](FakeDialog& dialog) {
        // The read-only rows hold what they were loaded with.
        dialog.Slots[1] = {.Lower = -30, .Upper = 25, .Decimals = 1};
        dialog.Accept();
    };
    TInstrumento* instrument = NewLocalInstrument(0);
    instrument->Tipo = 0;
    instrument->alarme1H = 80;
    instrument->alarme3H = 2400;
    instrument->alarme3L = 1900;
    // Pair 5 has no slot in the dialog. It starts at 9 so that the check for 0 after OK proves it
    // was really written.
    instrument->alarme5H = 9;
    dialogs.OnShow = edit;
    viewer.EditVirtualAlarms(instrument);
    EXPECT_EQ(instrument->alarme1H, 80);
    // Slot 1 was loaded with the old pair 2 and overwritten by the script, so its upper limit of
    // 25 and lower limit of -30 must land in alarme2H and alarme2L.
    EXPECT_EQ(instrument->alarme2H, 25);
    EXPECT_EQ(instrument->alarme2L, -30);
    EXPECT_EQ(instrument->alarme3H, 2400);
    EXPECT_EQ(instrument->alarme3L, 1900);
    EXPECT_EQ(instrument->alarme5H, 0);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");

    // A profile above 2: the evaporator row is read-only too, and OK saves nothing.
    boxes.Boxes.clear();
    // The number is the user's profile, and 3 is the first one without the right to edit. The same
    // script still runs: it puts 25 into slot 1 and presses OK. So alarme2H staying at 20 shows
    // that the viewer ignores the result, not that nobody typed anything.
    TInstrumento* readOnly = NewLocalInstrument(3);
    readOnly->alarme2H = 20;
    viewer.EditVirtualAlarms(readOnly);
    EXPECT_EQ(dialogs.calls[3], "SetupSlot 1 disabled ' Evaporator Temperature ' 1");
    EXPECT_EQ(readOnly->alarme2H, 20);
    // No box appears because nothing was sent. In the editable case above, the attempt to send
    // ended in the message about the connection.
    EXPECT_TRUE(boxes.Boxes.empty());
}
