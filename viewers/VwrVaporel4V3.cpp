/*
 * Describes a panel with an average temperature, a humidity and a differential pressure, and adds
 * seven lamps in two lines. The class derives straight from the base viewer and shares with the
 * Vaporel4 only the free functions for update steps, outputs panel and lamps. BuildPanel calls
 * PlaceVaporelLeds, which calls back into this class's NewOutputShape, so the lamps get the shape
 * set there. The lamp names given in BuildPanel must match those in the update steps.
 */
#include "viewers/VwrVaporel4V3.h"

#include "components/qvLabeledDisplay.h"
#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"
#include "viewers/VwrVaporel4.h"

#include <iterator>

namespace vaporel4v3 {

// The pressure key holds the single byte \xC3, and the display and the slot below spell it the
// same way; the three must stay identical for the text to be found.
const LanguageTable Vaporel4V3Texts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"UMIDADE", "Umidade", "Humidity", "Humedad", UntranslatedMarker}},
    {{"%UR", "%UR", "%RH", "%HR", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"PRESS\xC3O", "Press\xE3o", "Pressure", "Presi\xF3n", UntranslatedMarker}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    // A raw 253 is shown as 25.3, or with "tipo" 1 a raw 770 as 77. The slots use their own rule,
    // which gives a decimal for "tipo" 0 only.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // The error masks are not those of the Vaporel4: here 32 is the temperature, 8 the humidity
    // and 16 the pressure. "Erros" 48 is 32 + 16, so temperature and pressure are in error and the
    // humidity is still shown. The lamp masks reach bit 22, so "Leds" must be read as more than 16
    // bits.
    std::vector<TUpdateStep> update = VaporelUpdate(
        "Leds",
        {ShowValue("Temperatura", "TempAvg").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Erros", 32)),
         ShowValue("Umidade", "Umidade").WithDecimals(1).Scaled(0.1).ErrorWhen(BitsSet("Erros", 8)),
         // Whole pascals.
         ShowValue("Pressao", "PressDif").ErrorWhen(BitsSet("Erros", 16))},
        {{"Neb1", 1 << 11}, {"Neb2", 1 << 12}, {"Cool", 1 << 13}, {"Heat", 1 << 14}, {"Alrm1", 1 << 20},
         {"Alrm2", 1 << 21}, {"Bat", 1 << 22}});
    // The hint numbers 1, 4 and 5 are the Pair of the slots for the same quantities. Pairs 2 and 3
    // belong to sensors 2 and 3, which have slots but no display to carry a hint.
    update.push_back(ShowHint("Temperatura", 1, decimals));
    update.push_back(ShowHint("Umidade", 4, 1));
    update.push_back(ShowHint("Pressao", 5, 0));
    // The list names 22 outputs, while the panel has seven lamps. Their masks run from 1 to 128
    // and start again at 1 where the number before them moves on: "Exaustor 8" is 128 beside the
    // 12, "Exaustor 9" is 1 beside the 13.
    std::vector<TGprsVariableDesc> variables = {{"Umidade", 3, 22, 1, 0},
                                                {"Press\xE3o", 3, 20, 1, 0},
                                                {"Temperatura M\xE9" "dia", 2, 18, decimals, 0},
                                                {"Temperatura 1", 2, 28, decimals, 0},
                                                {"Temperatura 2", 2, 26, decimals, 0},
                                                {"Temperatura 3", 2, 24, decimals, 0},
                                                {"Sa\xED" "da VMin1", 0, 12, 0, 1},
                                                {"Sa\xED" "da VMin2", 0, 12, 0, 2},
                                                {"Sa\xED" "da VMin3", 0, 12, 0, 4},
                                                {"Sa\xED" "da VMin4", 0, 12, 0, 8},
                                                {"Sa\xED" "da Exaustor 5", 0, 12, 0, 16},
                                                {"Sa\xED" "da Exaustor 6", 0, 12, 0, 32},
                                                {"Sa\xED" "da Exaustor 7", 0, 12, 0, 64},
                                                {"Sa\xED" "da Exaustor 8", 0, 12, 0, 128},
                                                {"Sa\xED" "da Exaustor 9", 0, 13, 0, 1},
                                                {"Sa\xED" "da Exaustor 10", 0, 13, 0, 2},
                                                {"Sa\xED" "da Neb1", 0, 13, 0, 4},
                                                {"Sa\xED" "da Neb2", 0, 13, 0, 8},
                                                {"Sa\xED" "da Cool", 0, 13, 0, 16},
                                                {"Sa\xED" "da Heat 1", 0, 13, 0, 32},
                                                {"Sa\xED" "da Heat 2", 0, 13, 0, 64},
                                                {"Sa\xED" "da Heat 3", 0, 13, 0, 128},
                                                {"Sa\xED" "da Sobe Cortina", 0, 14, 0, 1},
                                                {"Sa\xED" "da Desce Cortina", 0, 14, 0, 2},
                                                {"Sa\xED" "da Desarme Cortina", 0, 14, 0, 4},
                                                {"Sa\xED" "da Alrm1", 0, 14, 0, 8},
                                                {"Sa\xED" "da Alrm2", 0, 14, 0, 16},
                                                {"Sa\xED" "da Bateria", 0, 14, 0, 32}};
    // The pressure's Tweak moves the display relative to where it stands, so it relies on the
    // display being placed already, and a second run on the same display would move it 10 pixels
    // more. ExtraSlots goes with the six entries of Slots, where the Vaporel4 lists four; the last
    // of the six is a spare.
    return {
        .Captions = Vaporel4V3Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(Vaporel4V3Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Umidade", .CaptionKey = "UMIDADE", .UnitKey = "%UR"},
                     // 30 pixels after the humidity, not 20.
                     {.Name = "Pressao",
                      .CaptionKey = "PRESS\xC3O",
                      .Unit = std::string_view("Pa"),
                      .Tweak = [](TqvLabeledDisplay& display, const TRowValues&) { display.SetLeft(display.x() + 10); }}},
        // The compact lamps stand in two lines (BuildPanel).
        .Lamps = {},
        .Update = std::move(update),
        .GprsVariables = std::move(variables),
        .FrameLength = 80,
        .TypeFields = {.TipoByte = 4},
        .ExtraSlots = true,
        // The set points are the controller's own: shown, never edited here.
        .Slots = {SetupLimitSlot("TEMPERATURA_AMBIENTE", slotDecimals, 1),
                  {.Decimals = slotDecimals, .Pair = 2, .Caption = " Sensor 2 "},
                  {.Decimals = slotDecimals, .Pair = 3, .Caption = " Sensor 3 "},
                  {.CaptionKey = "UMIDADE", .Decimals = 1, .Pair = 4},
                  SetupLimitSlot("PRESS\xC3O", 0, 5),
                  SpareSlot(0)},
    };
}

} // namespace vaporel4v3

TVwrVaporel4V3::TVwrVaporel4V3() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrVaporel4V3::Description()
{
    static const TModelDescription description = vaporel4v3::MakeDescription();
    return description;
}

// Starts from the base viewer's lamp and changes only its width, LED margin and alignment, so the
// owner, caption and name are handled as for other viewers. PlaceVaporelLeds reaches it through
// the viewer reference.
TqvOutputShape* TVwrVaporel4V3::NewOutputShape(QObject* owner, const std::string& caption,
                                               const std::string& name) const
{
    TqvOutputShape* lamp = TVwrBaseInstrument::NewOutputShape(owner, caption, name);
    ResizeControl(lamp, lamp->width() + 5, lamp->height());
    // Measured from the new width, so the resize must come first: a lamp widened from 35 to 40
    // gets a left margin of 30, not 25.
    lamp->LedMargin().SetLeft(lamp->width() - 10);
    lamp->SetAlignment(TAlignment::taRightJustify);
    return lamp;
}

// The displays come from the base viewer, which is called even when panel is null; the lamps need
// a panel to stand in.
void TVwrVaporel4V3::BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const
{
    TVwrBaseInstrument::BuildPanel(package, row, panel);
    if (!panel)
        return;
    // The first line has four lamps 40 wide at 3, 45, 87 and 129, so it ends at 169 and the
    // outputs panel must be at least that wide.
    TbsSkinPanel* outputs = NewVaporelOutputs(*this, panel, 20);
    // Each caption ends in a blank before its lamp; the names have none.
    PlaceVaporelLeds(*this, panel, outputs, {{"Neb1 ", "Neb1"}, {"Neb2 ", "Neb2"}, {"Cool ", "Cool"}, {"Heat ", "Heat"}},
                     3, 3);
    // The top is a fixed 20, not worked out from the lamp height as in the Vaporel4, so a taller
    // lamp in the first line would need a new value here.
    PlaceVaporelLeds(*this, panel, outputs, {{"Alrm1 ", "Alrm1"}, {"Alrm2 ", "Alrm2"}, {"Bat ", "Bat"}}, 3, 20);
}
