#include "viewers/VwrKV318J42.h"

#include <iterator>

namespace kv318j42 {

const LanguageTable KV318J42Texts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    return {
        .Captions = KV318J42Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV318J42Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(Is("tipo", 1))}},
        .Lamps = {{.Caption = "THERM", .Width = 60}},
        // Whole degrees in either unit, the same range for both.
        .Update = {ShowValue("Temperatura", "Temperatura").Within(TRange {-50, 105}),
                   ShowLamp("THERM", "Saida_Therm"), ShowHint("Temperatura", 1, 0)},
        .GprsVariables = {{"Temperatura", 1, 5, 1, 0}, {"Sa\xED" "da THERM", 0, 3, 0, 1}},
        .FrameLength = 20,
        // The model takes no type field from a frame.
        .TypeFields = {},
        .Slots = {{.CaptionKey = "TEMPERATURA", .Decimals = slotDecimals, .Pair = 1}, SpareSlot(slotDecimals),
                  SpareSlot(slotDecimals), SpareSlot(slotDecimals)},
    };
}

} // namespace kv318j42

TVwrKV318J42::TVwrKV318J42() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV318J42::Description()
{
    static const TModelDescription description = kv318j42::MakeDescription();
    return description;
}
