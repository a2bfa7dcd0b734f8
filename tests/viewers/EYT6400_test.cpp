// The EYT6400 three-phase power meter viewer: its table-like panel, the
// update with per-phase error bits and kilo units, its 70 GPRS variables,
// frame rule and six virtual-alarm slots.
#include "platform/Label.h"
#include "platform/bsSkinBevel.h"
#include "tests/viewers/ModelTestSupport.h"
#include "viewers/VwrEYT6400.h"

#include <algorithm>
#include <string>
#include <vector>

using test::Fields;
using test::PanelCase;
using Variable = test::GprsVariable;

namespace {

using EYT6400Test = test::ViewerTest;
using Names = std::vector<std::string>;

// The name must exist on the panel, because a failed EXPECT_NE lets the function run on to the
// dereference. The panel test meets this by asserting the full list of display names before its
// first lookup. The reference is good only while the panel lives.
const TqvLabeledDisplay& NamedDisplay(const TqvPanelDisplay& panel, const std::string& name)
{
    const auto* display = test::Find<TqvLabeledDisplay>(panel, name);
    EXPECT_NE(display, nullptr) << name;
    return *display;
}

} // namespace

// The checks walk the panel from left to right, each measuring from a control already located:
// phase letters, voltages, currents, first line, factor and demand, second line, power names,
// power displays. Sizes that come from captions or displays are read from the controls, so just
// the gaps between them are fixed numbers.
TEST_F(EYT6400Test, ThePanelIsATableOfPhaseLinesAndPowerLines)
{
    const TVwrEYT6400 viewer;
    const auto panel = test::Built(viewer, {});
    EXPECT_EQ(panel->height(), 95);
    // This has to be an ASSERT, since the lookups further down dereference displays by these
    // names. "Damanda" is the control's actual name and must be spelled this way to be found.
    ASSERT_EQ(test::DisplayNames(*panel), (Names {"Tensao1", "Tensao2", "Tensao3", "Corrente1", "Corrente2", "Corrente3",
                                                  "FatPotencia", "Damanda", "Ativa", "Reativa", "Aparente"}));
    EXPECT_TRUE(test::LampNames(*panel).empty());
    // The viewer's own controls start at x0, right after the panel's caption area.
    const int x0 = panel->CaptionMargin() + panel->CaptionWidth();

    // Bold labels, the same in every language.
    std::vector<std::tuple<std::string, int, int>> labels;
    for (const TLabel* label : panel->findChildren<TLabel*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<const TqvLabeledDisplay*>(label->parent()) || label->parentWidget() != panel.get())
            continue;
        // Font weight is the criterion: a label lying directly on the panel counts as a line label
        // when it is bold.
        if (!label->Font().Bold())
            continue;
        // The entries keep the order of the panel's child list, and later indexes rely on it: 0 to
        // 2 are the phase letters, 3 to 5 the power names.
        labels.emplace_back(label->Caption(), label->x(), label->y());
    }
    std::vector<std::string> texts;
    for (const auto& label : labels)
        texts.push_back(std::get<0>(label));
    EXPECT_EQ(texts, (Names {"A", "B", "C", "Ativa", "Reat.", "Apar."}));
    // The text comparison above lets the test continue on a mismatch, so the count is asserted
    // before entries up to index 5 are read.
    ASSERT_EQ(labels.size(), 6u);
    // Entry i and entry i + 3 share a row: A with Ativa at y 24, B with Reat. at 47, C with Apar.
    // at 70.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::get<1>(labels[static_cast<std::size_t>(i)]), x0);
        EXPECT_EQ(std::get<2>(labels[static_cast<std::size_t>(i)]), 24 + 23 * i);
        EXPECT_EQ(std::get<2>(labels[static_cast<std::size_t>(i + 3)]), 24 + 23 * i);
    }

    // Columns: each display below the one above, 2 apart; each column 20 right of the last.
    const auto& v1 = NamedDisplay(*panel, "Tensao1");
    // A display's y is the top of its value box, so the first row leaves room above it for the
    // caption, the label spacing and a margin of 2.
    const int t0 = v1.DisplayLabel()->height() + v1.LabelSpacing() + 2;
    EXPECT_EQ(v1.x(), x0 + 20);
    EXPECT_EQ(v1.y(), t0);
    for (const auto& column : {Names {"Tensao1", "Tensao2", "Tensao3"}, Names {"Corrente1", "Corrente2", "Corrente3"},
                               Names {"Ativa", "Reativa", "Aparente"}}) {
        // The loop starts at 1 because each display is compared with the one above it. The lower
        // two rows must have empty captions: the heading on the first row serves the whole column.
        for (std::size_t i = 1; i < 3; ++i) {
            const auto& above = NamedDisplay(*panel, column[i - 1]);
            const auto& display = NamedDisplay(*panel, column[i]);
            EXPECT_EQ(display.x(), above.x()) << column[i];
            EXPECT_EQ(display.y(), above.y() + above.height() + 2) << column[i];
            EXPECT_EQ(display.DisplayLabel()->Caption(), "") << column[i];
        }
        EXPECT_EQ(NamedDisplay(*panel, column[0]).y(), t0);
    }
    const auto& v3 = NamedDisplay(*panel, "Tensao3");
    EXPECT_EQ(NamedDisplay(*panel, "Corrente1").x(), v3.x() + v3.width() + 20);

    // The panel's own frame aside, the viewer's two lines.
    std::vector<const TbsSkinBevel*> lines;
    // A bare panel gives the number of bevels the frame itself uses. Counting against that
    // baseline keeps the "+ 2" valid if the frame is ever drawn with more or fewer of them.
    const auto framed = test::MakePanel();
    const auto own = framed->findChildren<TbsSkinBevel*>().size();
    // Frame bevels of other shapes are filtered out here, and the size check below must hold
    // before lines[0] and lines[1] are used.
    for (const TbsSkinBevel* bevel : panel->findChildren<TbsSkinBevel*>(Qt::FindDirectChildrenOnly))
        if (bevel->Shape() == TBevelShape::bsLeftLine)
            lines.push_back(bevel);
    EXPECT_EQ(panel->findChildren<TbsSkinBevel*>().size(), own + 2);
    ASSERT_EQ(lines.size(), 2u);
    const auto& c3 = NamedDisplay(*panel, "Corrente3");
    EXPECT_EQ(lines[0]->x(), c3.x() + c3.width() + 20);
    for (const TbsSkinBevel* line : lines) {
        EXPECT_EQ(line->Shape(), TBevelShape::bsLeftLine);
        EXPECT_EQ(line->y(), 20);
        // Running from y 20 to 85, each line stops 10 above the bottom of the 95-high panel.
        EXPECT_EQ(line->height(), 65);
        EXPECT_EQ(line->parentWidget(), panel.get());
    }
    const auto& factor = NamedDisplay(*panel, "FatPotencia");
    const auto& demand = NamedDisplay(*panel, "Damanda");
    EXPECT_EQ(factor.x(), lines[0]->x() + 20);
    EXPECT_EQ(factor.y(), t0);
    EXPECT_EQ(demand.x(), factor.x());
    // Two display heights plus two gaps of 2 skip the middle row, so demand sits level with the
    // third row. With displays 21 high, for example, it would be 46 below the factor.
    EXPECT_EQ(demand.y(), factor.y() + 2 * factor.height() + 4);
    EXPECT_EQ(lines[1]->x(), demand.x() + demand.width() + 20);
    EXPECT_EQ(std::get<1>(labels[3]), lines[1]->x() + 20);
    // The distance from the power names to their displays is not pinned to a number, just the
    // order: the column must begin to the right of where "Apar." begins.
    EXPECT_GT(NamedDisplay(*panel, "Ativa").x(), std::get<1>(labels[5]));

    // Headings belong to the top display of a column, while every power display has its own unit.
    // "Pot\xEAncias" can stay one literal because the letter after the escape, n, is not a
    // hexadecimal digit.
    const std::map<std::string, std::pair<std::string, std::string>> captions = {
        {"Tensao1", {"Voltage (Vac)", ""}}, {"Corrente1", {"Current (A)", ""}},
        {"FatPotencia", {"Power Factor", ""}}, {"Damanda", {"Demand", "W"}},
        {"Ativa", {"Pot\xEAncias", "W"}},   {"Reativa", {"", "VAr"}},
        {"Aparente", {"", "VA"}},           {"Tensao2", {"", ""}}};
    for (const auto& [name, texts] : captions) {
        EXPECT_EQ(test::Shown(*panel, name + " caption"), texts.first) << name;
        EXPECT_EQ(test::Unit(*panel, name), texts.second) << name;
    }
}

TEST_F(EYT6400Test, ValuesWithTheirErrorBitsAndKiloUnits)
{
    const TVwrEYT6400 viewer;
    auto panel = test::Built(viewer, {});
    // Each case pairs input fields with expected texts, and a field left out reads as 0. Input
    // names differ from display names in places, such as "Corren1" for "Corrente1". Voltage has
    // one decimal, current three, power factor two. Powers switch to kilo from 1000 upwards: 999
    // stays in W, 1000 becomes 1.0 kW, 123456 becomes 123.5 kVA. The comparison is signed, so
    // -5000 remains in VA. In "Erros", bits 0 to 2 cover the voltages (7 sets all three) and bits
    // 3 to 5 the currents (48 is phases B and C).
    test::CheckPanel(
        viewer, *panel,
        {{{{"Tensao1", "2205"}, {"Tensao2", "2199"}, {"Tensao3", "-1"}, {"Corren1", "12345"}, {"Corren2", "5"},
           {"Corren3", "0"}, {"FatPotTri", "92"}},
          {{"Tensao1", "220.5"}, {"Tensao2", "219.9"}, {"Tensao3", "-0.1"}, {"Corrente1", "12.345"},
           {"Corrente2", "0.005"}, {"Corrente3", "0.000"}, {"FatPotencia", "0.92"}}},
         {{{"AtivaTri", "999"}, {"DemandTri", "1500"}, {"ReativaTri", "850"}, {"AparenteTri", "123456"}},
          {{"Ativa", "999"}, {"Ativa unit", "W"}, {"Damanda", "1.5"}, {"Damanda unit", "kW"}, {"Reativa", "850"},
           {"Reativa unit", "VAr"}, {"Aparente", "123.5"}, {"Aparente unit", "kVA"}}},
         {{{"AtivaTri", "1000"}, {"AparenteTri", "-5000"}},
          {{"Ativa", "1.0"}, {"Ativa unit", "kW"}, {"Aparente", "-5000"}, {"Aparente unit", "VA"}}},
         // Bit 3 is the current of phase A only.
         {{{"Erros", "8"}, {"Tensao1", "2205"}},
          {{"Corrente1", "Err"}, {"Corrente2", "0.000"}, {"Tensao1", "220.5"}, {"FatPotencia", "0.00"}}},
         {{{"Erros", "7"}}, {{"Tensao1", "Err"}, {"Tensao2", "Err"}, {"Tensao3", "Err"}, {"Corrente1", "0.000"}}},
         {{{"Erros", "48"}}, {{"Corrente2", "Err"}, {"Corrente3", "Err"}, {"Corrente1", "0.000"}}},
         // Bit 8 puts every three-phase value in error, with its kilo unit.
         {{{"Erros", "256"}, {"AtivaTri", "10"}},
          {{"Tensao1", "0.0"}, {"FatPotencia", "Err"}, {"Damanda", "Err"}, {"Damanda unit", "kW"}, {"Ativa", "Err"},
           {"Ativa unit", "kW"}, {"Reativa", "Err"}, {"Reativa unit", "kVAr"}, {"Aparente", "Err"},
           {"Aparente unit", "kVA"}}},
         // Beyond 16 bits nothing is in error.
         {{{"Erros", "65536"}, {"AtivaTri", "10"}},
          {{"Ativa", "10"}, {"Ativa unit", "W"}, {"Tensao1", "0.0"}, {"Corrente3", "0.000"}, {"FatPotencia", "0.00"}}},
         {{}, {{"Damanda", "0"}, {"Damanda unit", "W"}, {"Aparente unit", "VA"}}}});
    // The last case left the powers in plain units, and blanking replaces the value text while the
    // unit still reads "VA".
    viewer.ShowNoData(panel.get());
    EXPECT_EQ(test::Text(*panel, "Tensao2"), "---");
    EXPECT_EQ(test::Text(*panel, "Aparente"), "---");
    EXPECT_EQ(test::Unit(*panel, "Aparente"), "VA");
    // A name without a display on the panel must yield null, even with a value large enough for
    // kilo.
    EXPECT_EQ(viewer.SetKiloValue(panel.get(), "Nenhum", "W", 5000, false), nullptr);
}

TEST_F(EYT6400Test, HintsOfTheSixPairsTheFirstTwoOnEveryPhase)
{
    const TVwrEYT6400 viewer;
    auto panel = test::Built(viewer, {});
    const std::string voltage = "Virtual Alarms\nUpper Limit: 240.0\nLower Limit: 190.0";
    const std::string current = "Virtual Alarms\nUpper Limit: 15.5\nLower Limit: 0.0";
    // The limits carry their own scaling, which need not match the live value: current limits are
    // tenths here, so 155 reads 15.5. Demand and active power are divided by ten and shown whole,
    // with halves rounded away from zero: 125 gives 13 and -125 gives -13. Pair 5 has equal limits
    // and leaves the reactive power without a hint; the apparent power has none of the six pairs.
    test::CheckPanel(viewer, *panel,
                     {{{{"alarme1H", "2400"}, {"alarme1L", "1900"}, {"alarme2H", "155"}, {"alarme2L", "0"},
                        {"alarme3H", "500"}, {"alarme3L", "0"}, {"alarme4H", "125"}, {"alarme4L", "-125"},
                        {"alarme5H", "10"}, {"alarme5L", "10"}, {"alarme6H", "99"}, {"alarme6L", "80"}},
                       {{"Tensao1 hint", voltage},
                        {"Tensao2 hint", voltage},
                        {"Tensao3 hint", voltage},
                        {"Corrente1 hint", current},
                        {"Corrente3 hint", current},
                        {"Damanda hint", "Virtual Alarms\nUpper Limit: 50\nLower Limit: 0"},
                        {"Ativa hint", "Virtual Alarms\nUpper Limit: 13\nLower Limit: -13"},
                        {"Reativa hint", ""},
                        {"Aparente hint", ""},
                        {"FatPotencia hint", "Virtual Alarms\nUpper Limit: 0.99\nLower Limit: 0.80"}}}});
}

TEST_F(EYT6400Test, CaptionsInTheFourLanguages)
{
    struct Case {
        int language;
        const char* voltage;
        const char* demand;
        const char* factor;
        const char* reactiveSlot;
    } cases[] = {
        {1, "Tens\xE3o (Vac)", "Demanda", "Fat. Pot\xEAncia", " Pot\xEAncia Reativa (kVAr)"},
        {2, "Voltage (Vac)", "Demand", "Power Factor", " Reactive Power (kVAr)"},
        {3, "Tensi\xF3n (Vac)", "Demanda", "Fat. Potencia", " Potencia Reactiva (kVAr)"},
        {4, "Voltage (Vac)", "Demand", "Power Factor", " Reactive Power (kVAr)"},
    };
    for (const Case& c : cases) {
        // The language is set before the viewer and its panel are created, so both are made afresh
        // under it in every round.
        UseLanguage(c.language);
        const TVwrEYT6400 viewer;
        const auto panel = test::Built(viewer, {});
        EXPECT_EQ(test::Shown(*panel, "Tensao1 caption"), c.voltage);
        EXPECT_EQ(test::Shown(*panel, "Damanda caption"), c.demand);
        EXPECT_EQ(test::Shown(*panel, "FatPotencia caption"), c.factor);
        EXPECT_EQ(test::Shown(*panel, "Ativa caption"), "Pot\xEAncias");
        // Index 13 follows from the call layout: "ExtraSlots on" comes first, then three calls per
        // slot, so slot 4 starts at 1 + 4 * 3.
        EXPECT_EQ(test::SlotCalls(viewer, 0, false)[13], "SetupSlot 4 enabled '" + std::string(c.reactiveSlot) + "' 0");
    }
}

TEST_F(EYT6400Test, SixVirtualAlarmSlots)
{
    using test::Join;
    using test::Slot;
    const TVwrEYT6400 viewer;
    for (bool readOnly : {false, true}) {
        const bool e = !readOnly;
        // Slot takes the index, the enabled state, the caption, the number of decimals and the two
        // limits. The decimals 1, 1, 0, 0, 0, 2 agree with the hints of the same pairs. Read-only
        // changes the enabled state and nothing else; captions and limits are still filled in.
        EXPECT_EQ(test::SlotCalls(viewer, 1, readOnly),
                  Join({{"ExtraSlots on"}, Slot(0, e, " Voltage ", 1, 11, -12), Slot(1, e, " Current ", 1, 21, -22),
                        Slot(2, e, " Demand (kW) ", 0, 31, -32), Slot(3, e, " Active Power (kW)", 0, 41, -42),
                        Slot(4, e, " Reactive Power (kVAr)", 0, 51, -52), Slot(5, e, " Power Factor ", 2, 61, -62)}));
    }
}

TEST_F(EYT6400Test, SeventyGprsVariablesInTheFrameOf169Bytes)
{
    const TVwrEYT6400 viewer;
    const std::vector<Variable> got = test::GprsVariables(viewer, 0);
    // The 38 measured values and 32 outputs make 70. The count is asserted because the range of 38
    // and the fixed indexes up to 69 are read without further checks.
    ASSERT_EQ(got.size(), 70u);
    const std::vector<Variable> values = {
        {"Tens\xE3o Fase A", 3, 11, 1, 0},
        {"Tens\xE3o Fase B", 3, 13, 1, 0},
        {"Tens\xE3o Fase C", 3, 15, 1, 0},
        {"Corrente Fase A", 4, 17, 3, 0},
        {"Corrente Fase B", 4, 21, 3, 0},
        {"Corrente Fase C", 4, 25, 3, 0},
        {"Fator de Pot\xEAncia Fase A", 0, 29, 2, 0},
        {"Fator de Pot\xEAncia Fase B", 0, 30, 2, 0},
        {"Fator de Pot\xEAncia Fase C", 0, 31, 2, 0},
        {"Fator de Pot\xEAncia Trif\xE1sico", 0, 32, 2, 0},
        {"Pot\xEAncia Ativa Fase A", 4, 33, 0, 0},
        {"Pot\xEAncia Ativa Fase B", 4, 37, 0, 0},
        {"Pot\xEAncia Ativa Fase C", 4, 41, 0, 0},
        {"Pot\xEAncia Ativa Trif\xE1sica", 4, 45, 0, 0},
        {"Pot\xEAncia Reativa Fase A", 4, 49, 0, 0},
        {"Pot\xEAncia Reativa Fase B", 4, 53, 0, 0},
        {"Pot\xEAncia Reativa Fase C", 4, 57, 0, 0},
        {"Pot\xEAncia Reativa Trif\xE1sica", 4, 61, 0, 0},
        {"Pot\xEAncia Aparente Fase A", 4, 65, 0, 0},
        {"Pot\xEAncia Aparente Fase B", 4, 69, 0, 0},
        {"Pot\xEAncia Aparente Fase C", 4, 73, 0, 0},
        {"Pot\xEAncia Aparente Trif\xE1sica", 4, 77, 0, 0},
        {"Demanda Fase A", 4, 81, 0, 0},
        {"Demanda Fase B", 4, 85, 0, 0},
        {"Demanda Fase C", 4, 89, 0, 0},
        {"Demanda Trif\xE1sica", 4, 93, 0, 0},
        {"Energia Ativa Fase A", 4, 97, 0, 0},
        {"Energia Ativa Fase B", 4, 101, 0, 0},
        {"Energia Ativa Fase C", 4, 105, 0, 0},
        {"Energia Ativa Trif\xE1sica", 4, 109, 0, 0},
        {"Energia Reativa Fase A", 4, 113, 0, 0},
        {"Energia Reativa Fase B", 4, 117, 0, 0},
        {"Energia Reativa Fase C", 4, 121, 0, 0},
        {"Energia Reativa Trif\xE1sica", 4, 125, 0, 0},
        {"Energia Aparente Fase A", 4, 129, 0, 0},
        {"Energia Aparente Fase B", 4, 133, 0, 0},
        {"Energia Aparente Fase C", 4, 137, 0, 0},
        {"Energia Aparente Trif\xE1sica", 4, 141, 0, 0},
    };
    // The values lie back to back from position 11. The step to the next one is 2 for code 3, 4
    // for code 4 and 1 for code 0, so a wrong code or position breaks the chain. The fourth number
    // is the decimals, 1 for voltage and 3 for current as on the panel.
    EXPECT_EQ(test::Print(std::vector<Variable>(got.begin(), got.begin() + 38)), test::Print(values));
    // Outputs run backwards through the bytes: OUTn is at position 10 - (n - 1) / 8 with mask 1 <<
    // ((n - 1) % 8). For OUT19 that gives position 8 and mask 4. The literal is split after \xED
    // because the following d is a hexadecimal digit and would be taken into the escape.
    EXPECT_EQ(got[38], (Variable {"Sa\xED" "da OUT1", 0, 10, 0, 1}));
    EXPECT_EQ(got[45], (Variable {"Sa\xED" "da OUT8", 0, 10, 0, 128}));
    EXPECT_EQ(got[46], (Variable {"Sa\xED" "da OUT9", 0, 9, 0, 1}));
    EXPECT_EQ(got[56], (Variable {"Sa\xED" "da OUT19", 0, 8, 0, 4}));
    EXPECT_EQ(got[69], (Variable {"Sa\xED" "da OUT32", 0, 7, 0, 128}));
    TInstrumento instrument;
    EXPECT_EQ(viewer.GetGprsFrameLength(&instrument), 169);
}

namespace {

using EYT6400FrameTest = test::StoredInstrumentsTest;
using EYT6400AlarmsTest = test::VirtualAlarmFlowTest;

} // namespace

TEST_F(EYT6400FrameTest, AFrameChangesNothingAndStoresNothing)
{
    Store({40});
    // The frame has the full length the viewer reports and no zero bytes, so neither a short nor
    // an empty frame can explain the refusal.
    std::vector<std::uint8_t> frame(169, 0x11);
    // Changing the object in memory makes it differ from what Store saved before the frame is
    // offered.
    Instrument(40)->Description = "changed";
    EXPECT_FALSE(TVwrEYT6400().ApplyGprsFrame(Instrument(40), frame.data(), 169));
    EXPECT_EQ(Instrument(40)->Tipo, 5);
    EXPECT_EQ(Stored(40), (std::pair {5, 6}));
}

TEST_F(EYT6400AlarmsTest, TheEditedLimitsGoIntoTheInstrument)
{
    const auto outcome = Edit(TVwrEYT6400(), 0);
    // One "ExtraSlots on" plus three calls for each of six slots makes 19, which puts slot 1 at
    // index 4.
    ASSERT_EQ(outcome.calls.size(), 19u);
    EXPECT_EQ(outcome.calls[0], "ExtraSlots on");
    EXPECT_EQ(outcome.calls[4], "SetupSlot 1 enabled ' Current ' 1");
    // Every pair must come back with its own numbers, 100 and -100 for the first up to 600 and
    // -600 for the sixth, so swapped or skipped slots would show.
    for (int pair = 0; pair < 6; ++pair)
        EXPECT_EQ(outcome.pairs[static_cast<std::size_t>(pair)], (std::pair {(pair + 1) * 100, -(pair + 1) * 100}));
}
