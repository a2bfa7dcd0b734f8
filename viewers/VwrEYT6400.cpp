/*
 * Describes a power meter as data and lays out its panel by hand. MakeDescription fills one shared
 * model with update steps, GPRS variables and slots, while BuildPanel creates the displays that
 * those steps address by name. A display name must therefore read the same in BuildPanel and in
 * the Update list, including the spelling "Damanda". Phase values use a fixed scale; demand and
 * the three powers go through ShowKilo, which calls back into SetKiloValue to choose between the
 * plain and the "k" unit.
 */
#include "viewers/VwrEYT6400.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvPanelDisplay.h"
#include "platform/Label.h"
#include "platform/QtText.h"
#include "platform/Vcl.h"
#include "platform/bsSkinBevel.h"

#include <iterator>
#include <string>
#include <vector>

namespace eyt6400 {

// Each row is a key, then its Portuguese, English and Spanish text. "TENSAO", for one, is asked
// for by a slot's CaptionKey and by ClassText in BuildPanel, so a key renamed here must be renamed
// there too.
const LanguageTable EYT6400Texts[] = {
    {{"TENSAO", "Tens\xE3o", "Voltage", "Tensi\xF3n", UntranslatedMarker}},
    {{"CORRENTE", "Corrente", "Current", "Corriente", UntranslatedMarker}},
    {{"DEMANDA", "Demanda", "Demand", "Demanda", UntranslatedMarker}},
    {{"ATIVA2", "Pot\xEAncia Ativa", "Active Power", "Potencia Activa", UntranslatedMarker}},
    {{"REATIVA2", "Pot\xEAncia Reativa", "Reactive Power", "Potencia Reactiva", UntranslatedMarker}},
    {{"POTENCIA2", "Fat. Pot\xEAncia", "Power Factor", "Fat. Potencia", UntranslatedMarker}},
};

// Bits of "Erros": 0 to 2 the phase voltages, 3 to 5 the phase currents, 8
// every three-phase value.
constexpr TFieldTest ThreePhaseError = BitsSet("Erros", 256);

// The step keeps views of the three texts and ends up in the static description, so callers must
// pass text that lasts as long as the program, as string literals do.
TUpdateStep ShowKilo(std::string_view display, std::string_view field, std::string_view unit)
{
    return RunStep([display, field, unit](const TVwrBaseInstrument& viewer, const TRowValues& row,
                                          TqvPanelDisplay* panel) {
        const double value = static_cast<double>(row.Int(field));
        const bool error = ThreePhaseError.Holds(row);
        // The cast is unchecked. It holds because this step sits in the description that
        // TVwrEYT6400 hands to its own base; in another class's model it would call SetKiloValue
        // on an object of the wrong type.
        static_cast<const TVwrEYT6400&>(viewer).SetKiloValue(panel, std::string(display), std::string(unit), value,
                                                             error);
    });
}

// The value variables: each group's names with their positions, then the
// 32 output bits. The names are made once and live as long as the program.
std::vector<TGprsVariableDesc> MakeVariables()
{
    struct Group {
        const char* Name;
        std::int32_t DataType;
        std::int32_t First;
        std::int32_t Step;
        std::int32_t Decimals;
        // The name of the three-phase value after the three phases, or none.
        const char* ThreePhase;
    };
    // The groups follow one another without gaps, which helps to check an edit: the voltages take
    // 11, 13 and 15 and the currents start at 17; the power factors take 29 to 32 and active power
    // starts at 33, with its three-phase value at 45.
    static const Group groups[] = {
        {"Tens\xE3o", 3, 11, 2, 1, nullptr},
        {"Corrente", 4, 17, 4, 3, nullptr},
        {"Fator de Pot\xEAncia", 0, 29, 1, 2, "Trif\xE1sico"},
        {"Pot\xEAncia Ativa", 4, 33, 4, 0, "Trif\xE1sica"},
        {"Pot\xEAncia Reativa", 4, 49, 4, 0, "Trif\xE1sica"},
        {"Pot\xEAncia Aparente", 4, 65, 4, 0, "Trif\xE1sica"},
        {"Demanda", 4, 81, 4, 0, "Trif\xE1sica"},
        {"Energia Ativa", 4, 97, 4, 0, "Trif\xE1sica"},
        {"Energia Reativa", 4, 113, 4, 0, "Trif\xE1sica"},
        {"Energia Aparente", 4, 129, 4, 0, "Trif\xE1sica"},
    };
    struct Variable {
        std::string Name;
        std::int32_t DataType, Position, Decimals, Mask;
    };
    // The list is finished before any description is made from it, because a growing vector moves
    // its strings. It ends with 70 entries: 38 measured values and 32 outputs.
    static const std::vector<Variable> variables = [] {
        std::vector<Variable> all;
        for (const Group& group : groups) {
            std::int32_t position = group.First;
            for (const char* phase : {"Fase A", "Fase B", "Fase C"}) {
                all.push_back({std::string(group.Name) + " " + phase, group.DataType, position, group.Decimals, 0});
                position += group.Step;
            }
            // After the loop position already stands one step past phase C, which is where the
            // three-phase value lies. Voltage and current have none and add nothing here.
            if (group.ThreePhase)
                all.push_back(
                    {std::string(group.Name) + " " + group.ThreePhase, group.DataType, position, group.Decimals, 0});
        }
        // Outputs 1 to 8 are the bits of byte 10, 9 to 16 of byte 9, and so on down to byte 7.
        for (std::int32_t n = 1; n <= 32; ++n)
            all.push_back({"Sa\xED" "da OUT" + std::to_string(n), 0, 10 - (n - 1) / 8, 0, 1 << ((n - 1) % 8)});
        // Traced through the loop above, output 9 gets byte 10 - 1 = 9 with mask 1, and output 32
        // gets byte 10 - 3 = 7 with mask 128. The name is split after \xED because "d" and "a" are
        // hex digits that the escape would otherwise take in.
        return all;
    }();
    std::vector<TGprsVariableDesc> descs;
    for (const Variable& v : variables)
        descs.push_back({v.Name, v.DataType, v.Position, v.Decimals, v.Mask});
    return descs;
}

TModelDescription MakeDescription()
{
    // The scale turns the raw integer into the shown unit: 2205 * 0.1 gives 220.5 V and 1234 *
    // 0.001 gives 1.234 A. The error bit is a mask, not a bit number, so phase C's current passes
    // 32 for bit 5.
    const auto phaseValue = [](std::string_view name, std::string_view field, std::int32_t decimals, double scale,
                               std::int64_t errorBit) {
        return ShowValue(name, field).WithDecimals(decimals).Scaled(scale).ErrorWhen(BitsSet("Erros", errorBit));
    };
    // The number after the name in ShowHint is a pair, matching .Pair in the slots: all three
    // voltages share pair 1 and all three currents pair 2. "Aparente" has no slot and so no hint.
    return {
        .Captions = EYT6400Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(EYT6400Texts)),
        .PanelHeight = 95,
        // BuildPanel places the displays itself.
        .Displays = {},
        .Lamps = {},
        .Update = {phaseValue("Tensao1", "Tensao1", 1, 0.1, 1), phaseValue("Tensao2", "Tensao2", 1, 0.1, 2),
                   phaseValue("Tensao3", "Tensao3", 1, 0.1, 4), phaseValue("Corrente1", "Corren1", 3, 0.001, 8),
                   phaseValue("Corrente2", "Corren2", 3, 0.001, 16), phaseValue("Corrente3", "Corren3", 3, 0.001, 32),
                   phaseValue("FatPotencia", "FatPotTri", 2, 0.01, 256), ShowKilo("Damanda", "DemandTri", "W"),
                   ShowKilo("Ativa", "AtivaTri", "W"), ShowKilo("Reativa", "ReativaTri", "VAr"),
                   ShowKilo("Aparente", "AparenteTri", "VA"),
                   // The voltage and current limits hold for every phase.
                   ShowHint("Tensao1", 1, 1), ShowHint("Tensao2", 1, 1), ShowHint("Tensao3", 1, 1),
                   ShowHint("Corrente1", 2, 1), ShowHint("Corrente2", 2, 1), ShowHint("Corrente3", 2, 1),
                   ShowHint("Damanda", 3, 0), ShowHint("Ativa", 4, 0), ShowHint("Reativa", 5, 0),
                   ShowHint("FatPotencia", 6, 2)},
        .GprsVariables = MakeVariables(),
        .FrameLength = 169,
        // The model takes no type field from a frame.
        .TypeFields = {},
        .ExtraSlots = true,
        .Slots = {{.CaptionKey = "TENSAO", .Decimals = 1, .Pair = 1},
                  {.CaptionKey = "CORRENTE", .Decimals = 1, .Pair = 2},
                  {.CaptionKey = "DEMANDA", .Decimals = 0, .Pair = 3, .Suffix = " (kW) "},
                  {.CaptionKey = "ATIVA2", .Decimals = 0, .Pair = 4, .Suffix = " (kW)"},
                  {.CaptionKey = "REATIVA2", .Decimals = 0, .Pair = 5, .Suffix = " (kVAr)"},
                  {.CaptionKey = "POTENCIA2", .Decimals = 2, .Pair = 6}},
    };
}

// A bold label of the table, the same in every language.
TLabel* AddTableLabel(TqvPanelDisplay* panel, const char* text, int left, int top)
{
    auto* label = new TLabel(panel);
    label->setParent(panel);
    label->Font().SetStyles(TFont::fsBold);
    label->SetCaption(text);
    MoveControl(label, left, top);
    // Qt keeps a child hidden when it is added to a parent already on screen, so it has to be
    // shown explicitly.
    label->setVisible(true);
    return label;
}

// A vertical line between two columns.
TbsSkinBevel* AddColumnLine(TqvPanelDisplay* panel, int left)
{
    auto* line = new TbsSkinBevel(panel);
    line->setParent(panel);
    line->SetShape(TBevelShape::bsLeftLine);
    // From top 20 the line reaches 85, inside the panel height of 95. The caller reads x() back to
    // place the next column.
    line->setGeometry(left, 20, line->width(), 65);
    line->setVisible(true);
    return line;
}

} // namespace eyt6400

TVwrEYT6400::TVwrEYT6400() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrEYT6400::Description()
{
    // Built on the first call and kept until the program ends, so the address given to the base
    // constructor stays valid for each viewer.
    static const TModelDescription description = eyt6400::MakeDescription();
    return description;
}

void TVwrEYT6400::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    if (!panel)
        return;
    // The height comes from the model, so PanelHeight and the rows placed below have to be changed
    // together.
    ResizeControl(panel, panel->width(), Model()->PanelHeight);
    const int x0 = panel->CaptionMargin() + panel->CaptionWidth();
    int x = x0 + 20;
    // These tops are fixed, while the displays' tops are worked out from their measured heights.
    // They fit a first display at 24 that is 21 high: 24 + 21 + 2 = 47, then 70. Another display
    // size needs new numbers here.
    const int lineTops[] = {24, 47, 70};
    for (int i = 0; i < 3; ++i)
        eyt6400::AddTableLabel(panel, i == 0 ? "A" : i == 1 ? "B" : "C", x0, lineTops[i]);

    // One display of the table at (left, top), named name.
    const auto add = [&](const char* name, const std::string& caption, const char* unit, int left, int top) {
        TqvLabeledDisplay* display = AddLabeledDisplay(panel, caption, unit);
        display->setObjectName(ToQString(name));
        display->SetBounds(left, top, display->width(), display->height());
        return display;
    };
    // A column of three displays, the first with the column's caption.
    int firstTop = 0;
    // Works from left to right through the captured x: each call fills one column at x and then
    // moves x past it, so the order of the calls is the order on the panel.
    const auto column = [&](const char* names[3], const std::string& caption, const char* units[3]) {
        TqvLabeledDisplay* above = add(names[0], caption, units[0], x, 0);
        // Zero means not measured yet. The first column sets the top from its caption's height,
        // and later columns and the power factor reuse it so that the rows line up.
        if (firstTop == 0)
            firstTop = above->DisplayLabel()->height() + above->LabelSpacing() + 2;
        above->SetTop(firstTop);
        for (int i = 1; i < 3; ++i)
            above = add(names[i], "", units[i], x, above->y() + above->height() + 2);
        x = NextLeft(above);
    };
    const char* none[3] = {"", "", ""};
    const char* voltages[3] = {"Tensao1", "Tensao2", "Tensao3"};
    column(voltages, ClassText("TENSAO") + " (Vac)", none);
    const char* currents[3] = {"Corrente1", "Corrente2", "Corrente3"};
    column(currents, ClassText("CORRENTE") + " (A)", none);

    x = eyt6400::AddColumnLine(panel, x)->x() + 20;
    // Needs firstTop, so it must come after at least one call of column. The demand below lands at
    // firstTop + 2 * height + 4, the same top as the third row of a column.
    TqvLabeledDisplay* factor = add("FatPotencia", ClassText("POTENCIA2"), "", x, firstTop);
    // Two display heights down leaves room for the demand's caption.
    TqvLabeledDisplay* demand =
        add("Damanda", ClassText("DEMANDA"), "W", x, factor->y() + 2 * factor->height() + 4);
    x = NextLeft(demand);

    x = eyt6400::AddColumnLine(panel, x)->x() + 20;
    TLabel* last = nullptr;
    const char* powerLines[3] = {"Ativa", "Reat.", "Apar."};
    for (int i = 0; i < 3; ++i)
        last = eyt6400::AddTableLabel(panel, powerLines[i], x, lineTops[i]);
    // The power displays start 20 past the right edge of the third label, "Apar.".
    x = last->x() + last->width() + 20;
    const char* powers[3] = {"Ativa", "Reativa", "Aparente"};
    const char* powerUnits[3] = {"W", "VAr", "VA"};
    column(powers, "Pot\xEAncias", powerUnits);
}

QWidget* TVwrEYT6400::SetKiloValue(TqvPanelDisplay* panel, const std::string& name, const std::string& unit,
                                   double value, bool error) const
{
    // 999 stays 999 with the plain unit, 1000 becomes 1.0 and 12345 becomes 12.345 before it is
    // cut to one decimal. An error takes the "k" form whatever the value is.
    const bool kilo = value >= 1000 || error;
    QWidget* control = SetDisplayValue(panel, name, kilo ? value * 0.001 : value, kilo ? 1 : 0, error);
    // The unit is set again on each update because a value may cross 1000 either way. The cast
    // gives null for a missing control or one of another type, and then the unit step is skipped.
    if (auto* display = qobject_cast<TqvLabeledDisplay*>(control))
        display->DisplayLabel2()->SetCaption(kilo ? "k" + unit : unit);
    return control;
}
