// The Calorix and OFK07 water-heating viewers: one panel and update for both,
// their GPRS variables, frame rules and virtual-alarm slots.
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrCalorix.h"
#include "viewers/VwrOFK07.h"

#include <memory>
#include <string>
#include <vector>

using test::Fields;
using test::PanelCase;
using Variable = test::GprsVariable;

namespace {

using test::Celsius;
using test::Fahrenheit;

using WaterHeatingTest = test::ViewerTest;

// Each call makes new viewers, Calorix first, owned by the returned vector. A range-for over the
// call keeps them alive to the end of the loop, and no longer.
std::vector<std::unique_ptr<TVwrBaseInstrument>> BothModels()
{
    std::vector<std::unique_ptr<TVwrBaseInstrument>> viewers;
    viewers.push_back(std::make_unique<TVwrCalorix>());
    viewers.push_back(std::make_unique<TVwrOFK07>());
    return viewers;
}

} // namespace

TEST_F(WaterHeatingTest, BothBuildTwoTemperaturesAndFourLampsInTheUnitOfTheBuildingRow)
{
    for (const auto& viewer : BothModels()) {
        SCOPED_TRACE(viewer->ClassName());
        for (const auto& [tipo, unit] : {std::pair {"0", Celsius}, {"1", Fahrenheit}, {"2", Celsius}}) {
            const auto panel = test::Built(*viewer, {{"tipo", tipo}});
            EXPECT_EQ(panel->height(), 40);
            EXPECT_EQ(test::DisplayNames(*panel), (std::vector<std::string> {"Agua", "Evaporador"}));
            EXPECT_EQ(test::LampNames(*panel), (std::vector<std::string> {"BOMBA", "VENT", "COMP1", "COMP2"}));
            const auto* water = test::Find<TqvLabeledDisplay>(*panel, "Agua");
            const auto* evaporator = test::Find<TqvLabeledDisplay>(*panel, "Evaporador");
            // Both displays stand in one row: water 20 pixels after the caption column, the
            // evaporator 20 pixels after the water display's right edge.
            EXPECT_EQ(water->x(), panel->CaptionMargin() + panel->CaptionWidth() + 20);
            EXPECT_EQ(evaporator->x(), water->x() + water->width() + 20);
            EXPECT_EQ(evaporator->y(), water->y());
            EXPECT_EQ(test::Shown(*panel, "Agua caption"), "Water");
            EXPECT_EQ(test::Shown(*panel, "Evaporador caption"), "Evaporator");
            EXPECT_EQ(test::Unit(*panel, "Agua"), unit) << tipo;
            EXPECT_EQ(test::Unit(*panel, "Evaporador"), unit) << tipo;
            for (const std::string& lamp : test::LampNames(*panel)) {
                const auto* output = test::Find<TqvOutputDisplay>(*panel, lamp);
                EXPECT_EQ(output->width(), 40);
                // isVisibleTo asks whether the lamp would show once the panel does, so it holds
                // even while the panel itself is not on screen.
                EXPECT_TRUE(output->isVisibleTo(panel.get()));
                EXPECT_EQ(output->parentWidget()->parentWidget(), panel.get());
            }
        }
    }
}

// ESensor1 belongs to the water and ESensor2 to the evaporator; a value other than zero, 1 and -1
// here, shows Err whatever the reading. Without an error even an extreme reading is shown, 32767
// as 3276.7. Lamps also take anything but zero as on, so 2 and -4 light them.
TEST_F(WaterHeatingTest, TemperaturesInTenthsWithTheirSensorErrorsAndNoRange)
{
    // Readings are tenths: 452 shows as 45.2. With tipo 1 they are rounded to whole degrees, 113.1
    // to 113 and -3.8 to -4.
    const std::vector<PanelCase> cases = {
        {{{"tipo", "0"}, {"TempAgua", "452"}, {"TempEvap", "-38"}}, {{"Agua", "45.2"}, {"Evaporador", "-3.8"}}},
        // Fahrenheit has no decimals; the unit stays the one the panel was built with.
        {{{"tipo", "1"}, {"TempAgua", "1131"}, {"TempEvap", "-38"}},
         {{"Agua", "113"}, {"Evaporador", "-4"}, {"Agua unit", Celsius}}},
        {{{"tipo", "2"}, {"TempAgua", "1131"}}, {{"Agua", "113.1"}}},
        {{{"TempAgua", "452"}, {"TempEvap", "99999"}, {"ESensor2", "1"}}, {{"Agua", "45.2"}, {"Evaporador", "Err"}}},
        {{{"TempAgua", "-32768"}, {"ESensor1", "-1"}, {"TempEvap", "32767"}},
         {{"Agua", "Err"}, {"Evaporador", "3276.7"}}},
        {{{"BOMBA", "1"}, {"COMP2", "-4"}}, {{"BOMBA", "on"}, {"VENT", "off"}, {"COMP1", "off"}, {"COMP2", "on"}}},
        {{{"VENT", "2"}, {"COMP1", "1"}}, {{"BOMBA", "off"}, {"VENT", "on"}, {"COMP1", "on"}, {"COMP2", "off"}}},
        // Everything absent: zero, no error, Celsius, lamps off.
        {{}, {{"Agua", "0.0"}, {"Evaporador", "0.0"}, {"VENT", "off"}}},
    };
    for (const auto& viewer : BothModels()) {
        // One panel per viewer takes all the cases, so an Err or a lit lamp from one row must be
        // cleared by a later one. The empty last row follows one that lights VENT, which shows
        // that absent fields are applied as zero, not skipped.
        auto panel = test::Built(*viewer, {});
        test::CheckPanel(*viewer, *panel, cases);
    }
}

// The alarme1 limits go into the water's hint and alarme2 into the evaporator's, in tenths: 600
// reads 60.0, and 1405 in Fahrenheit reads 141. The alarme3 pair appears in neither hint.
TEST_F(WaterHeatingTest, HintsNoDataAndNotResponding)
{
    for (const auto& viewer : BothModels()) {
        auto panel = test::Built(*viewer, {});
        // The order of the two rows matters: the second has equal evaporator limits, 3 and 3, and
        // expects the hint the first one wrote. Both send BOMBA as 1 because an absent lamp reads
        // as off and the checks below need it on.
        test::CheckPanel(*viewer, *panel,
                         {{{{"alarme1H", "600"}, {"alarme1L", "350"}, {"alarme2H", "5"}, {"alarme2L", "-100"},
                            {"alarme3H", "2400"}, {"alarme3L", "1900"}, {"BOMBA", "1"}},
                           {{"Agua hint", "Virtual Alarms\nUpper Limit: 60.0\nLower Limit: 35.0"},
                            {"Evaporador hint", "Virtual Alarms\nUpper Limit: 0.5\nLower Limit: -10.0"}}},
                          // Fahrenheit rounds the tenths; equal limits keep the last hint.
                          {{{"tipo", "1"}, {"alarme1H", "1405"}, {"alarme1L", "950"}, {"alarme2H", "3"},
                            {"alarme2L", "3"}, {"BOMBA", "1"}},
                           {{"Agua hint", "Virtual Alarms\nUpper Limit: 141\nLower Limit: 95"},
                            {"Evaporador hint", "Virtual Alarms\nUpper Limit: 0.5\nLower Limit: -10.0"}}}});
        // Both notices replace the temperature texts and leave the lamp in its last state.
        viewer->ShowNoData(panel.get());
        EXPECT_EQ(test::Text(*panel, "Agua"), "---");
        EXPECT_EQ(test::Text(*panel, "Evaporador"), "---");
        EXPECT_EQ(test::Lamp(*panel, "BOMBA"), "on");
        viewer->ShowNotResponding(panel.get());
        EXPECT_EQ(test::Text(*panel, "Agua"), "N/R");
        EXPECT_EQ(test::Lamp(*panel, "BOMBA"), "on");
    }
}

TEST_F(WaterHeatingTest, CaptionsInTheFourLanguages)
{
    struct Case {
        int language;
        const char* water;
        const char* evaporator;
        const char* voltageSlot;
    } cases[] = {
        {1, "\xC1gua", "Evaporador", " Tens\xE3o (Setup) "},
        {2, "Water", "Evaporator", " Voltage (Setup) "},
        {3, "Agua", "Evaporador", " Tensi\xF3n (Setup) "},
        {4, "Water", "Evaporator", " Voltage (Setup) "},
    };
    for (const Case& c : cases) {
        UseLanguage(c.language);
        for (const auto& viewer : BothModels()) {
            const auto panel = test::Built(*viewer, {});
            EXPECT_EQ(test::Shown(*panel, "Agua caption"), c.water) << c.language;
            EXPECT_EQ(test::Shown(*panel, "Evaporador caption"), c.evaporator) << c.language;
            // Setting up the four slots takes twelve calls, three for each, so slot 2 begins at
            // index 2 * 3 = 6.
            EXPECT_EQ(test::SlotCalls(*viewer, 0, false)[6], "SetupSlot 2 disabled '" + std::string(c.voltageSlot) + "' 0");
        }
    }
    UseLanguage(3);
    EXPECT_EQ(TVwrCalorix().ClassText("TEMPERATURA_DEGELO"), "Temperatura del Evaporador");
    UseLanguage(1);
    EXPECT_EQ(TVwrOFK07().ClassText("TEMPERATURA_AGUA"), "Temperatura \xC1gua");
}

TEST_F(WaterHeatingTest, VirtualAlarmSlotsWithTheVoltageAlwaysReadOnly)
{
    using test::Join;
    using test::Slot;
    for (const auto& viewer : BothModels()) {
        // The second number is the decimals expected of the slots: one for types 0 and 2, none for
        // type 1. The voltage slot has 0 for all three.
        for (const auto& [tipo, d] : {std::pair {0, 1}, {1, 0}, {2, 1}}) {
            for (bool readOnly : {false, true}) {
                // Slots 0 and 1 can be edited unless the dialog is read-only, while slots 2 and 3
                // are disabled either way. The limits differ from slot to slot and in sign, 11 and
                // -12, then 21 and -22, so swapped slots or swapped limits show up.
                EXPECT_EQ(test::SlotCalls(*viewer, tipo, readOnly),
                          Join({Slot(0, !readOnly, " Water Temperature ", d, 11, -12),
                                Slot(1, !readOnly, " Evaporator Temperature ", d, 21, -22),
                                Slot(2, false, " Voltage (Setup) ", 0, 31, -32), Slot(3, false, "", d, 0, 0)}))
                    << viewer->ClassName() << " tipo " << tipo << " read-only " << readOnly;
            }
        }
    }
}

// Both models list the same seven variables in the same order, but each OFK07 position is 2 higher
// and its frame 4 longer, 73 against 69. The four lamps share one position and differ in the last
// number, a mask for one of a byte's upper four bits.
TEST_F(WaterHeatingTest, GprsVariablesAndFrameLengths)
{
    // The argument is the decimals of the two temperatures; the voltage keeps 1. The lamp names
    // are split after \xED because the d and a that follow are hex digits and would be read as
    // part of the escape.
    const auto calorix = [](int d) {
        return std::vector<Variable> {{"Temperatura da \xE1gua", 3, 11, d, 0},
                                      {"Temperatura do Evaporador", 3, 9, d, 0},
                                      {"Tens\xE3o", 2, 7, 1, 0},
                                      {"Sa\xED" "da BOMBA", 0, 5, 0, 128},
                                      {"Sa\xED" "da VENT", 0, 5, 0, 64},
                                      {"Sa\xED" "da COMP1", 0, 5, 0, 32},
                                      {"Sa\xED" "da COMP2", 0, 5, 0, 16}};
    };
    const auto ofk07 = [](int d) {
        return std::vector<Variable> {{"Temperatura da \xC1gua", 3, 13, d, 0},
                                      {"Temperatura do Evaporador", 3, 11, d, 0},
                                      {"Tens\xE3o", 3, 9, 1, 0},
                                      {"Sa\xED" "da BOMBA", 0, 7, 0, 128},
                                      {"Sa\xED" "da VENT", 0, 7, 0, 64},
                                      {"Sa\xED" "da COMP1", 0, 7, 0, 32},
                                      {"Sa\xED" "da COMP2", 0, 7, 0, 16}};
    };
    const TVwrCalorix c;
    const TVwrOFK07 o;
    // 129 has its lowest bit set, yet it expects one decimal like type 0: that bit alone does not
    // select Fahrenheit here.
    for (const auto& [tipo, d] : {std::pair {0, 1}, {1, 0}, {129, 1}}) {
        EXPECT_EQ(test::Print(test::GprsVariables(c, tipo)), test::Print(calorix(d))) << tipo;
        EXPECT_EQ(test::Print(test::GprsVariables(o, tipo)), test::Print(ofk07(d))) << tipo;
    }
    TInstrumento instrument;
    EXPECT_EQ(c.GetGprsFrameLength(&instrument), 69);
    EXPECT_EQ(o.GetGprsFrameLength(&instrument), 73);
}

namespace {

using WaterHeatingFrameTest = test::StoredInstrumentsTest;

} // namespace

// Bytes count from zero. Calorix keeps bit 0, so 0x81 gives 1 and 0xFE gives 0; OFK07 keeps the
// full value, so 0x81 gives 129.
TEST_F(WaterHeatingFrameTest, CalorixTakesBitZeroOfByteTwoAndOFK07TheWholeByteFour)
{
    Store({29, 41});
    const TVwrCalorix calorix;
    const TVwrOFK07 ofk07;
    struct Case {
        const TVwrBaseInstrument& viewer;
        int model;
        // The byte a viewer must ignore often contradicts the one it reads: Calorix with 0x80 and
        // 0x01 expects 0, so taking byte 4 would fail.
        std::uint8_t byte2, byte4;
        int tipo;
    } cases[] = {
        {calorix, 29, 0x81, 0x00, 1}, {calorix, 29, 0x80, 0x01, 0}, {calorix, 29, 0xFE, 0x01, 0},
        {ofk07, 41, 0x01, 0x01, 1},   {ofk07, 41, 0x00, 0x81, 129}, {ofk07, 41, 0x01, 0x00, 0},
    };
    for (const Case& c : cases) {
        const std::uint8_t frame[6] = {static_cast<std::uint8_t>(c.model), static_cast<std::uint8_t>(c.model), c.byte2,
                                       0x55, c.byte4, 0x66};
        EXPECT_TRUE(c.viewer.ApplyGprsFrame(Instrument(c.model), frame, 6)) << c.viewer.ClassName();
        EXPECT_EQ(Stored(c.model), (std::pair {c.tipo, 6})) << c.viewer.ClassName();
    }
    // 129 reads as Celsius: one decimal.
    EXPECT_EQ(test::GprsVariables(ofk07, 129)[0].decimals, 1);

    // Without the database object the call reports failure, but the instrument in memory has
    // already taken the new type. The last round of each model expected 0, so the 1 (byte 2) and
    // the 7 (byte 4) come from this frame.
    ManipulaDadosDB = nullptr;
    const std::uint8_t frame[6] = {29, 29, 0x01, 0, 0x07, 0};
    EXPECT_FALSE(calorix.ApplyGprsFrame(Instrument(29), frame, 6));
    EXPECT_EQ(Instrument(29)->Tipo, 1);
    EXPECT_FALSE(ofk07.ApplyGprsFrame(Instrument(41), frame, 6));
    EXPECT_EQ(Instrument(41)->Tipo, 7);
}

namespace {

using WaterHeatingAlarmsTest = test::VirtualAlarmFlowTest;

} // namespace

TEST_F(WaterHeatingAlarmsTest, TheEditedLimitsGoIntoTheInstrument)
{
    const auto outcome = Edit(TVwrCalorix(), 0);
    // An ASSERT, since the lines below index into the calls and must not run on a shorter list.
    ASSERT_EQ(outcome.calls.size(), 12u);
    EXPECT_EQ(outcome.calls[0], "SetupSlot 0 enabled ' Water Temperature ' 1");
    EXPECT_EQ(outcome.calls[6], "SetupSlot 2 disabled ' Voltage (Setup) ' 0");
    // Every slot goes back as the dialog holds it, the read-only voltage too.
    EXPECT_EQ(outcome.pairs[0], (std::pair {100, -100}));
    // Entry n holds (n + 1) * 100 and its negative, so index 2 gives 300 and index 5, beyond the
    // four slots set up, gives 600.
    EXPECT_EQ(outcome.pairs[2], (std::pair {300, -300}));
    EXPECT_EQ(outcome.pairs[5], (std::pair {600, -600}));
}
