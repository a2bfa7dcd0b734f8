/*
 * Describes one instrument as data: captions, displays, lamps, refresh steps, GPRS rows and alarm
 * slots. The constructor hands the base class a pointer to that description, and no other
 * behaviour is defined here. The parts refer to each other by text, so a display's Name must match
 * its ShowValue and ShowHint steps, and its CaptionKey a row of the caption table.
 */
#include "viewers/VwrCalorix.h"

#include <iterator>

namespace calorix {

// Shared with the OFK07, whose panel and slots are the Calorix's.
const LanguageTable CalorixTexts[] = {
    {{"AGUA", "\xC1" "gua", "Water", "Agua", UntranslatedMarker}},
    {{"EVAPORADOR", "Evaporador", "Evaporator", "Evaporador", UntranslatedMarker}},
    {{"TENS\xC3" "O", "Tens\xE3o", "Voltage", "Tensi\xF3n", UntranslatedMarker}},
    {{"TEMPERATURA_AGUA", "Temperatura \xC1" "gua", "Water Temperature", "Temperatura Agua", UntranslatedMarker}},
    {{"TEMPERATURA_DEGELO", "Temperatura do Evaporador", "Evaporator Temperature", "Temperatura del Evaporador",
      UntranslatedMarker}},
};

// Compares the whole field with 1, so it relies on TipoMask: a byte of 0x03 masked with 0x01
// leaves 1, which means °F.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    // A rule, not a number: no row is at hand when the description is built, so the choice waits
    // for a row's "tipo". A raw 253 scales to 25.3 and keeps its decimal in °C; °F gets none.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The four output rows share position 5 and differ by mask: 0xC0 there is 128 + 64, so BOMBA
    // and VENT are on.
    return {
        .Captions = CalorixTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(CalorixTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Agua", .CaptionKey = "AGUA", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Evaporador", .CaptionKey = "EVAPORADOR", .Unit = FahrenheitWhen(Fahrenheit)}},
        .Lamps = {{.Caption = "BOMBA"}, {.Caption = "VENT"}, {.Caption = "COMP1"}, {.Caption = "COMP2"}},
        // Tenths in both units, no range: only the sensor errors show "Err".
        // The voltage is not shown on the panel.
        .Update = {ShowValue("Agua", "TempAgua").WithDecimals(decimals).Scaled(0.1).ErrorWhen(IsNot("ESensor1", 0)),
                   ShowValue("Evaporador", "TempEvap")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(IsNot("ESensor2", 0)),
                   ShowLamp("BOMBA", "BOMBA"), ShowLamp("VENT", "VENT"), ShowLamp("COMP1", "COMP1"),
                   ShowLamp("COMP2", "COMP2"), ShowHint("Agua", 1, decimals), ShowHint("Evaporador", 2, decimals)},
        .GprsVariables = {{"Temperatura da \xE1gua", 3, 11, decimals, 0},
                          {"Temperatura do Evaporador", 3, 9, decimals, 0},
                          {"Tens\xE3o", 2, 7, 1, 0},
                          {"Sa\xED" "da BOMBA", 0, 5, 0, 128},
                          {"Sa\xED" "da VENT", 0, 5, 0, 64},
                          {"Sa\xED" "da COMP1", 0, 5, 0, 32},
                          {"Sa\xED" "da COMP2", 0, 5, 0, 16}},
        .FrameLength = 69,
        // Bit 0 of byte 2 is the temperature scale.
        .TypeFields = {.TipoByte = 2, .TipoMask = 0x01},
        // The voltage is set up on the instrument only: shown, never edited.
        .Slots = {{.CaptionKey = "TEMPERATURA_AGUA", .Decimals = decimals, .Pair = 1},
                  {.CaptionKey = "TEMPERATURA_DEGELO", .Decimals = decimals, .Pair = 2},
                  SetupLimitSlot("TENS\xC3" "O", 0, 3),
                  SpareSlot(decimals)},
    };
}

} // namespace calorix

TVwrCalorix::TVwrCalorix() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrCalorix::Description()
{
    static const TModelDescription description = calorix::MakeDescription();
    return description;
}
