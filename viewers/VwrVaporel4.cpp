/*
 * Describes a panel with an average temperature, a humidity and fifteen lamps, and builds the
 * lamps itself in two lines. The description leaves Lamps empty; BuildPanel lets the base viewer
 * make the displays and then adds the lamps, whose names must match those in the update steps.
 * VaporelUpdate, NewVaporelOutputs and PlaceVaporelLeds are free functions because the Vaporel4V3
 * viewer, which does not derive from this one, uses them as well.
 */
#include "viewers/VwrVaporel4.h"

#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"

#include <iterator>
#include <string>

namespace vaporel4 {

const LanguageTable Vaporel4Texts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"UMIDADE", "Umidade", "Humidity", "Humedad", UntranslatedMarker}},
    {{"%UR", "%UR", "%RH", "%HR", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    // The two rules differ for a "tipo" other than 0 and 1: with 2, a raw 234 is shown as 23.4 on
    // the panel, while the dialog gets no decimal.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // The lamps by their bit of "Saidas"; bit 13 has none.
    std::vector<TUpdateStep> update = VaporelUpdate(
        "Saidas",
        {ShowValue("Temperatura", "TempAvg").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Erros", 4)),
         ShowValue("Umidade", "Umidade").WithDecimals(1).Scaled(0.1).ErrorWhen(BitsSet("Erros", 8))},
        {{"Vent1", 1 << 0}, {"Vent2", 1 << 1}, {"Vent3", 1 << 2}, {"Vent4", 1 << 3}, {"Vent5", 1 << 4},
         {"Vent6", 1 << 5}, {"Vent7", 1 << 6}, {"Vent8", 1 << 7}, {"VMin", 1 << 8}, {"Neb1", 1 << 9},
         {"Neb2", 1 << 10}, {"Cool", 1 << 11}, {"Heat", 1 << 12}, {"Alrm1", 1 << 14}, {"Alrm2", 1 << 15}});
    // The hints come after the lamp steps. Their numbers are the Pair of the slots below: 1 for
    // the temperature, 2 for the humidity.
    update.push_back(ShowHint("Temperatura", 1, decimals));
    update.push_back(ShowHint("Umidade", 2, 1));
    // The output variables follow the bits of "Saidas" in two groups of eight: bits 0 to 7 are
    // masks 1 to 128 beside the 9, bits 8 to 15 the same masks beside the 10. VMin, bit 8, is thus
    // mask 1 of the second group, and "Bateria", mask 32, stands at bit 13, the one without a
    // lamp.
    std::vector<TGprsVariableDesc> variables = {{"Umidade", 3, 13, 1, 0},
                                                {"Temperatura M\xE9" "dia", 3, 15, decimals, 0},
                                                {"Temperatura 1", 3, 17, decimals, 0},
                                                {"Temperatura 2", 3, 19, decimals, 0},
                                                {"Sa\xED" "da Vent1", 0, 9, 0, 1},
                                                {"Sa\xED" "da Vent2", 0, 9, 0, 2},
                                                {"Sa\xED" "da Vent3", 0, 9, 0, 4},
                                                {"Sa\xED" "da Vent4", 0, 9, 0, 8},
                                                {"Sa\xED" "da Vent5", 0, 9, 0, 16},
                                                {"Sa\xED" "da Vent6", 0, 9, 0, 32},
                                                {"Sa\xED" "da Vent7", 0, 9, 0, 64},
                                                {"Sa\xED" "da Vent8", 0, 9, 0, 128},
                                                {"Sa\xED" "da VMin", 0, 10, 0, 1},
                                                {"Sa\xED" "da Neb1", 0, 10, 0, 2},
                                                {"Sa\xED" "da Neb2", 0, 10, 0, 4},
                                                {"Sa\xED" "da Cool", 0, 10, 0, 8},
                                                {"Sa\xED" "da Heat", 0, 10, 0, 16},
                                                {"Sa\xED" "da Bateria", 0, 10, 0, 32},
                                                {"Sa\xED" "da Alrm1", 0, 10, 0, 64},
                                                {"Sa\xED" "da Alrm2", 0, 10, 0, 128}};
    // Both vectors are moved into the result, so nothing may use update or variables after this
    // point.
    return {
        .Captions = Vaporel4Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(Vaporel4Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Umidade", .CaptionKey = "UMIDADE", .UnitKey = "%UR"}},
        // The compact lamps stand in two lines (BuildPanel).
        .Lamps = {},
        .Update = std::move(update),
        .GprsVariables = std::move(variables),
        .FrameLength = 58,
        .TypeFields = {.TipoByte = 4},
        // The set point is the controller's own: shown, never edited here.
        .Slots = {SetupLimitSlot("TEMPERATURA_AMBIENTE", slotDecimals, 1),
                  {.CaptionKey = "UMIDADE", .Decimals = 1, .Pair = 2},
                  {.Decimals = slotDecimals, .Pair = 3, .Caption = " Sensor 1 "},
                  {.Decimals = slotDecimals, .Pair = 4, .Caption = " Sensor 2 "}},
    };
}

} // namespace vaporel4

// The steps keep a view of word, not a copy of its text, and live as long as the description that
// holds them. Pass a string literal, as both callers do, never a view of a temporary string.
std::vector<TUpdateStep> VaporelUpdate(std::string_view word, std::vector<TUpdateStep> displays,
                                       std::initializer_list<TVaporelBit> bits)
{
    // The value read is dropped on purpose: the step is there for its place in the order of reads,
    // so it is not dead code.
    std::vector<TUpdateStep> update = {
        RunStep([word](const TVwrBaseInstrument&, const TRowValues& row, TqvPanelDisplay*) { row.Int(word); })};
    update.insert(update.end(), displays.begin(), displays.end());
    // Each lamp tests its own mask in the same word: a word of 5 is 1 + 4, which lights Vent1 and
    // Vent3.
    for (const TVaporelBit& bit : bits)
        update.push_back(ShowLamp(bit.Lamp, word, bit.Mask));
    return update;
}

TbsSkinPanel* NewVaporelOutputs(const TVwrBaseInstrument& viewer, TqvPanelDisplay* panel, std::int32_t extraWidth)
{
    TbsSkinPanel* outputs = viewer.NewOutputsPanel(panel);
    // Changing a widget's parent hides it in Qt, so setVisible has to come after setParent.
    outputs->setParent(panel);
    outputs->setVisible(true);
    ResizeControl(outputs, outputs->width() + extraWidth, outputs->height());
    return outputs;
}

// NewOutputShape is virtual, so a viewer that overrides it gets its own lamps here, and the
// spacing follows because it is taken from the width of the lamp just made. With lamps 40 wide and
// left 3, they stand at 3, 45 and 87.
TqvOutputShape* PlaceVaporelLeds(const TVwrBaseInstrument& viewer, TqvPanelDisplay* panel, QWidget* outputs,
                                 std::initializer_list<TVaporelLed> leds, std::int32_t left, std::int32_t top)
{
    // Stays null for an empty list, so a caller that uses the result must pass at least one lamp.
    TqvOutputShape* last = nullptr;
    for (const TVaporelLed& led : leds) {
        TqvOutputShape* lamp = viewer.NewOutputShape(panel, std::string(led.Caption), std::string(led.Name));
        lamp->setParent(outputs);
        lamp->setVisible(true);
        SetControlBounds(lamp, left, top, lamp->width(), lamp->height());
        left += lamp->width() + 2;
        last = lamp;
    }
    return last;
}

TVwrVaporel4::TVwrVaporel4() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrVaporel4::Description()
{
    static const TModelDescription description = vaporel4::MakeDescription();
    return description;
}

// The base viewer runs first, even for a null panel; only the lamps are skipped then.
void TVwrVaporel4::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    TVwrBaseInstrument::BuildPanel(package, row, panel);
    if (!panel)
        return;
    TbsSkinPanel* outputs = NewVaporelOutputs(*this, panel, 125);
    // The last lamp of the line serves as the measure for the next one. With lamps 35 wide, Vent2
    // stands at 3 + 35 + 2 = 40 and the second line starts at 35 + 5 = 40. This holds only while
    // Vent1 and Vent8 have the same width. The second line is 2 pixels below the first.
    const TqvOutputShape* vent8 = PlaceVaporelLeds(
        *this, panel, outputs,
        {{"Vent1"}, {"Vent2"}, {"Vent3"}, {"Vent4"}, {"Vent5"}, {"Vent6"}, {"Vent7"}, {"Vent8"}}, 3, 3);
    // The second line starts under "Vent2".
    PlaceVaporelLeds(*this, panel, outputs,
                     {{"VMin"}, {"Neb1"}, {"Neb2"}, {"Cool"}, {"Heat"}, {"Alrm1"}, {"Alrm2"}}, vent8->width() + 5,
                     3 + vent8->height() + 2);
}
