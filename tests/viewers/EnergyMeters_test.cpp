// The energy meter viewers: the Vectral and Voltaris phase monitors, the
// Relvane line monitor and the Wattrek meter; panels, GPRS variables, frames
// and virtual-alarm slots.
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrRelvane.h"
#include "viewers/VwrVectral.h"
#include "viewers/VwrVoltarisV2.h"
#include "viewers/VwrVoltarisV3.h"
#include "viewers/VwrWattrek.h"

#include <memory>
#include <string>
#include <vector>

using test::Fields;
using test::PanelCase;
using Variable = test::GprsVariable;

namespace {

using EnergyMetersTest = test::ViewerTest;
using Names = std::vector<std::string>;

// These three viewers share panel layout, captions and alarm slots, so the tests run them through
// one loop. Each call makes new objects, held through the base class; where behaviour differs,
// ClassName tells them apart.
std::vector<std::shared_ptr<TVwrBaseInstrument>> PhaseMonitors()
{
    return {std::make_shared<TVwrVectral>(), std::make_shared<TVwrVoltarisV2>(), std::make_shared<TVwrVoltarisV3>()};
}

} // namespace

TEST_F(EnergyMetersTest, PhaseMonitorsBuildThePhasesInUse)
{
    // Phase R is there whatever the count says: a missing field, 1 and -1 all give one display. S
    // needs at least 2 and T at least 3, and a count of 4 adds nothing more.
    const std::pair<Fields, Names> cases[] = {
        {{}, {"FaseR"}},
        {{{"QtdFases", "1"}}, {"FaseR"}},
        {{{"QtdFases", "2"}}, {"FaseR", "FaseS"}},
        {{{"QtdFases", "3"}}, {"FaseR", "FaseS", "FaseT"}},
        {{{"QtdFases", "4"}}, {"FaseR", "FaseS", "FaseT"}},
        {{{"QtdFases", "-1"}}, {"FaseR"}},
    };
    const Names captions = {"Phase R", "Phase S", "Phase T"};
    for (const auto& viewer : PhaseMonitors()) {
        for (const auto& [row, names] : cases) {
            SCOPED_TRACE(std::string(viewer->ClassName()) + " " + test::Describe(row));
            const auto panel = test::Built(*viewer, row);
            EXPECT_EQ(panel->height(), 40);
            // The names must match before the loop below, which looks each one up and dereferences
            // the result.
            ASSERT_EQ(test::DisplayNames(*panel), names);
            EXPECT_EQ(test::LampNames(*panel), Names {"RELAY"});
            // The expected left edge is carried along: 20 after the caption area for the first
            // display, then the width of each display plus 20 for the next.
            int left = panel->CaptionMargin() + panel->CaptionWidth() + 20;
            for (std::size_t i = 0; i < names.size(); ++i) {
                const auto* display = test::Find<TqvLabeledDisplay>(*panel, names[i]);
                EXPECT_EQ(display->x(), left);
                left += display->width() + 20;
                // The list of captions covers three phases and is read by index, which works
                // because phases are added in the order R, S, T.
                EXPECT_EQ(display->DisplayLabel()->Caption(), captions[i]);
                EXPECT_EQ(test::Unit(*panel, names[i]), "Vac");
            }
        }
    }
}

TEST_F(EnergyMetersTest, PhaseVoltagesInWholeVoltsWithTheirErrors)
{
    // Voltages are shown as they come, without scaling or an upper cap, so 99999 appears in full.
    // Fields left out count as 0, which is why T reads 0 and the relay lamp is off in the second
    // case.
    const std::vector<PanelCase> common = {
        {{{"VoltR", "221"}, {"VoltS", "0"}, {"VoltT", "-5"}, {"OUT1", "1"}},
         {{"FaseR", "221"}, {"FaseS", "0"}, {"FaseT", "-5"}, {"RELAY", "on"}}},
        {{{"VoltR", "99999"}}, {{"FaseR", "99999"}, {"FaseT", "0"}, {"RELAY", "off"}}},
    };
    // Vectral and VoltarisV2: one error field per phase.
    const std::vector<PanelCase> fields = {
        {{{"VoltR", "220"}, {"VoltS", "219"}, {"VoltT", "218"}, {"EFaseS", "1"}, {"Erros", "7"}},
         {{"FaseR", "220"}, {"FaseS", "Err"}, {"FaseT", "218"}}},
        {{{"EFaseR", "-1"}, {"EFaseT", "2"}}, {{"FaseR", "Err"}, {"FaseS", "0"}, {"FaseT", "Err"}}},
    };
    // VoltarisV3: the bits of "Erros".
    const std::vector<PanelCase> bits = {
        {{{"VoltR", "220"}, {"VoltS", "219"}, {"VoltT", "218"}, {"Erros", "2"}, {"EFaseR", "1"}},
         {{"FaseR", "220"}, {"FaseS", "Err"}, {"FaseT", "218"}}},
        {{{"Erros", "4"}}, {{"FaseR", "0"}, {"FaseS", "0"}, {"FaseT", "Err"}}},
        {{{"Erros", "9"}}, {{"FaseR", "Err"}, {"FaseS", "0"}, {"FaseT", "0"}}},
    };
    for (const auto& viewer : PhaseMonitors()) {
        // All three phases are requested, since the cases below expect texts on S and T as well.
        auto panel = test::Built(*viewer, {{"QtdFases", "3"}});
        test::CheckPanel(*viewer, *panel, common);
        // The two groups read errors from different fields, and each set of cases also fills the
        // field that must be ignored. With per-phase fields any nonzero value is an error, -1 and
        // 2 included, and "Erros" 7 has no effect. With bits, 2 marks S and 4 marks T; 9 sets bits
        // 0 and 3, of which just bit 0 matters and marks R.
        test::CheckPanel(*viewer, *panel, std::string(viewer->ClassName()) == "TVwrVoltarisV3" ? bits : fields);
        // Limits are stored in tenths but shown in whole volts, so 2455 rounds up to 246. Pair 2
        // is absent, which makes both its limits 0, and equal limits give no hint.
        test::CheckPanel(*viewer, *panel,
                         {{{{"alarme1H", "2500"}, {"alarme1L", "1900"}, {"alarme3H", "2455"}, {"alarme3L", "0"}},
                           {{"FaseR hint", "Virtual Alarms\nUpper Limit: 250\nLower Limit: 190"},
                            {"FaseS hint", ""},
                            {"FaseT hint", "Virtual Alarms\nUpper Limit: 246\nLower Limit: 0"}}}});
        viewer->ShowNotResponding(panel.get());
        EXPECT_EQ(test::Text(*panel, "FaseS"), "N/R");
        // A panel of phase R alone takes the other phases' values nowhere.
        auto single = test::Built(*viewer, {});
        // The update has to cope with a value for a phase that has no display, and must not create
        // one for it.
        test::CheckPanel(*viewer, *single, {{{{"VoltR", "127"}, {"VoltS", "128"}}, {{"FaseR", "127"}}}});
        EXPECT_EQ(test::Find<TqvLabeledDisplay>(*single, "FaseS"), nullptr);
    }
}

// Standby outranks the error fields, which in turn outrank the measured voltage. The cases below
// build this up: plain values first, then one phase in error, then standby together with an error.
TEST_F(EnergyMetersTest, RelvaneShowsOffOnEveryPhaseInStandby)
{
    const TVwrRelvane viewer;
    auto panel = test::Built(viewer, {});
    EXPECT_EQ(panel->height(), 40);
    EXPECT_EQ(test::DisplayNames(*panel), (Names {"FaseRS", "FaseST", "FaseTR"}));
    EXPECT_EQ(test::LampNames(*panel), (Names {"OUT", "SEL", "INV", "ALRM"}));
    EXPECT_EQ(test::Shown(*panel, "FaseST caption"), "ST Voltage");
    EXPECT_EQ(test::Unit(*panel, "FaseTR"), "Vac");
    const auto* rs = test::Find<TqvLabeledDisplay>(*panel, "FaseRS");
    // As on the other panels, neighbouring displays are 20 apart, measured from the right edge of
    // the left one.
    EXPECT_EQ(test::Find<TqvLabeledDisplay>(*panel, "FaseST")->x(), rs->x() + rs->width() + 20);
    // The fields are named by single phases but feed the line displays: VoltR goes to FaseRS,
    // VoltS to FaseST, VoltT to FaseTR. An error in EFaseR therefore blanks FaseRS alone. Any
    // nonzero "STANDBY" counts, -1 too. OUT1 lights OUT and INV lights its own lamp, while OUT2
    // and OUT3 together light SEL and ALRM. Alarm limits are tenths, so 4000 reads 400.
    test::CheckPanel(viewer, *panel,
                     {{{{"STANDBY", "0"}, {"EFaseR", "0"}, {"VoltR", "380"}, {"VoltS", "381"}, {"VoltT", "379"}},
                       {{"FaseRS", "380"}, {"FaseST", "381"}, {"FaseTR", "379"}}},
                      {{{"EFaseR", "1"}, {"VoltR", "380"}, {"VoltS", "381"}}, {{"FaseRS", "Err"}, {"FaseST", "381"}}},
                      {{{"STANDBY", "1"}, {"EFaseR", "1"}, {"VoltR", "380"}, {"VoltS", "381"}},
                       {{"FaseRS", "Off"}, {"FaseST", "Off"}, {"FaseTR", "Off"}}},
                      {{{"STANDBY", "-1"}, {"EFaseT", "1"}}, {{"FaseRS", "Off"}, {"FaseTR", "Off"}}},
                      {{{"OUT1", "1"}, {"INV", "1"}},
                       {{"FaseRS", "0"}, {"OUT", "on"}, {"SEL", "off"}, {"INV", "on"}, {"ALRM", "off"}}},
                      {{{"OUT2", "1"}, {"OUT3", "1"}, {"alarme2H", "4000"}, {"alarme2L", "3500"}},
                       {{"OUT", "off"}, {"SEL", "on"}, {"INV", "off"}, {"ALRM", "on"},
                        {"FaseST hint", "Virtual Alarms\nUpper Limit: 400\nLower Limit: 350"}}}});
    // The phase writer alone: nil for a display the panel lacks.
    EXPECT_EQ(viewer.SetPhaseValue(panel.get(), "FaseX", 1, false, true), nullptr);
    // Display names are matched without regard to case, so "fasers" finds FaseRS. With the first
    // flag true the display shows "Err" in place of the 12.
    EXPECT_NE(viewer.SetPhaseValue(panel.get(), "fasers", 12, true, false), nullptr);
    EXPECT_EQ(test::Text(*panel, "FaseRS"), "Err");
}

TEST_F(EnergyMetersTest, WattrekInTwoRowsWithKiloUnitsAndCurrentDecimalsByMagnitude)
{
    const TVwrWattrek viewer;
    auto panel = test::Built(viewer, {});
    EXPECT_EQ(panel->height(), 80);
    // This order matters below: entries 0 to 2 form the upper row and 3 to 5 the lower, and the
    // caption and unit lists are read with the same index.
    ASSERT_EQ(test::DisplayNames(*panel), (Names {"Aparente", "Ativa", "Reativa", "FatorPotencia", "Tensao", "Corrente"}));
    EXPECT_TRUE(test::LampNames(*panel).empty());
    const Names captions = {"Apparent", "Active", "Reactive", "Pwr factor", "Voltage", "Current"};
    const Names units = {"VA", "W", "VAr", "", "Vac", "A"};
    const int firstLeft = panel->CaptionMargin() + panel->CaptionWidth() + 20;
    const Names names = test::DisplayNames(*panel);
    for (int i = 0; i < 6; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        const auto* display = test::Find<TqvLabeledDisplay>(*panel, name);
        EXPECT_EQ(display->DisplayLabel()->Caption(), captions[static_cast<std::size_t>(i)]);
        EXPECT_EQ(test::Unit(*panel, name), units[static_cast<std::size_t>(i)]);
        // In its half of the panel, centred together with its caption.
        const int labelHeight = display->DisplayLabel()->height();
        // The panel's 80 is split into two rows of 40, chosen by i / 3. Caption and a display of
        // height 23 are centred as one block, and the display begins under the caption. A caption
        // 13 high would leave a margin of (40 - 13 - 23) / 2 = 2, putting the displays at 15 and
        // 55.
        const int rowTop = (i / 3) * 40 + (40 - labelHeight - 23) / 2 + labelHeight;
        EXPECT_EQ(display->y(), rowTop) << name;
        // The left edge is checked for the first display of each row, indexes 0 and 3.
        if (i % 3 == 0) {
            EXPECT_EQ(display->x(), firstLeft) << name;
        }
    }
    // Powers arrive in hundredths and go to kilo from 100000 raw, so 99999 is 999.99 VA and 100000
    // is 1.00 kW; negative values keep the plain unit. Current is in hundredths too, and its
    // decimals follow the raw number: two below 1000, one below 10000, none from there on. They
    // are chosen before rounding, hence 9999 shows 100.0 and not 100. Voltage is in tenths,
    // rounded to whole volts, 2205 becoming 221. Current limits in hints keep two decimals at any
    // size.
    test::CheckPanel(
        viewer, *panel,
        {{{{"Aparente", "99999"}, {"Ativa", "100000"}, {"Reativa", "-200000"}},
          {{"Aparente", "999.99"}, {"Aparente unit", "VA"}, {"Ativa", "1.00"}, {"Ativa unit", "kW"},
           {"Reativa", "-2000.00"}, {"Reativa unit", "VAr"}}},
         {{{"Aparente", "5000"}, {"Ativa", "123456789"}}, {{"Aparente", "50.00"}, {"Aparente unit", "VA"},
                                                           {"Ativa", "1234.57"}, {"Ativa unit", "kW"}}},
         {{{"Corrente", "999"}, {"Tensao", "2204"}, {"FatorPot", "92"}},
          {{"Corrente", "9.99"}, {"Tensao", "220"}, {"FatorPotencia", "0.92"}}},
         {{{"Corrente", "1000"}, {"Tensao", "2205"}}, {{"Corrente", "10.0"}, {"Tensao", "221"}}},
         {{{"Corrente", "9999"}}, {{"Corrente", "100.0"}}},
         {{{"Corrente", "10000"}}, {{"Corrente", "100"}}},
         {{{"Corrente", "-500"}}, {{"Corrente", "-5.00"}}},
         // Bit 0 of "Errors" puts all six in error; the unit labels still follow.
         {{{"Errors", "1"}, {"Aparente", "100000"}, {"Corrente", "5"}, {"Tensao", "2200"}},
          {{"Aparente", "Err"}, {"Aparente unit", "kVA"}, {"Ativa", "Err"}, {"Ativa unit", "W"}, {"Reativa", "Err"},
           {"FatorPotencia", "Err"}, {"Tensao", "Err"}, {"Corrente", "Err"}}},
         {{{"Errors", "2"}, {"Aparente", "100"}, {"Corrente", "5"}},
          {{"Aparente", "1.00"}, {"Aparente unit", "VA"}, {"Corrente", "0.05"}, {"Tensao", "0"}}},
         {{{"alarme1H", "2400"}, {"alarme1L", "1900"}, {"alarme2H", "1550"}, {"alarme2L", "10"}, {"alarme6H", "99"},
           {"alarme6L", "80"}},
          {{"Tensao hint", "Virtual Alarms\nUpper Limit: 240\nLower Limit: 190"},
           {"Corrente hint", "Virtual Alarms\nUpper Limit: 15.50\nLower Limit: 0.10"},
           {"FatorPotencia hint", "Virtual Alarms\nUpper Limit: 0.99\nLower Limit: 0.80"}, {"Ativa hint", ""}}}});
    // Blanking keeps the unit labels the last update set.
    const Fields kilo = {{"Reativa", "150000"}};
    // 150000 stands for 1500.00 VAr, enough to switch the unit to kVAr before the panel is
    // blanked.
    test::Update(viewer, *panel, kilo);
    viewer.ShowNoData(panel.get());
    EXPECT_EQ(test::Text(*panel, "Reativa"), "---");
    EXPECT_EQ(test::Unit(*panel, "Reativa"), "kVAr");
}

TEST_F(EnergyMetersTest, CaptionsInTheFourLanguages)
{
    struct Case {
        int language;
        const char* phaseR;
        const char* lineRS;
        const char* voltage;
        const char* reactiveSlot;
    } cases[] = {
        {1, "Fase R", "Tens\xE3o RS", "Tens\xE3o", " Pot\xEAncia Reativa (VAr)"},
        {2, "Phase R", "RS Voltage", "Voltage", " Reactive Power (VAr)"},
        {3, "Fase R", "Tensi\xF3n RS", "Tensi\xF3n", " Potencia Reactiva (VAr)"},
        {4, "Phase R", "RS Voltage", "Voltage", " Reactive Power (VAr)"},
    };
    for (const Case& c : cases) {
        UseLanguage(c.language);
        // Viewer and panel are temporaries that live to the end of the statement, so each check
        // builds its own under the language just set. VoltarisV3 stands in for the phase monitors
        // here.
        EXPECT_EQ(test::Shown(*test::Built(TVwrVoltarisV3(), {}), "FaseR caption"), c.phaseR);
        EXPECT_EQ(test::Shown(*test::Built(TVwrRelvane(), {}), "FaseRS caption"), c.lineRS);
        EXPECT_EQ(test::Shown(*test::Built(TVwrWattrek(), {}), "Tensao caption"), c.voltage);
        // Slot 4 begins at index 13, after "ExtraSlots on" and three calls for each of slots 0 to
        // 3.
        EXPECT_EQ(test::SlotCalls(TVwrWattrek(), 0, false)[13], "SetupSlot 4 enabled '" + std::string(c.reactiveSlot) + "' 0");
    }
}

TEST_F(EnergyMetersTest, VirtualAlarmSlots)
{
    using test::Join;
    using test::Slot;
    for (bool readOnly : {false, true}) {
        const bool e = !readOnly;
        // With three phases in use, the fourth slot is still set up explicitly: disabled, without
        // caption and with zero limits, whether or not the dialog is read-only. There is no
        // "ExtraSlots on" in this sequence.
        const auto phases = Join({Slot(0, e, " Phase R ", 0, 11, -12), Slot(1, e, " Phase S ", 0, 21, -22),
                                  Slot(2, e, " Phase T ", 0, 31, -32), Slot(3, false, "", 0, 0, 0)});
        // Types 0 and 1 must produce the same calls, so the slots of these viewers do not depend
        // on the type.
        for (const auto& viewer : PhaseMonitors())
            for (int tipo : {0, 1})
                EXPECT_EQ(test::SlotCalls(*viewer, tipo, readOnly), phases) << viewer->ClassName();
        EXPECT_EQ(test::SlotCalls(TVwrRelvane(), 1, readOnly),
                  Join({Slot(0, e, " RS Voltage ", 0, 11, -12), Slot(1, e, " ST Voltage ", 0, 21, -22),
                        Slot(2, e, " TR Voltage ", 0, 31, -32), Slot(3, false, "", 0, 0, 0)}));
        // All six slots are used, hence the leading "ExtraSlots on". Current and power factor have
        // two decimals and the others none, in line with the hints on the panel.
        EXPECT_EQ(test::SlotCalls(TVwrWattrek(), 0, readOnly),
                  Join({{"ExtraSlots on"}, Slot(0, e, " Voltage ", 0, 11, -12), Slot(1, e, " Current ", 2, 21, -22),
                        Slot(2, e, " Apparent Power (VA) ", 0, 31, -32), Slot(3, e, " Active Power (W)", 0, 41, -42),
                        Slot(4, e, " Reactive Power (VAr)", 0, 51, -52), Slot(5, e, " Power Factor ", 2, 61, -62)}));
    }
}

TEST_F(EnergyMetersTest, GprsVariablesAndFrameLengths)
{
    // The arguments are the positions of R, S and T. In all three monitors the phases lie in
    // reverse order, T lowest, two positions apart.
    const auto phase = [](int r, int s, int t) {
        return std::vector<Variable> {
            {"Tens\xE3o Phase R", 3, r, 0, 0}, {"Tens\xE3o Phase S", 3, s, 0, 0}, {"Tens\xE3o Phase T", 3, t, 0, 0}};
    };
    auto vectral = phase(16, 14, 12);
    // The first seven alarms use bits 0 to 6 of position 4 in list order. The memory alarm is in
    // the next byte, and the relay has its own byte at position 3.
    vectral.insert(vectral.end(), {{"Sa\xED" "da RELAY", 0, 3, 0, 1},
                                   {"Alarme - Erro leitura fase R", 0, 4, 0, 1},
                                   {"Alarme - Erro leitura fase S", 0, 4, 0, 2},
                                   {"Alarme - Erro leitura fase T", 0, 4, 0, 4},
                                   {"Alarme - Assimetria Angular", 0, 4, 0, 8},
                                   {"Alarme - Assimetria Modular", 0, 4, 0, 16},
                                   {"Alarme - Tens\xE3o fora da faixa permitida", 0, 4, 0, 32},
                                   {"Alarme - Sequ\xEAncia de fases invertida", 0, 4, 0, 64},
                                   {"Alarme - Mem\xF3ria cheia", 0, 5, 0, 2}});
    auto v2 = phase(10, 8, 6);
    // Position 4 is shared here: the relay is bit 3, between the controller's own alarms on bits
    // 1, 2 and 4. The phase alarms keep the same bit order as in the Vectral, one byte further on.
    v2.insert(v2.end(), {{"Sa\xED" "da RELAY", 0, 4, 0, 8},
                         {"Alarme - Erro leitura fase R", 0, 5, 0, 1},
                         {"Alarme - Erro leitura fase S", 0, 5, 0, 2},
                         {"Alarme - Erro leitura fase T", 0, 5, 0, 4},
                         {"Alarme - Assimetria Angular", 0, 5, 0, 8},
                         {"Alarme - Assimetria Modular", 0, 5, 0, 16},
                         {"Alarme - Tens\xE3o fora da faixa permitida", 0, 5, 0, 32},
                         {"Alarme - Sequ\xEAncia de fases invertida", 0, 5, 0, 64},
                         {"Alarme - Mem\xF3ria cheia", 0, 4, 0, 2},
                         {"Alarme - Mem\xF3ria corrompida", 0, 4, 0, 4},
                         {"Alarme - Controlador desprogramado", 0, 4, 0, 16}});
    auto v3 = phase(12, 10, 8);
    // The order of bits differs from the other two: angular asymmetry is 128, modular 64 and the
    // voltage range 32, while the phase sequence moves to bit 3 of position 7. Copying the masks
    // of another monitor would mix up these alarms.
    v3.insert(v3.end(), {{"Sa\xED" "da RELAY", 0, 5, 0, 128},
                         {"Alarme - Erro leitura fase R", 0, 6, 0, 1},
                         {"Alarme - Erro leitura fase S", 0, 6, 0, 2},
                         {"Alarme - Erro leitura fase T", 0, 6, 0, 4},
                         {"Alarme - Assimetria Angular", 0, 6, 0, 128},
                         {"Alarme - Assimetria Modular", 0, 6, 0, 64},
                         {"Alarme - Tens\xE3o fora da faixa permitida", 0, 6, 0, 32},
                         {"Alarme - Sequ\xEAncia de fases invertida", 0, 7, 0, 8},
                         {"Alarme - Controlador desprogramado", 0, 4, 0, 2},
                         {"Alarme - Mem\xF3ria corrompida", 0, 4, 0, 16},
                         {"Alarme - Mem\xF3ria cheia", 0, 4, 0, 32}});
    // The parameter is the number of decimals, which depends on the instrument type: type 0
    // expects 1 and type 1 expects 0. Positions, masks and frame length are the same for both.
    const auto relvane = [](int d) {
        return std::vector<Variable> {{"Tens\xE3o RS", 2, 14, d, 0}, {"Tens\xE3o ST", 2, 12, d, 0},
                                      {"Tens\xE3o TS", 2, 10, d, 0}, {"Sa\xED" "da OUT", 0, 5, 0, 1},
                                      {"Sa\xED" "da SEL", 0, 5, 0, 2},  {"Sa\xED" "da INV", 0, 5, 0, 4},
                                      {"Sa\xED" "da ALRM", 0, 5, 0, 8}};
    };
    // The list runs from high positions to low. These expected decimals are those of the GPRS
    // variables and differ from the panel, which shows current and powers with up to two.
    const std::vector<Variable> wattrek = {{"Tensao", 3, 41, 1, 0},    {"Corrente", 3, 39, 1, 0},
                                           {"Fator de Pot\xEAncia", 3, 35, 1, 0}, {"Aparente", 4, 31, 1, 0},
                                           {"Ativa", 4, 27, 1, 0},     {"Reativa", 4, 23, 1, 0}};
    struct Case {
        std::shared_ptr<TVwrBaseInstrument> viewer;
        int tipo;
        std::vector<Variable> variables;
        int length;
    } cases[] = {
        {std::make_shared<TVwrVectral>(), 1, vectral, 64},   {std::make_shared<TVwrVoltarisV2>(), 0, v2, 68},
        {std::make_shared<TVwrVoltarisV3>(), 0, v3, 82},     {std::make_shared<TVwrRelvane>(), 0, relvane(1), 69},
        {std::make_shared<TVwrRelvane>(), 1, relvane(0), 69}, {std::make_shared<TVwrWattrek>(), 1, wattrek, 69},
    };
    // The type is handed to GprsVariables, whereas the frame length is asked for with a default
    // instrument. Relvane appears twice to cover both of its types with one length.
    for (const Case& c : cases) {
        EXPECT_EQ(test::Print(test::GprsVariables(*c.viewer, c.tipo)), test::Print(c.variables))
            << c.viewer->ClassName();
        TInstrumento instrument;
        EXPECT_EQ(c.viewer->GetGprsFrameLength(&instrument), c.length) << c.viewer->ClassName();
    }
    // The VoltarisV3's alarms of byte 6 each have a bit of their own.
    int seen = 0;
    // Walking the expected list is enough, since the loop above has compared it with what the
    // viewer returns.
    for (const Variable& v : v3) {
        if (v.position != 6)
            continue;
        // A mask with a single bit set has nothing in common with itself minus one: 64 & 63 is 0,
        // while a two-bit mask such as 96 would leave 64.
        EXPECT_EQ(v.mask & (v.mask - 1), 0) << v.name;
        // The masks met so far are gathered in seen, so an overlap means that two alarms would
        // react to the same bit.
        EXPECT_EQ(seen & v.mask, 0) << v.name;
        seen |= v.mask;
    }
}

namespace {

using EnergyMetersFrameTest = test::StoredInstrumentsTest;

} // namespace

TEST_F(EnergyMetersFrameTest, AFrameChangesNothingAndStoresNothing)
{
    // Each number is the model under which one of the viewers below finds its instrument, so both
    // lists must stay in step.
    Store({24, 28, 33, 49, 65});
    // Eight bytes are far fewer than the 64 to 82 the viewers report as frame length; the result
    // must be a plain false for every one of them.
    const std::uint8_t frame[8] = {0, 0, 1, 1, 1, 1, 1, 1};
    const std::pair<std::shared_ptr<TVwrBaseInstrument>, int> cases[] = {
        {std::make_shared<TVwrVectral>(), 24},   {std::make_shared<TVwrWattrek>(), 28},
        {std::make_shared<TVwrVoltarisV2>(), 33}, {std::make_shared<TVwrRelvane>(), 49},
        {std::make_shared<TVwrVoltarisV3>(), 65},
    };
    for (const auto& [viewer, model] : cases) {
        // The object in memory is altered after Store, and the stored pair is then expected to be
        // as it was before the frame.
        Instrument(model)->Description = "changed";
        EXPECT_FALSE(viewer->ApplyGprsFrame(Instrument(model), frame, 8)) << viewer->ClassName();
        EXPECT_EQ(Instrument(model)->Tipo, 5);
        // The stored pair is read back for the same model, in addition to the type still held in
        // memory.
        EXPECT_EQ(Stored(model), (std::pair {5, 6})) << viewer->ClassName();
    }
}

namespace {

using EnergyMetersAlarmsTest = test::VirtualAlarmFlowTest;

} // namespace

TEST_F(EnergyMetersAlarmsTest, TheEditedLimitsGoIntoTheInstrument)
{
    const auto wattrek = Edit(TVwrWattrek(), 0);
    // Six slots with three calls each and the leading "ExtraSlots on" give 19, so slot 5 starts at
    // index 16.
    ASSERT_EQ(wattrek.calls.size(), 19u);
    EXPECT_EQ(wattrek.calls[0], "ExtraSlots on");
    EXPECT_EQ(wattrek.calls[16], "SetupSlot 5 enabled ' Power Factor ' 2");
    EXPECT_EQ(wattrek.pairs[5], (std::pair {600, -600}));

    const auto vectral = Edit(TVwrVectral(), 0);
    // Four slots with three calls each and no leading call give 12, so slot 3 starts at index 9.
    ASSERT_EQ(vectral.calls.size(), 12u);
    EXPECT_EQ(vectral.calls[9], "SetupSlot 3 disabled '' 0");
    EXPECT_EQ(vectral.pairs[0], (std::pair {100, -100}));
    // Slot 3 is disabled for this viewer, yet its limits are written back to the instrument like
    // the others, 400 and -400.
    EXPECT_EQ(vectral.pairs[3], (std::pair {400, -400}));
}
