/*
 * Describes a temperature controller's viewer with one display and two lamps, and passes that
 * description to the base class. "tipo" decides the unit and the decimals each time they are
 * needed, since the shared description stores the choices and not their results.
 */
#include "viewers/VwrKV318DAT.h"

#include <iterator>

namespace kv318dat {

const LanguageTable KV318datTexts[] = {
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
};

// Compares the whole field, so a "tipo" of 3 does not count as Fahrenheit even though its lowest
// bit is set.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog shows one decimal only for "tipo" 0 (not for 2, which the panel shows in °C).
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // Each lamp step pairs a caption from the lamp list with a field of another name, so REFRIG
    // follows "Saida_Refrig". In the GPRS frame both outputs and the sensor alarm share byte 3: a
    // value of 5 is 4 + 1, defrost on and sensor disconnected.
    return {
        .Captions = KV318datTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV318datTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "AMBIENTE", .Unit = FahrenheitWhen(Fahrenheit)}},
        .Lamps = {{.Caption = "REFRIG", .Width = 60}, {.Caption = "DEFROST", .Width = 60}},
        // Tenths in both units; only the instrument's sensor error shows "Err".
        .Update = {ShowValue("Temperatura", "Temperatura")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(IsNot("ESensor", 0)),
                   ShowLamp("REFRIG", "Saida_Refrig"), ShowLamp("DEFROST", "Saida_Degelo"),
                   ShowHint("Temperatura", 1, decimals)},
        .GprsVariables = {{"Temperatura", 3, 21, decimals, 0},
                          {"Sa\xED" "da REFRIG", 0, 3, 0, 2},
                          {"Sa\xED" "da DEFROST", 0, 3, 0, 4},
                          {"Alarme - Sensor desconectado", 0, 3, 0, 1},
                          {"Alarme - Mem\xF3ria cheia", 0, 4, 0, 2}},
        .FrameLength = 61,
        .TypeFields = {.TipoByte = 2},
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = slotDecimals, .Pair = 1},
                  SpareSlot(slotDecimals), SpareSlot(slotDecimals), SpareSlot(slotDecimals)},
    };
}

} // namespace kv318dat

TVwrKV318dat::TVwrKV318dat() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV318dat::Description()
{
    // Later calls return this same object without building it again.
    static const TModelDescription description = kv318dat::MakeDescription();
    return description;
}
