// The DR705 temperature viewers: panels built from a reply row (sensors not
// fitted left out) and decoded, their GPRS frame rules and virtual-alarm slots.
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrDR705Dat.h"
#include "viewers/VwrDR705max.h"
#include "viewers/VwrDR705time.h"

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

// DR705max and DR705time share these three lamp names. DR705Dat names its fan lamp "FAN", without
// the S, and adds "BUZZ" and "DOOR", so the two lists cannot be swapped.
const std::vector<std::string> ThreeLamps = {"REFR", "FANS", "DEFR"};
const std::vector<std::string> DatLamps = {"REFR", "FAN", "DEFR", "BUZZ", "DOOR"};

using DR705Test = test::ViewerTest;

} // namespace

// Builds a panel for each row and compares its displays and lamps. For DR705Dat, "Mode_D1_S3"
// picks the caption of the third display: 11 gives the differential, 12 the condenser, 13 a second
// "Evaporator", and 5 or no field "Sensor 3". A sensor counts as not fitted at exactly 9990: the
// last row has 9989 and -9990 and still expects all three displays.
TEST_F(DR705Test, PanelsShowTheirSensorsAndLamps)
{
    // The viewer is held by unique_ptr, so a Case can be moved but not copied. That is why the
    // loop below takes the cases by reference.
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        std::vector<test::DisplayLayout> displays;
        std::vector<std::string> lamps;
    };
    // Gives all the listed displays one unit, since DR705Dat shows its sensors in the same one.
    // The pairs are the control name, which stays fixed, and the caption, which depends on mode
    // and language.
    const auto dat = [](const std::string& unit, std::vector<std::pair<std::string, std::string>> shown) {
        std::vector<test::DisplayLayout> displays;
        for (const auto& [name, caption] : shown)
            displays.push_back({name, caption, unit});
        return displays;
    };
    // The unit rule differs by model. DR705time is in °F for "tipo" 1 and in °C for 3, while
    // DR705Dat is in °F for 3 and in °C for 2 or a missing field. DR705max stays in °C.
    Case cases[] = {
        // °C whatever "tipo" says.
        {std::make_unique<TVwrDR705max>(), {{"tipo", "1"}},
         {{"Temp1", "Temperature 1", Celsius}, {"Temp2", "Temperature 2", Celsius}}, ThreeLamps},
        {std::make_unique<TVwrDR705time>(), {{"tipo", "1"}},
         {{"Ambiente", "Ambient", Fahrenheit}, {"Evaporador", "Evaporator", Fahrenheit}}, ThreeLamps},
        {std::make_unique<TVwrDR705time>(), {{"tipo", "3"}},
         {{"Ambiente", "Ambient", Celsius}, {"Evaporador", "Evaporator", Celsius}}, ThreeLamps},
        // The third sensor captioned by its mode; an odd "tipo" is °F.
        {std::make_unique<TVwrDR705Dat>(), {{"tipo", "3"}, {"Mode_D1_S3", "11"}},
         dat(Fahrenheit, {{"Ambiente", "Ambient"}, {"Evaporador", "Evaporator"}, {"Condensador", "Differential (S3-S1)"}}),
         DatLamps},
        {std::make_unique<TVwrDR705Dat>(), {{"tipo", "2"}, {"Mode_D1_S3", "12"}},
         dat(Celsius, {{"Ambiente", "Ambient"}, {"Evaporador", "Evaporator"}, {"Condensador", "Condenser"}}), DatLamps},
        {std::make_unique<TVwrDR705Dat>(), {{"Mode_D1_S3", "13"}},
         dat(Celsius, {{"Ambiente", "Ambient"}, {"Evaporador", "Evaporator"}, {"Condensador", "Evaporator"}}), DatLamps},
        {std::make_unique<TVwrDR705Dat>(), {{"Mode_D1_S3", "5"}},
         dat(Celsius, {{"Ambiente", "Ambient"}, {"Evaporador", "Evaporator"}, {"Condensador", "Sensor 3"}}), DatLamps},
        // Sensors not fitted get no display; the next one moves left.
        {std::make_unique<TVwrDR705Dat>(), {{"Temp2", "9990"}},
         dat(Celsius, {{"Ambiente", "Ambient"}, {"Condensador", "Sensor 3"}}), DatLamps},
        {std::make_unique<TVwrDR705Dat>(), {{"Temp3", "9990"}, {"Mode_D1_S3", "12"}},
         dat(Celsius, {{"Ambiente", "Ambient"}, {"Evaporador", "Evaporator"}}), DatLamps},
        {std::make_unique<TVwrDR705Dat>(), {{"Temp2", "9990"}, {"Temp3", "9990"}},
         dat(Celsius, {{"Ambiente", "Ambient"}}), DatLamps},
        {std::make_unique<TVwrDR705Dat>(), {{"Temp2", "9989"}, {"Temp3", "-9990"}},
         dat(Celsius, {{"Ambiente", "Ambient"}, {"Evaporador", "Evaporator"}, {"Condensador", "Sensor 3"}}), DatLamps},
    };
    for (const Case& c : cases) {
        // Puts the class name and the row into a failure message. Without it a mismatch inside
        // CheckLayout would not tell which case it came from.
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " " + test::Describe(c.row));
        const auto panel = test::Built(*c.viewer, c.row);
        test::CheckLayout(*panel, c.displays, c.lamps);
    }
}

// Readings are tenths of a degree and both limits belong to the range: 750 shows "75.0" and -500
// shows "-50.0", while 751 and -501 show "Err". The sensors are judged apart, so in the fourth row
// one shows "Err" and the other "-5.5".
TEST_F(DR705Test, DR705maxTestsBothSensorsAgainstTheCelsiusRange)
{
    const TVwrDR705max viewer;
    auto panel = test::Built(viewer, {});
    // The expected texts follow the order of the control names given here. One panel takes all the
    // rows in turn, so the empty row at the end also shows that missing fields read as 0 and that
    // nothing stays from the row before. "Fan" at 2 lights its lamp: the value need not be 1.
    test::CheckPanel(viewer, *panel, {"Temp1", "Temp2", "REFR", "FANS", "DEFR"},
                     {
                         {{{"Temperatura1", "750"}, {"Temperatura2", "-500"}}, {"75.0", "-50.0", "off", "off", "off"}},
                         {{{"Temperatura1", "751"}, {"Temperatura2", "-501"}, {"Comp", "1"}},
                          {"Err", "Err", "on", "off", "off"}},
                         {{{"Temperatura1", "-500"}, {"Temperatura2", "750"}, {"Fan", "2"}, {"Def", "1"}},
                          {"-50.0", "75.0", "off", "on", "on"}},
                         // One decimal whatever "tipo" says.
                         {{{"tipo", "1"}, {"Temperatura1", "-501"}, {"Temperatura2", "-55"}},
                          {"Err", "-5.5", "off", "off", "off"}},
                         {{}, {"0.0", "0.0", "off", "off", "off"}},
                     });
}

// The limits apply to the raw tenths before formatting, and they change with the unit: -500 to 750
// in °C, -580 to 1670 in °F. So 751 is "Err" in °C but "75" in °F, where the text has no decimal.
// At the upper edge in °F, 1670 shows "167" and 1671 shows "Err".
TEST_F(DR705Test, DR705timeTestsTheRawReadingInEitherUnit)
{
    const TVwrDR705time viewer;
    // The panel is built from an empty row, yet the rows with "tipo" 1 expect °F limits and whole
    // degrees. The decoding must therefore take "tipo" from the row at hand and not remember it
    // from building.
    auto panel = test::Built(viewer, {});
    test::CheckPanel(
        viewer, *panel, {"Ambiente", "Evaporador", "REFR", "FANS", "DEFR"},
        {
            {{{"Temperatura1", "-500"}, {"Temperatura2", "750"}}, {"-50.0", "75.0", "off", "off", "off"}},
            {{{"Temperatura1", "-501"}, {"Temperatura2", "751"}, {"Comp", "1"}}, {"Err", "Err", "on", "off", "off"}},
            {{{"tipo", "1"}, {"Temperatura1", "-580"}, {"Temperatura2", "1670"}, {"Fan", "1"}},
             {"-58", "167", "off", "on", "off"}},
            {{{"tipo", "1"}, {"Temperatura1", "-581"}, {"Temperatura2", "1671"}, {"Def", "1"}},
             {"Err", "Err", "off", "off", "on"}},
            {{{"tipo", "1"}, {"Temperatura1", "751"}, {"Temperatura2", "-501"}}, {"75", "-50", "off", "off", "off"}},
            // Only "tipo" 1 is °F.
            {{{"tipo", "2"}, {"Temperatura1", "751"}, {"Temperatura2", "123"}}, {"Err", "12.3", "off", "off", "off"}},
        });
}

// "Erros" holds one bit per sensor: 1 for the first, 2 for the second, 4 for the third. The value
// 6 is 2 + 4, so the second and third show "Err"; 8 touches none of them. Whole degrees are
// rounded with halves away from zero: 755 is 75.5 and shows "76", -755 shows "-76".
TEST_F(DR705Test, DR705DatFlagsEachSensorByItsErrorBit)
{
    const TVwrDR705Dat viewer;
    auto panel = test::Built(viewer, {});
    // The order matters, as the expected texts below are matched to these names by position: three
    // displays first, then the five lamps.
    const std::vector<std::string> controls = {"Ambiente", "Evaporador", "Condensador", "REFR", "FAN",
                                               "DEFR",     "BUZZ",       "DOOR"};
    test::CheckPanel(
        viewer, *panel, controls,
        {
            {{{"Temp1", "-12"}, {"Temp2", "-250"}, {"Temp3", "405"}, {"Erros", "6"}},
             {"-1.2", "Err", "Err", "off", "off", "off", "off", "off"}},
            {{{"Temp1", "-12"}, {"Temp2", "-250"}, {"Temp3", "405"}, {"Erros", "1"}, {"REFR", "1"}, {"DOOR", "1"}},
             {"Err", "-25.0", "40.5", "on", "off", "off", "off", "on"}},
            // No range test.
            {{{"Temp1", "9990"}, {"Temp2", "-9999"}, {"Temp3", "32000"}, {"FANS", "1"}, {"DEFR", "1"}, {"BUZZ", "1"}},
             {"999.0", "-999.9", "3200.0", "off", "on", "on", "on", "off"}},
            // The "FAN" lamp shows the field "FANS", not a field "FAN".
            {{{"FAN", "1"}, {"Erros", "8"}}, {"0.0", "0.0", "0.0", "off", "off", "off", "off", "off"}},
            {{{"tipo", "3"}, {"Temp1", "755"}, {"Temp2", "-755"}, {"Temp3", "0"}},
             {"76", "-76", "0", "off", "off", "off", "off", "off"}},
            {{{"tipo", "2"}, {"Temp1", "755"}}, {"75.5", "0.0", "0.0", "off", "off", "off", "off", "off"}},
        });

    // A sensor not fitted at building stays without display.
    auto partial = test::Built(viewer, {{"Temp2", "9990"}});
    // The row now carries a normal "Temp2" of 20 and also sets error bit 2 for that sensor. Its
    // display was left out at building, so the update has to pass over it without creating it, and
    // still fill the other two: 10 gives "1.0" and 30 gives "3.0".
    test::Update(viewer, *partial, {{"Temp1", "10"}, {"Temp2", "20"}, {"Temp3", "30"}, {"Erros", "2"}});
    EXPECT_EQ(test::Text(*partial, "Ambiente"), "1.0");
    EXPECT_EQ(test::Find<TqvLabeledDisplay>(*partial, "Evaporador"), nullptr);
    EXPECT_EQ(test::Text(*partial, "Condensador"), "3.0");
}

// A hint shows the limits with the decimals its display uses. For DR705time with "tipo" 1, 75
// stands for 7.5 and is rounded to "8", and -50 gives "-5". DR705max keeps one decimal even with
// "tipo" 1, so 80 stays "8.0".
TEST_F(DR705Test, HintsShowEachDisplaysPairWithItsDecimals)
{
    // A case names the viewer, the row, the control to look at and its expected hint. The fourth
    // case fills pair 2 but looks at "Ambiente", which belongs to pair 1: with no limits there,
    // the hint must be empty.
    const test::HintCase cases[] = {
        {std::make_unique<TVwrDR705max>(), {{"tipo", "1"}, {"alarme1H", "80"}, {"alarme1L", "-50"}}, "Temp1",
         "Virtual Alarms\nUpper Limit: 8.0\nLower Limit: -5.0"},
        {std::make_unique<TVwrDR705max>(), {{"alarme2H", "-15"}, {"alarme2L", "-250"}}, "Temp2",
         "Virtual Alarms\nUpper Limit: -1.5\nLower Limit: -25.0"},
        {std::make_unique<TVwrDR705time>(), {{"tipo", "1"}, {"alarme2H", "75"}, {"alarme2L", "-50"}}, "Evaporador",
         "Virtual Alarms\nUpper Limit: 8\nLower Limit: -5"},
        {std::make_unique<TVwrDR705time>(), {{"alarme2H", "75"}, {"alarme2L", "-50"}}, "Ambiente", ""},
        {std::make_unique<TVwrDR705Dat>(), {{"alarme3H", "400"}, {"alarme3L", "100"}}, "Condensador",
         "Virtual Alarms\nUpper Limit: 40.0\nLower Limit: 10.0"},
        {std::make_unique<TVwrDR705Dat>(), {{"tipo", "5"}, {"alarme1H", "400"}, {"alarme1L", "100"}}, "Ambiente",
         "Virtual Alarms\nUpper Limit: 40\nLower Limit: 10"},
    };
    test::CheckHintCases(cases);
}

// Looks the texts up by key under language numbers 1 to 4. The accented texts are written as
// single Latin-1 bytes, so \xC9 is the capital E with acute accent; a UTF-8 literal in its place
// would not compare equal.
TEST_F(DR705Test, CaptionsInTheFourLanguages)
{
    struct Case {
        int language;
        const char* ambient;
        const char* evaporator;
        const char* temperature1;
        const char* differential;
        const char* condenser;
    } cases[] = {
        {1, "Ambiente", "Evaporador", "Temperatura 1", "Diferencial (S3-S1)", "Condensador"},
        {2, "Ambient", "Evaporator", "Temperature 1", "Differential (S3-S1)", "Condenser"},
        {3, "Ambiente", "Evaporador", "Temperatura 1", "Diferencial (S3-S1)", "Condensador"},
        {4, "Ambiente", "\xC9vaporateur", "Temperature 1", "Differential (S3-S1)", "Condenser"},
    };
    for (const Case& c : cases) {
        UseLanguage(c.language);
        const TVwrDR705time time;
        const TVwrDR705Dat dat;
        EXPECT_EQ(time.ClassText("AMBIENTE"), c.ambient) << c.language;
        EXPECT_EQ(time.ClassText("EVAPORADOR"), c.evaporator) << c.language;
        // The expected text for sensor 2 is derived from that of sensor 1. Both "Temperatura " and
        // "Temperature " are 12 characters long with the space, so 12 characters plus "2" give the
        // caption. A new language needs a caption with the same length before the digit, or this
        // line must change.
        EXPECT_EQ(TVwrDR705max().ClassText("TEMPERATURA_2"), std::string(c.temperature1, 12) + "2") << c.language;
        EXPECT_EQ(dat.ClassText("EVAPORADOR_2"), c.evaporator) << c.language;
        EXPECT_EQ(dat.ClassText("DIFERENCIAL"), c.differential) << c.language;
        EXPECT_EQ(dat.ClassText("CONDENSADOR"), c.condenser) << c.language;
        // This text is the same in the four languages, so it is a literal here and has no column
        // in the table.
        EXPECT_EQ(dat.ClassText("SENSOR_3"), "Sensor 3") << c.language;
    }
}

TEST_F(DR705Test, GprsVariablesAndFrameLengths)
{
    // The decimals apply to the two temperatures; the outputs and the alarm keep 0. The names are
    // split after \xED because "d" and "a" are hexadecimal digits too: written in one piece, the
    // escape would swallow them and give a wrong character.
    const auto time = [](int decimals) {
        return std::vector<test::GprsVariable> {{"Temperatura Ambiente", 3, 15, decimals, 0},
                                                {"Temperatura Evaporador", 3, 13, decimals, 0},
                                                {"Sa\xED" "da REFR", 0, 8, 0, 1},
                                                {"Sa\xED" "da FANS", 0, 7, 0, 1},
                                                {"Sa\xED" "da DEFR", 0, 6, 0, 1},
                                                {"Alarme - Fim degelo por tempo", 0, 9, 0, 1}};
    };
    // DR705time is listed twice to show that "tipo" 0 gives one decimal and "tipo" 1 none, with
    // the frame length unchanged at 67. DR705max keeps one decimal at "tipo" 1. DR705Dat has a
    // frame length, 179, but an empty list of variables.
    const test::GprsCase cases[] = {
        {std::make_unique<TVwrDR705max>(), 1, 62,
         {{"Temperatura Ambiente", 3, 11, 1, 0},
          {"Temperatura Evaporador", 3, 9, 1, 0},
          {"Sa\xED" "da REFR", 0, 4, 0, 1},
          {"Sa\xED" "da FANS", 0, 3, 0, 1},
          {"Sa\xED" "da DEFR", 0, 2, 0, 1}}},
        {std::make_unique<TVwrDR705time>(), 0, 67, time(1)},
        {std::make_unique<TVwrDR705time>(), 1, 67, time(0)},
        {std::make_unique<TVwrDR705Dat>(), 0, 179, {}},
    };
    test::CheckGprsCases(cases);
}

namespace {

class DR705FrameTest : public test::StoredInstrumentsTest {
protected:
    // These numbers are the keys that Instrument() and Stored() take in the test below: 2 is used
    // for DR705max, 6 for DR705time and 72 for DR705Dat.
    void SetUp() override { Store({2, 6, 72}); }
};

} // namespace

// DR705time derives the type from byte 1, where 7 gives 1 and 6 gives 0, and DR705Dat copies byte
// 4. The first number of Stored() is that type, so these checks cover the saved record and not
// just the object in memory.
TEST_F(DR705FrameTest, TypeFieldsComeFromTheModelByteOrByteFour)
{
    // A module reporting model 7 is served as model 6, in °F.
    const std::uint8_t model7[2] = {6, 7};
    EXPECT_TRUE(TVwrDR705time().ApplyGprsFrame(Instrument(6), model7, 2));
    EXPECT_EQ(Stored(6), (std::pair {1, 6}));
    const std::uint8_t model6[2] = {6, 6};
    EXPECT_TRUE(TVwrDR705time().ApplyGprsFrame(Instrument(6), model6, 2));
    EXPECT_EQ(Stored(6), (std::pair {0, 6}));
    // The order of the steps counts. The type was just set back to 0, and both refused calls carry
    // the model 7 frame, which would turn it into 1 if it were taken. A length of 1 is too short
    // to reach byte 1.
    EXPECT_FALSE(TVwrDR705time().ApplyGprsFrame(Instrument(6), model7, 1));
    EXPECT_FALSE(TVwrDR705time().ApplyGprsFrame(nullptr, model7, 2));
    EXPECT_EQ(Instrument(6)->Tipo, 0);

    // 0x83 has its top bit set, so it tells a signed from an unsigned reading: the stored type
    // must be 131, not -125. Five bytes are the least that contain byte 4, and the two-byte frame
    // below is refused.
    const std::uint8_t dat[5] = {72, 72, 0, 0, 0x83};
    EXPECT_TRUE(TVwrDR705Dat().ApplyGprsFrame(Instrument(72), dat, 5));
    EXPECT_EQ(Stored(72), (std::pair {0x83, 6}));
    EXPECT_FALSE(TVwrDR705Dat().ApplyGprsFrame(Instrument(72), model6, 2));

    // DR705max takes nothing and stores nothing.
    Instrument(2)->Description = "changed";
    // The same five bytes were accepted by DR705Dat above. Here the call returns false, and the
    // type stays at 5 both in memory and in the store.
    EXPECT_FALSE(TVwrDR705max().ApplyGprsFrame(Instrument(2), dat, 5));
    EXPECT_EQ(Instrument(2)->Tipo, 5);
    EXPECT_EQ(Stored(2), (std::pair {5, 6}));
}

// Compares the calls that set up the dialog's four slots. The number after the viewer is "tipo"
// and the flag after it means read-only: with true, the slots that have a caption are all
// disabled. DR705Dat counts "tipo" 2 as one decimal and 3 as none, while the DR705max dialog gives
// none for 2.
TEST_F(DR705Test, VirtualAlarmSlots)
{
    const test::SlotCase cases[] = {
        {std::make_unique<TVwrDR705max>(), 0, false,
         Join({Slot(0, true, " Temperature 1 ", 1, 80, -50), Slot(1, true, " Temperature 2 ", 1, 20, -10),
               Spare(2, 1), Spare(3, 1)})},
        // The dialog takes "tipo" 0 only for one decimal.
        {std::make_unique<TVwrDR705max>(), 2, true,
         Join({Slot(0, false, " Temperature 1 ", 0, 80, -50), Slot(1, false, " Temperature 2 ", 0, 20, -10),
               Spare(2, 0), Spare(3, 0)})},
        {std::make_unique<TVwrDR705time>(), 0, false,
         Join({Slot(0, true, " Ambient ", 1, 80, -50), Slot(1, true, " Evaporator ", 1, 20, -10), Spare(2, 1),
               Spare(3, 1)})},
        {std::make_unique<TVwrDR705time>(), 1, false,
         Join({Slot(0, true, " Ambient ", 0, 80, -50), Slot(1, true, " Evaporator ", 0, 20, -10), Spare(2, 0),
               Spare(3, 0)})},
        // The ambient pair is the instrument's setup: never edited here.
        {std::make_unique<TVwrDR705Dat>(), 2, false,
         Join({Slot(0, false, " Ambient (Setup) ", 1, 80, -50), Slot(1, true, " Evaporator ", 1, 20, -10),
               Slot(2, true, " Condenser ", 1, 300, 0), Spare(3, 1)})},
        {std::make_unique<TVwrDR705Dat>(), 3, true,
         Join({Slot(0, false, " Ambient (Setup) ", 0, 80, -50), Slot(1, false, " Evaporator ", 0, 20, -10),
               Slot(2, false, " Condenser ", 0, 300, 0), Spare(3, 0)})},
    };
    // These are the upper and lower limits loaded into pairs 1 to 4. Pairs 3 and 4 are filled for
    // all the viewers, so a model with fewer sensors must still show its unused slots as spare:
    // 300 may appear for DR705Dat, 99 for none.
    test::CheckSlotCases(cases, {{80, -50}, {20, -10}, {300, 0}, {99, 0}});
}

namespace {

using DR705AlarmsTest = test::VirtualAlarmEditTest;

} // namespace

// Slots count from 0 and pairs from 1, so slot 1 ends in alarme2H and alarme2L, and slot 2 in
// alarme3H and alarme3L. The script leaves slot 0 alone, and its pair must come back as 80 and
// -50.
TEST_F(DR705AlarmsTest, OkGivesBackTheSetupPairAsLoadedAndTheEditedOnes)
{
    const TVwrDR705Dat viewer;
    TInstrumento* instrument = NewLocalInstrument(2);
    instrument->Tipo = 0;
    instrument->alarme1H = 80;
    instrument->alarme1L = -50;
    instrument->alarme2H = 20;
    // Pairs 4 and 6 start with values other than 0 on purpose. Otherwise the checks for 0 at the
    // end would pass even if OK did not write those pairs at all.
    instrument->alarme4H = 99;
    instrument->alarme6L = -7;
    // Plays the user: it runs when the dialog is shown, fills two slots and presses OK. The
    // designated initializers must keep the order in which the members are declared, and they
    // replace the whole slot, so a member not named falls back to its default.
    dialogs.OnShow = [](FakeDialog& dialog) {
        dialog.Slots[1] = {.Lower = -30, .Upper = 25, .Decimals = 1};
        dialog.Slots[2] = {.Lower = 100, .Upper = 400, .Decimals = 1};
        dialog.Accept();
    };
    viewer.EditVirtualAlarms(instrument);
    EXPECT_EQ(instrument->alarme1H, 80);
    EXPECT_EQ(instrument->alarme1L, -50);
    EXPECT_EQ(instrument->alarme2H, 25);
    EXPECT_EQ(instrument->alarme2L, -30);
    EXPECT_EQ(instrument->alarme3H, 400);
    EXPECT_EQ(instrument->alarme3L, 100);
    // The spare and hidden slots' pairs go as 0.
    EXPECT_EQ(instrument->alarme4H, 0);
    EXPECT_EQ(instrument->alarme6L, 0);
    // One message is expected, about the lost connection. The new limits are in the local
    // instrument all the same, as the checks above show.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Connection with the Tavrol was lost");

    // A failing instrument gets the warning only.
    boxes.Boxes.clear();
    // The status is tested before the dialog is made, so the count of dialogs stays at 1 from the
    // first call. The boxes were cleared first so that the single box found here can only be the
    // warning.
    instrument->Status = 3;
    viewer.EditVirtualAlarms(instrument);
    EXPECT_EQ(dialogs.made, 1);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "Instrument is in maintenance or has a problem");
}
