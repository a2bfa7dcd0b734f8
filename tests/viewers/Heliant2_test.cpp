// The Heliant2 solar viewers: the panels of the family built and updated,
// their GPRS variables, frame rules and virtual-alarm slots.
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrHeliant2.h"
#include "viewers/VwrHeliant2N.h"
#include "viewers/VwrHeliant2v2.h"
#include "viewers/VwrHeliant2v3.h"
#include "viewers/VwrHeliant2volt.h"
#include "viewers/VwrSunvolt.h"

#include <memory>
#include <string>
#include <vector>

using test::Fields;
using test::PanelCase;
using Variable = test::GprsVariable;

namespace {

using test::Celsius;
using test::Fahrenheit;

using Heliant2Test = test::ViewerTest;

using Names = std::vector<std::string>;

} // namespace

// Unlike a display that is hidden, a third sensor not fitted is not created here: its name is
// missing from the panel's list. Exactly 9999 leaves it out, and 9998 still builds it. The
// Heliant2 keeps three displays even then, because its third is the difference and not a sensor.
TEST_F(Heliant2Test, EachModelBuildsItsSensorsInOneRowAndItsOutputs)
{
    // "displays" and "captions" run in parallel, in the order of the row. "lamps" is the full list
    // of outputs, so an extra lamp fails the test as well as a missing one.
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        Fields row;
        Names displays;
        Names captions;
        Names lamps;
        std::string unit;
    };
    const Names three = {"Sensor1", "Sensor2", "Sensor3"};
    const Names numbered = {"Sensor 1", "Sensor 2", "Sensor 3"};
    const Names pumps = {"PUMP", "AUX1", "AUX2"};
    // "tipo" 1 gives Fahrenheit, while 0, 2 or a missing field gives Celsius. The Sunvolt differs
    // from the others in its captions and in having four outputs.
    Case cases[] = {
        {std::make_unique<TVwrHeliant2>(), {{"Temperatura3", "9999"}}, {"Sensor1", "Sensor2", "Difer"},
         {"S1 Temp.", "S2 Temp.", "Differ."}, pumps, Celsius},
        {std::make_unique<TVwrHeliant2>(), {{"tipo", "1"}}, {"Sensor1", "Sensor2", "Difer"},
         {"S1 Temp.", "S2 Temp.", "Differ."}, pumps, Fahrenheit},
        {std::make_unique<TVwrHeliant2v2>(), {}, three, numbered, pumps, Celsius},
        {std::make_unique<TVwrHeliant2v2>(), {{"tipo", "1"}, {"Temperatura3", "9998"}}, three, numbered, pumps,
         Fahrenheit},
        {std::make_unique<TVwrHeliant2v2>(), {{"Temperatura3", "9999"}}, {"Sensor1", "Sensor2"},
         {"Sensor 1", "Sensor 2"}, pumps, Celsius},
        {std::make_unique<TVwrHeliant2v3>(), {{"tipo", "2"}}, three, numbered, pumps, Celsius},
        {std::make_unique<TVwrHeliant2volt>(), {{"Temperatura3", "9999"}, {"tipo", "1"}}, {"Sensor1", "Sensor2"},
         {"Sensor 1", "Sensor 2"}, pumps, Fahrenheit},
        {std::make_unique<TVwrHeliant2N>(), {}, three, numbered, pumps, Celsius},
        {std::make_unique<TVwrSunvolt>(), {}, three, {"Sensor S1", "Sensor S2", "Sensor S3"},
         {"RL1", "RL2", "RL3", "RL4"}, Celsius},
        {std::make_unique<TVwrSunvolt>(), {{"Temperatura3", "9999"}}, {"Sensor1", "Sensor2"},
         {"Sensor S1", "Sensor S2"}, {"RL1", "RL2", "RL3", "RL4"}, Celsius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " " + test::Describe(c.row));
        const auto panel = test::Built(*c.viewer, c.row);
        EXPECT_EQ(panel->height(), 40);
        // Asserted because the loop below looks up each of these names and uses the pointer
        // without a further test.
        ASSERT_EQ(test::DisplayNames(*panel), c.displays);
        EXPECT_EQ(test::LampNames(*panel), c.lamps);
        int left = panel->CaptionMargin() + panel->CaptionWidth() + 20;
        // -1 means that no display has been seen yet; the first has nothing to be level with, so y
        // is compared from the second on.
        int top = -1;
        for (std::size_t i = 0; i < c.displays.size(); ++i) {
            const auto* display = test::Find<TqvLabeledDisplay>(*panel, c.displays[i]);
            EXPECT_EQ(display->x(), left) << c.displays[i];
            // The next position is computed from where this display really is, so one shifted
            // display does not make the rest of the row fail.
            left = display->x() + display->width() + 20;
            if (top >= 0) {
                EXPECT_EQ(display->y(), top) << c.displays[i];
            }
            top = display->y();
            EXPECT_EQ(display->DisplayLabel()->Caption(), c.captions[i]);
            EXPECT_EQ(test::Unit(*panel, c.displays[i]), c.unit);
        }
    }
}

// The models read sensor errors in two ways. The v2, v3 and volt use one field per sensor and
// ignore "Erros"; the Heliant2N and the Sunvolt use the bits of "Erros" and ignore the fields.
// Each table sets the other kind of error as well, to show that it has no effect.
TEST_F(Heliant2Test, SensorsInTenthsWithTheirErrorFieldsAndLamps)
{
    // The Heliant2v2 update, shared by the v3 and the volt.
    const std::vector<PanelCase> v2 = {
        {{{"tipo", "0"}, {"Temperatura1", "253"}, {"Temperatura2", "-35"}, {"Temperatura3", "9999"}},
         {{"Sensor1", "25.3"}, {"Sensor2", "-3.5"}, {"Sensor3", "999.9"}}},
        {{{"tipo", "1"}, {"Temperatura1", "723"}, {"Temperatura2", "-35"}},
         {{"Sensor1", "72"}, {"Sensor2", "-4"}, {"Sensor1 unit", Celsius}}},
        {{{"tipo", "2"}, {"Temperatura1", "723"}}, {{"Sensor1", "72.3"}}},
        {{{"Temperatura1", "100"}, {"ESensor1", "1"}, {"ESensor3", "-1"}, {"Erros", "2"}},
         {{"Sensor1", "Err"}, {"Sensor2", "0.0"}, {"Sensor3", "Err"}}},
        {{{"ESensor2", "5"}, {"PUMP", "1"}, {"AUX2", "3"}},
         {{"Sensor2", "Err"}, {"PUMP", "on"}, {"AUX1", "off"}, {"AUX2", "on"}}},
        {{{"AUX1", "1"}}, {{"PUMP", "off"}, {"AUX1", "on"}, {"AUX2", "off"}, {"Sensor1", "0.0"}}},
    };
    // Heliant2N and Sunvolt: the errors are the bits of "Erros".
    const std::vector<PanelCase> bits = {
        {{{"Temperatura1", "1"}, {"Temperatura2", "2"}, {"Temperatura3", "3"}, {"Erros", "4"}, {"ESensor1", "1"}},
         {{"Sensor1", "0.1"}, {"Sensor2", "0.2"}, {"Sensor3", "Err"}}},
        {{{"Temperatura1", "1"}, {"Temperatura2", "2"}, {"Temperatura3", "3"}, {"Erros", "3"}},
         {{"Sensor1", "Err"}, {"Sensor2", "Err"}, {"Sensor3", "0.3"}}},
        {{{"Temperatura3", "-3"}, {"Erros", "8"}, {"tipo", "1"}}, {{"Sensor1", "0"}, {"Sensor3", "0"}}},
    };
    // The v2 table also shows what an update leaves alone: with "tipo" 1 the number loses its
    // decimal, but the unit text stays Celsius, as it was set when the panel was built. A 9999
    // arriving in an update is shown as 999.9.
    for (const auto& viewer : std::initializer_list<std::shared_ptr<TVwrBaseInstrument>> {
             std::make_shared<TVwrHeliant2v2>(), std::make_shared<TVwrHeliant2v3>(),
             std::make_shared<TVwrHeliant2volt>()}) {
        // An empty row builds the third sensor too, which the tables need. The panel is reused for
        // all the cases, so a lamp or an "Err" of one case has to be cleared by the next.
        auto panel = test::Built(*viewer, {});
        test::CheckPanel(*viewer, *panel, v2);
    }
    const TVwrHeliant2N n;
    auto nPanel = test::Built(n, {});
    // Bit 0 of "Erros" is sensor 1, bit 1 sensor 2 and bit 2 sensor 3: the value 3 puts the first
    // two in error, 4 the third alone, and 8 none of them. With "tipo" 1 a reading of -3 is -0.3
    // and must show "0", without a minus sign.
    test::CheckPanel(n, *nPanel, bits);
    test::CheckPanel(n, *nPanel, {{{{"PUMP", "1"}, {"AUX1", "1"}}, {{"PUMP", "on"}, {"AUX1", "on"}, {"AUX2", "off"}}}});

    const TVwrSunvolt sunvolt;
    auto sunvoltPanel = test::Built(sunvolt, {});
    test::CheckPanel(sunvolt, *sunvoltPanel, bits);
    // The relays are fed from the fields of the other models: PUMP, AUX1 and AUX2 light RL1 to
    // RL3, and AUX3 lights RL4. Fields missing from a row switch their lamp off.
    test::CheckPanel(sunvolt, *sunvoltPanel,
                     {{{{"AUX3", "1"}, {"PUMP", "0"}}, {{"RL1", "off"}, {"RL2", "off"}, {"RL3", "off"}, {"RL4", "on"}}},
                      {{{"PUMP", "1"}, {"AUX1", "1"}, {"AUX2", "1"}},
                       {{"RL1", "on"}, {"RL2", "on"}, {"RL3", "on"}, {"RL4", "off"}}}});

    // A panel built without the third sensor writes nothing for it.
    auto two = test::Built(sunvolt, {{"Temperatura3", "9999"}});
    // The update carries a valid third reading, but the panel has no display for it. The update
    // must skip it and neither fail nor create one.
    test::CheckPanel(sunvolt, *two, {{{{"Temperatura3", "55"}, {"Temperatura2", "44"}}, {{"Sensor2", "4.4"}}}});
    EXPECT_EQ(test::Find<TqvLabeledDisplay>(*two, "Sensor3"), nullptr);
}

// The difference comes from its own field and is not computed from the two sensors: the last case
// sends no temperatures and still shows -46 as -5 in Fahrenheit. An error in either sensor
// replaces it with "Err", even when the field holds a value.
TEST_F(Heliant2Test, Heliant2ShowsTheDifferenceInErrorWhenEitherSensorIs)
{
    const TVwrHeliant2 viewer;
    auto panel = test::Built(viewer, {});
    test::CheckPanel(viewer, *panel,
                     {{{{"Temperatura1", "600"}, {"Temperatura2", "450"}, {"TemperaturaDif", "150"}},
                       {{"Sensor1", "60.0"}, {"Sensor2", "45.0"}, {"Difer", "15.0"}}},
                      {{{"Temperatura1", "600"}, {"Temperatura2", "450"}, {"ESensor2", "1"}},
                       {{"Sensor1", "60.0"}, {"Sensor2", "Err"}, {"Difer", "Err"}}},
                      {{{"Temperatura2", "450"}, {"ESensor1", "1"}, {"TemperaturaDif", "-4"}},
                       {{"Sensor1", "Err"}, {"Sensor2", "45.0"}, {"Difer", "Err"}}},
                      {{{"tipo", "1"}, {"TemperaturaDif", "-46"}, {"PUMP", "1"}, {"AUX2", "1"}},
                       {{"Difer", "-5"}, {"PUMP", "on"}, {"AUX1", "off"}, {"AUX2", "on"}}}});
}

// Pairs 1 to 3 belong to the three displays from left to right, so on the Heliant2 the third pair
// is the limit of the difference. The pairs are in tenths and follow "tipo" like the readings.
TEST_F(Heliant2Test, HintsOfPairsOneToThreeAndTheBlankedPanel)
{
    // PUMP is on in this row so that the lamp check at the end of the loop has a lit lamp to look
    // at.
    const Fields alarms = {{"alarme1H", "800"}, {"alarme1L", "-50"}, {"alarme2H", "905"}, {"alarme2L", "0"},
                           {"alarme3H", "120"}, {"alarme3L", "20"},  {"PUMP", "1"},       {"RL1", "1"}};
    // "third" is the object name of the display that takes pair 3.
    struct Case {
        std::unique_ptr<TVwrBaseInstrument> viewer;
        std::string third;
    };
    Case cases[] = {{std::make_unique<TVwrHeliant2>(), "Difer"},     {std::make_unique<TVwrHeliant2v2>(), "Sensor3"},
                    {std::make_unique<TVwrHeliant2v3>(), "Sensor3"}, {std::make_unique<TVwrHeliant2volt>(), "Sensor3"},
                    {std::make_unique<TVwrHeliant2N>(), "Sensor3"},  {std::make_unique<TVwrSunvolt>(), "Sensor3"}};
    for (const Case& c : cases) {
        auto panel = test::Built(*c.viewer, {});
        test::CheckPanel(*c.viewer, *panel,
                         {{alarms,
                           {{"Sensor1 hint", "Virtual Alarms\nUpper Limit: 80.0\nLower Limit: -5.0"},
                            {"Sensor2 hint", "Virtual Alarms\nUpper Limit: 90.5\nLower Limit: 0.0"},
                            {c.third + " hint", "Virtual Alarms\nUpper Limit: 12.0\nLower Limit: 2.0"}}}});
        Fields fahrenheit = alarms;
        // Added to a copy, so the limits and the lit lamp stay as they were and the unit alone
        // changes. 905 is 90.5 and shows 91: halves are rounded away from zero.
        fahrenheit.push_back({"tipo", "1"});
        test::CheckPanel(*c.viewer, *panel,
                         {{fahrenheit, {{"Sensor2 hint", "Virtual Alarms\nUpper Limit: 91\nLower Limit: 0"}}}});
        c.viewer->ShowNotResponding(panel.get());
        EXPECT_EQ(test::Text(*panel, "Sensor1"), "N/R") << c.viewer->ClassName();
        EXPECT_EQ(test::Text(*panel, c.third), "N/R") << c.viewer->ClassName();
        // Called straight after ShowNotResponding, so "---" must replace the "N/R" already on the
        // displays.
        c.viewer->ShowNoData(panel.get());
        EXPECT_EQ(test::Text(*panel, "Sensor2"), "---") << c.viewer->ClassName();
        const std::string firstLamp = test::LampNames(*panel)[0];
        // Both blanking calls leave the lamps as the last update set them. The first lamp is PUMP,
        // or RL1 on the Sunvolt.
        EXPECT_EQ(test::Lamp(*panel, firstLamp), "on") << c.viewer->ClassName();
    }
}

// Languages 1 and 3 share their texts here, and so do 2 and 4. The panel captions are read from
// the Heliant2 and the slot captions from the Sunvolt.
TEST_F(Heliant2Test, CaptionsInTheFourLanguages)
{
    struct Case {
        int language;
        const char* s1;
        const char* difer;
        const char* slot0;
        const char* slot3;
    } cases[] = {
        {1, "Temp. S1", "Difer.", " Temperatura S1 ", " Diferencial "},
        {2, "S1 Temp.", "Differ.", " S1 Temperature ", " Differential "},
        {3, "Temp. S1", "Difer.", " Temperatura S1 ", " Diferencial "},
        {4, "S1 Temp.", "Differ.", " S1 Temperature ", " Differential "},
    };
    for (const Case& c : cases) {
        // Set before the viewers and panels of this round are made, since their captions depend on
        // it.
        UseLanguage(c.language);
        const TVwrHeliant2 h2;
        const auto panel = test::Built(h2, {});
        EXPECT_EQ(test::Shown(*panel, "Sensor1 caption"), c.s1);
        EXPECT_EQ(test::Shown(*panel, "Difer caption"), c.difer);
        const TVwrSunvolt sunvolt;
        const auto calls = test::SlotCalls(sunvolt, 0, false);
        EXPECT_EQ(calls[0], "SetupSlot 0 enabled '" + std::string(c.slot0) + "' 1");
        // A slot takes three calls, for its setup, upper limit and lower limit, so the setup of
        // slot 3 is call 3 * 3 = 9. These viewers make no call ahead of slot 0 that would shift
        // the count.
        EXPECT_EQ(calls[9], "SetupSlot 3 enabled '" + std::string(c.slot3) + "' 1");
        // The Sunvolt's panel captions are the same in the four languages, though the captions of
        // its alarm slots are translated.
        EXPECT_EQ(test::Shown(*test::Built(sunvolt, {}), "Sensor3 caption"), "Sensor S3");
    }
}

// The dialog has four slots. Five of the viewers fill them with three sensors and the
// differential; the Heliant2 has two sensors and the difference, and leaves the fourth unused.
TEST_F(Heliant2Test, VirtualAlarmSlots)
{
    using test::Join;
    using test::Slot;
    // "e" tells whether the slots can be edited and "d" is the number of decimals. The limits
    // differ from slot to slot, so a slot loaded from the wrong pair would fail.
    const auto v2Slots = [](bool e, int d) {
        return Join({Slot(0, e, " S1 Temperature ", d, 11, -12), Slot(1, e, " S2 Temperature ", d, 21, -22),
                     Slot(2, e, " S3 Temperature ", d, 31, -32), Slot(3, e, " Differential ", d, 41, -42)});
    };
    // The viewers that share one slot layout; a change to the layout of one of them alone must
    // take it out of this list.
    std::shared_ptr<TVwrBaseInstrument> family[] = {
        std::make_shared<TVwrHeliant2v2>(), std::make_shared<TVwrHeliant2v3>(), std::make_shared<TVwrHeliant2volt>(),
        std::make_shared<TVwrHeliant2N>(), std::make_shared<TVwrSunvolt>()};
    for (const auto& viewer : family) {
        SCOPED_TRACE(viewer->ClassName());
        // Only "tipo" 0 has a decimal in the dialog (the panel shows one for 2).
        EXPECT_EQ(test::SlotCalls(*viewer, 0, false), v2Slots(true, 1));
        EXPECT_EQ(test::SlotCalls(*viewer, 1, false), v2Slots(true, 0));
        EXPECT_EQ(test::SlotCalls(*viewer, 2, false), v2Slots(true, 0));
        // Read-only changes nothing but the enabled state: captions, decimals and limits are still
        // loaded.
        EXPECT_EQ(test::SlotCalls(*viewer, 0, true), v2Slots(false, 1));
    }
    const TVwrHeliant2 h2;
    // -1 counts as whole degrees too, so the decimal depends on "tipo" being exactly 0 and not on
    // its lowest bit. The unused slot 3 is disabled with an empty caption and zero limits even
    // when the dialog can be edited, but it still gets the decimals of the others.
    for (const auto& [tipo, d] : {std::pair {0, 1}, {1, 0}, {-1, 0}})
        for (bool readOnly : {false, true})
            EXPECT_EQ(test::SlotCalls(h2, tipo, readOnly),
                      Join({Slot(0, !readOnly, " S1 Temp. ", d, 11, -12), Slot(1, !readOnly, " S2 Temp. ", d, 21, -22),
                            Slot(2, !readOnly, " Differ. ", d, 31, -32), Slot(3, false, "", d, 0, 0)}));
}

// A wrong position or mask would make an alarm rule watch another value without any error, so the
// full list of each model is compared, in order. Expected entries hold name, data type, position,
// decimals and mask.
TEST_F(Heliant2Test, GprsVariablesAndFrameLengths)
{
    // The four readings that most of the models start with: p1 to p3 are the positions of the
    // sensors, pd that of the differential, and d the decimals.
    const auto sensors = [](int p1, int p2, int p3, int pd, int d) {
        return std::vector<Variable> {{"Temperatura 1", 3, p1, d, 0},
                                      {"Temperatura 2", 3, p2, d, 0},
                                      {"Temperatura 3", 3, p3, d, 0},
                                      {"Diferencial", 3, pd, d, 0}};
    };
    // "f" is 1 for a frame with the clock byte and 0 without. That byte is inserted at 7, so bytes
    // 5 and 6 stay and whatever stood at 7 or later moves up by one: sensor 1 goes from 14 to 15
    // and the sensor alarms from byte 7 to byte 8.
    const auto v3 = [&](int f, int d) {
        auto list = sensors(14 + f, 12 + f, 10 + f, 8 + f, d);
        const std::vector<Variable> rest = {{"Sa\xED" "da PUMP", 0, 6, 0, 4},
                                            {"Sa\xED" "da AUX1", 0, 5, 0, 32},
                                            {"Sa\xED" "da AUX2", 0, 5, 0, 128},
                                            {"Alarme - Sensor 1 desconectado", 0, 7 + f, 0, 1},
                                            {"Alarme - Sensor 2 desconectado", 0, 7 + f, 0, 2},
                                            {"Alarme - Sensor 3 desconectado", 0, 7 + f, 0, 4},
                                            {"Alarme - Congelamento em S1", 0, 5, 0, 8},
                                            {"Alarme - Superaquecimetno em S1", 0, 7 + f, 0, 16},
                                            {"Alarme - Superaquecimetno em S2", 0, 7 + f, 0, 32},
                                            {"Alarme - Temperatura ambiente alta", 0, 7 + f, 0, 64},
                                            {"Alarme - Temperatura ambiente baixa", 0, 7 + f, 0, 128},
                                            {"Alarme - Controlador desprogramado", 0, 5, 0, 2}};
        list.insert(list.end(), rest.begin(), rest.end());
        // The clock alarm exists only in the longer frame and takes the byte 7 that the others
        // have left. It is appended, so the indexes of the earlier entries do not depend on "f".
        if (f)
            list.push_back({"Alarme - Rel\xF3gio desprogramado", 0, 7, 0, 1});
        return list;
    };
    // Starts from the v3 list without the clock byte, although the volt case below has "tipo2" 5:
    // the volt does not look at that field.
    auto volt = v3(0, 1);
    // Entry 10 comes after four readings, three outputs and three sensor alarms. Adding or moving
    // an entry in the v3 list means changing this index.
    volt[10].mask = 4; // the volt's freeze alarm is bit 2 of byte 5
    // This model keeps its bits by kind: outputs in byte 3, sensor alarms in byte 4 and
    // temperature alarms in byte 5, counted from mask 1 in each.
    std::vector<Variable> v2 = sensors(16, 14, 12, 10, 1);
    v2.insert(v2.end(), {{"Sa\xED" "da PUMP", 0, 3, 0, 1},
                         {"Sa\xED" "da AUX1", 0, 3, 0, 2},
                         {"Sa\xED" "da AUX2", 0, 3, 0, 4},
                         {"Alarme - Sensor 1 desconectado", 0, 4, 0, 1},
                         {"Alarme - Sensor 2 desconectado", 0, 4, 0, 2},
                         {"Alarme - Sensor 3 desconectado", 0, 4, 0, 4},
                         {"Alarme - Congelamento em S1", 0, 5, 0, 1},
                         {"Alarme - Superaquecimetno em S1", 0, 5, 0, 2},
                         {"Alarme - Superaquecimetno em S2", 0, 5, 0, 4}});
    // Two sensors and the difference, with 0 decimals because the case uses "tipo" 1. The sensor
    // alarms share byte 4 with the temperature alarms and come after them, at masks 8 and 16.
    const std::vector<Variable> h2 = {{"Temperatura 1", 3, 13, 0, 0},
                                      {"Temperatura 2", 3, 11, 0, 0},
                                      {"Diferencial", 3, 9, 0, 0},
                                      {"Sa\xED" "da PUMP", 0, 3, 0, 1},
                                      {"Sa\xED" "da AUX1", 0, 3, 0, 2},
                                      {"Sa\xED" "da AUX2", 0, 3, 0, 4},
                                      {"Alarme - Sensor 1 desconectado", 0, 4, 0, 8},
                                      {"Alarme - Sensor 2 desconectado", 0, 4, 0, 16},
                                      {"Alarme - Congelamento em S1", 0, 4, 0, 1},
                                      {"Alarme - Superaquecimetno em S1", 0, 4, 0, 2},
                                      {"Alarme - Superaquecimetno em S2", 0, 4, 0, 4}};
    // The clock alarm is a bit of byte 8 and needs no byte of its own, so list and length are the
    // same for "tipo2" 4 and 5.
    std::vector<Variable> n = sensors(15, 13, 11, 9, 1);
    n.insert(n.end(), {{"Sa\xED" "da PUMP", 0, 5, 0, 8},
                       {"Sa\xED" "da AUX1", 0, 5, 0, 32},
                       {"Sa\xED" "da AUX2", 0, 5, 0, 128},
                       {"Alarme - Sensor 1 desconectado", 0, 8, 0, 1},
                       {"Alarme - Sensor 2 desconectado", 0, 8, 0, 2},
                       {"Alarme - Sensor 3 desconectado", 0, 8, 0, 4},
                       {"Alarme - Superaquecimetno em S1", 0, 8, 0, 16},
                       {"Alarme - Superaquecimetno em S2", 0, 8, 0, 32},
                       {"Alarme - Congelamento em S1", 0, 8, 0, 64},
                       {"Alarme - Controlador desprogramado", 0, 5, 0, 2},
                       {"Alarme - Rel\xF3gio desprogramado", 0, 8, 0, 128}});
    // The frame carries more than the panel shows: a fourth temperature with its sensor alarm, and
    // two differentials. The relay bits are not in order, with RL2 in byte 7 and the other three
    // in byte 8.
    std::vector<Variable> sunvolt = {{"Temperatura 1", 3, 22, 1, 0},
                                     {"Temperatura 2", 3, 20, 1, 0},
                                     {"Temperatura 3", 3, 18, 1, 0},
                                     {"Temperatura 4", 3, 16, 1, 0},
                                     {"Diferencial S1-S2", 3, 14, 1, 0},
                                     {"Diferencial S1-S3", 3, 12, 1, 0},
                                     {"Sa\xED" "da RL1", 0, 8, 0, 32},
                                     {"Sa\xED" "da RL2", 0, 7, 0, 64},
                                     {"Sa\xED" "da RL3", 0, 8, 0, 1},
                                     {"Sa\xED" "da RL4", 0, 8, 0, 4},
                                     {"Alarme - Sensor 1 desconectado", 0, 5, 0, 1},
                                     {"Alarme - Sensor 2 desconectado", 0, 5, 0, 2},
                                     {"Alarme - Sensor 3 desconectado", 0, 5, 0, 4},
                                     {"Alarme - Sensor 4 desconectado", 0, 5, 0, 8},
                                     {"Alarme - Controlador desprogramado", 0, 7, 0, 4}};
    // The v3 cases set the limits of the clock rule: "tipo2" 4 and -1 give 98 bytes, 5 and 255
    // give 99. The decimals depend on "tipo" alone, so 2 has one decimal and 1 has none.
    struct Case {
        std::shared_ptr<TVwrBaseInstrument> viewer;
        int tipo, tipo2;
        std::vector<Variable> variables;
        int length;
    } cases[] = {
        {std::make_shared<TVwrHeliant2>(), 1, -1, h2, 63},
        {std::make_shared<TVwrHeliant2v2>(), 0, 9, v2, 78},
        {std::make_shared<TVwrHeliant2v3>(), 0, 4, v3(0, 1), 98},
        {std::make_shared<TVwrHeliant2v3>(), 2, 5, v3(1, 1), 99},
        {std::make_shared<TVwrHeliant2v3>(), 1, 255, v3(1, 0), 99},
        {std::make_shared<TVwrHeliant2v3>(), 1, -1, v3(0, 0), 98},
        {std::make_shared<TVwrHeliant2volt>(), 0, 5, volt, 112},
        {std::make_shared<TVwrHeliant2N>(), 0, 4, n, 142},
        {std::make_shared<TVwrHeliant2N>(), 0, 5, n, 142},
        {std::make_shared<TVwrSunvolt>(), 0, 0, sunvolt, 72},
    };
    for (const Case& c : cases) {
        // Compared as printed text, so a failure shows both lists and not just that they differ.
        EXPECT_EQ(test::Print(test::GprsVariables(*c.viewer, c.tipo, c.tipo2)), test::Print(c.variables))
            << c.viewer->ClassName() << " tipo2 " << c.tipo2;
        // The two type fields are the ones this test sets; the length must follow from them
        // without a server or an address.
        TInstrumento instrument;
        instrument.Tipo = c.tipo;
        instrument.Tipo2 = c.tipo2;
        EXPECT_EQ(c.viewer->GetGprsFrameLength(&instrument), c.length) << c.viewer->ClassName() << " " << c.tipo2;
    }
}

namespace {

using Heliant2FrameTest = test::StoredInstrumentsTest;

} // namespace

// The models differ in where the frame holds their type: the Heliant2 and v2 take "tipo" from byte
// 2, the others from byte 4. The v3 and the Heliant2N also take "tipo2" from byte 3.
TEST_F(Heliant2FrameTest, TypeBytesOfEachModelAreTakenAndStored)
{
    // One instrument per model code, each starting with "tipo" 5 and "tipo2" 6, so a field that
    // the frame does not change can be recognised.
    Store({15, 19, 35, 42, 56, 83});
    // Address, model, then bytes 2, 3 and 4.
    const std::uint8_t frame[6] = {0, 0, 0x02, 0x05, 0x01, 0x00};
    // "stored" is "tipo" and then "tipo2". {2, 6} means byte 2 was taken and "tipo2" left alone;
    // {1, 5} means bytes 4 and 3 were taken.
    struct Case {
        std::shared_ptr<TVwrBaseInstrument> viewer;
        int model;
        std::pair<int, int> stored;
    } cases[] = {
        {std::make_shared<TVwrHeliant2>(), 15, {2, 6}},   {std::make_shared<TVwrHeliant2v2>(), 19, {2, 6}},
        {std::make_shared<TVwrHeliant2v3>(), 35, {1, 5}}, {std::make_shared<TVwrHeliant2volt>(), 42, {1, 6}},
        {std::make_shared<TVwrSunvolt>(), 56, {1, 6}},    {std::make_shared<TVwrHeliant2N>(), 83, {1, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.viewer->ApplyGprsFrame(Instrument(c.model), frame, 6)) << c.viewer->ClassName();
        // Read back from the data file, so this fails if the new type reaches the instrument in
        // memory but is not saved.
        EXPECT_EQ(Stored(c.model), c.stored) << c.viewer->ClassName();
    }
    // The Heliant2v3 now has a clock and Fahrenheit: the frame grows, the decimals go.
    EXPECT_EQ(TVwrHeliant2v3().GetGprsFrameLength(Instrument(35)), 99);
    TqvAlarmVariaveisGprsList list;
    TVwrHeliant2v3().GetGprsAlarmVariables(&list, Instrument(35));
    EXPECT_EQ(list.Get(0)->CasasDecimais, 0);
    // Sensor 1 is at 14 without the clock byte and one further with it.
    EXPECT_EQ(list.Get(0)->PosPacote, 15);

    // With no data file open the types cannot be stored and the call returns false, yet the
    // instrument in memory has already taken them: 7 from byte 4 and 8 from byte 3. A false result
    // therefore does not mean that nothing changed.
    ManipulaDadosDB = nullptr;
    const std::uint8_t other[6] = {0, 0, 9, 8, 7, 0};
    EXPECT_FALSE(TVwrHeliant2N().ApplyGprsFrame(Instrument(83), other, 6));
    EXPECT_EQ(Instrument(83)->Tipo, 7);
    EXPECT_EQ(Instrument(83)->Tipo2, 8);
}

namespace {

using Heliant2AlarmsTest = test::VirtualAlarmFlowTest;

} // namespace

// Runs the whole path of an edit: the dialog is filled, its limits are changed and accepted, and
// the pairs are read back from the instrument.
TEST_F(Heliant2AlarmsTest, TheEditedLimitsGoIntoTheInstrument)
{
    const auto outcome = Edit(TVwrHeliant2N(), 2);
    // Four slots with three calls each. The size is asserted because entries 0 and 9 are read
    // below.
    ASSERT_EQ(outcome.calls.size(), 12u);
    EXPECT_EQ(outcome.calls[0], "SetupSlot 0 enabled ' S1 Temperature ' 0");
    EXPECT_EQ(outcome.calls[9], "SetupSlot 3 enabled ' Differential ' 0");
    // The pairs count from 0 here, so entry 3 is pair 4, the one behind the differential in slot
    // 3.
    EXPECT_EQ(outcome.pairs[3], (std::pair {400, -400}));
    // The hidden slots give back what the dialog holds for them.
    EXPECT_EQ(outcome.pairs[5], (std::pair {600, -600}));
}
