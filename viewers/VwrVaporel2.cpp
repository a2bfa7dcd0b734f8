/*
 * Describes a panel with a temperature, a humidity and six output lamps, and gives the description
 * to the base viewer. An update step is tied to its display or lamp by the text given in Displays
 * and Lamps, so a renamed lamp needs its ShowLamp step renamed too. The description is built once,
 * at the first call of Description, and shared from then on.
 */
#include "viewers/VwrVaporel2.h"

#include <iterator>

namespace vaporel2 {

const LanguageTable Vaporel2Texts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"UMIDADE", "Umidade", "Humidity", "Humedad", UntranslatedMarker}},
    {{"%UR", "%UR", "%RH", "%HR", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // Both values come as tenths, so a raw 534 is shown as 53.4. The error test is left to the
    // caller because temperature and humidity have separate error fields.
    const auto tenths = [](std::string_view display, std::string_view field) {
        return ShowValue(display, field).WithDecimals(1).Scaled(0.1);
    };
    // The number in a ShowHint is the Pair of the slot for the same quantity: 1 for temperature, 2
    // for humidity. CORT, ABRE and ALRM are GPRS variables without a lamp on the panel. The degree
    // sign and its C are separate literals because C is a hex digit and would be taken into the
    // escape.
    return {
        .Captions = Vaporel2Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(Vaporel2Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = std::string_view("\xB0" "C")},
                     {.Name = "Umidade", .CaptionKey = "UMIDADE", .UnitKey = "%UR"}},
        .Lamps = {{.Caption = "VMIN"}, {.Caption = "GV1"}, {.Caption = "GV2"}, {.Caption = "GV3"}, {.Caption = "NEB"},
                  {.Caption = "AQU"}},
        .Update = {tenths("Temperatura", "Temperatura").ErrorWhen(IsNot("ESensor", 0)),
                   tenths("Umidade", "Umidade").ErrorWhen(IsNot("EUmidade", 0)), ShowLamp("VMIN", "VMIN"),
                   ShowLamp("GV1", "GV1"), ShowLamp("GV2", "GV2"), ShowLamp("GV3", "GV3"), ShowLamp("NEB", "NEB"),
                   ShowLamp("AQU", "AQU"), ShowHint("Temperatura", 1, Choose(Is("tipo", 1), 0, 1)),
                   ShowHint("Umidade", 2, 1)},
        .GprsVariables = {{"Temperatura", 3, 12, 1, 0},
                          {"Umidade", 3, 14, 1, 0},
                          {"Sa\xED" "da VMIN", 0, 3, 0, 1},
                          {"Sa\xED" "da GV1", 0, 4, 0, 1},
                          {"Sa\xED" "da GV2", 0, 5, 0, 1},
                          {"Sa\xED" "da GV3", 0, 6, 0, 1},
                          {"Sa\xED" "da NEB", 0, 7, 0, 1},
                          {"Sa\xED" "da AQU", 0, 8, 0, 1},
                          {"Sa\xED" "da CORT", 0, 9, 0, 1},
                          {"Sa\xED" "da ABRE", 0, 10, 0, 1},
                          {"Sa\xED" "da ALRM", 0, 11, 0, 1}},
        .FrameLength = 80,
        // A setup frame gives the controller nothing to take or store.
        .TypeFields = {},
        .OutputsExtraWidth = 40,
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = 1, .Pair = 1},
                  {.CaptionKey = "UMIDADE", .Decimals = 1, .Pair = 2}, SpareSlot(1), SpareSlot(1)},
    };
}

} // namespace vaporel2

TVwrVaporel2::TVwrVaporel2() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrVaporel2::Description()
{
    static const TModelDescription description = vaporel2::MakeDescription();
    return description;
}
