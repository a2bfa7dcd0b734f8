/*
 * Describes a temperature controller's viewer with one display and four lamps as data for the base
 * class. The panel picks its unit and decimals from a single bit of "tipo", the slots from the
 * whole field, so the two can disagree.
 */
#include "viewers/VwrKV318NDat.h"

#include <iterator>

namespace kv318ndat {

const LanguageTable KV318NDatTexts[] = {
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
};

// Bit 0 of "tipo" selects °F.
constexpr TFieldTest Fahrenheit = BitsSet("tipo", 1);

TModelDescription MakeDescription()
{
    // For "tipo" 2 bit 0 is clear, so the panel shows Celsius with one decimal while the slots
    // show none; for 3 the panel shows Fahrenheit, and neither has a decimal.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog tests the whole "tipo", not its bit 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // The sensor error is the lowest bit of "Flags" alone: 2 raises no error, 3 does. The frame
    // length and the type byte are given even though the variable list is empty.
    return {
        .Captions = KV318NDatTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV318NDatTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "AMBIENTE", .Unit = FahrenheitWhen(Fahrenheit)}},
        .Lamps = {{.Caption = "REFR"}, {.Caption = "HOT"}, {.Caption = "DEFR"}, {.Caption = "DOOR"}},
        .Update = {ShowValue("Temperatura", "Temperatura")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(BitsSet("Flags", 1)),
                   ShowLamp("REFR", "REFR"), ShowLamp("HOT", "HOT"), ShowLamp("DEFR", "DEFR"),
                   ShowLamp("DOOR", "DOOR"), ShowHint("Temperatura", 1, decimals)},
        // The model has no GPRS alarm variables.
        .GprsVariables = {},
        .FrameLength = 82,
        .TypeFields = {.TipoByte = 4},
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = slotDecimals, .Pair = 1},
                  SpareSlot(slotDecimals), SpareSlot(slotDecimals), SpareSlot(slotDecimals)},
    };
}

} // namespace kv318ndat

TVwrKV318NDat::TVwrKV318NDat() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV318NDat::Description()
{
    static const TModelDescription description = kv318ndat::MakeDescription();
    return description;
}
