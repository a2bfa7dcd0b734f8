/*
 * Describes a temperature controller's viewer with one display and two lamps as data for the base
 * class. Nothing in it depends on a field of the instrument: unit, decimals and range are fixed.
 */
#include "viewers/VwrKV324max.h"

#include <iterator>

namespace kv324max {

// The first row captions the panel's display, the second the only slot in use.
const LanguageTable KV324maxTexts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // A raw 1050 passes the range and is shown as 105.0, while 1051 falls outside it, since the
    // bounds are in raw tenths and not in degrees. The unit is written as two literals because C
    // is a hexadecimal digit and would be read as part of the \xB0 escape.
    return {
        .Captions = KV324maxTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV324maxTexts)),
        .PanelHeight = 40,
        // The instrument works in Celsius only, whatever "tipo" says.
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = std::string_view("\xB0" "C")}},
        .Lamps = {{.Caption = "THERM"}, {.Caption = "TIMER"}},
        // Tenths: -50.0 to 105.0, both bounds valid.
        .Update = {ShowValue("Temperatura", "Temperatura").WithDecimals(1).Within(TRange {-500, 1050}).Scaled(0.1),
                   ShowLamp("THERM", "Saida_Therm"), ShowLamp("TIMER", "Saida_Timer"),
                   ShowHint("Temperatura", 1, 1)},
        .GprsVariables = {{"Temperatura", 3, 6, 1, 0},
                          {"Sa\xED" "da THERM", 0, 3, 0, 1},
                          {"Sa\xED" "da TIMER", 0, 2, 0, 1}},
        .FrameLength = 34,
        // The model takes no type field from a frame.
        .TypeFields = {},
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = 1, .Pair = 1, .Suffix = " (F03=0 ou 1) "},
                  SpareSlot(1), SpareSlot(1), SpareSlot(1)},
    };
}

} // namespace kv324max

TVwrKV324max::TVwrKV324max() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV324max::Description()
{
    static const TModelDescription description = kv324max::MakeDescription();
    return description;
}
