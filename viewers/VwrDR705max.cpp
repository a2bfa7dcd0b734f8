/*
 * Supplies the description of a two-temperature panel that is always in °C with one decimal. Only
 * the alarm slots look at "tipo", to choose their decimals. The description is built on the first
 * call of Description and then reused by each viewer object through the base class.
 */
#include "viewers/VwrDR705max.h"

#include <iterator>

namespace dr705max {

const LanguageTable DR705maxTexts[] = {
    {{"TEMPERATURA_1", "Temperatura 1", "Temperature 1", "Temperatura 1", UntranslatedMarker}},
    {{"TEMPERATURA_2", "Temperatura 2", "Temperature 2", "Temperatura 2", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // The literal is split because a hex escape takes every hex digit after it, and C is one;
    // "Sa\xED" "da" below is split for its d and a. The view may be kept, as a literal lives as
    // long as the program.
    const auto celsius = std::string_view("\xB0" "C");
    // -50.0 to 75.0 °C, limits included.
    const TRange valid {-500, 750};
    // "tipo" 0 gives one decimal, any other value none.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // The range is in raw tenths, before scaling: 750 passes and shows 75.0, 751 does not. Unlike
    // the temperatures, each output has its own position, with mask 1.
    return {
        .Captions = DR705maxTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(DR705maxTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temp1", .CaptionKey = "TEMPERATURA_1", .Unit = celsius},
                     {.Name = "Temp2", .CaptionKey = "TEMPERATURA_2", .Unit = celsius}},
        .Lamps = {{.Caption = "REFR"}, {.Caption = "FANS"}, {.Caption = "DEFR"}},
        .Update = {ShowValue("Temp1", "Temperatura1").WithDecimals(1).Within(valid).Scaled(0.1),
                   ShowValue("Temp2", "Temperatura2").WithDecimals(1).Within(valid).Scaled(0.1),
                   ShowLamp("REFR", "Comp"), ShowLamp("FANS", "Fan"), ShowLamp("DEFR", "Def"),
                   ShowHint("Temp1", 1, 1), ShowHint("Temp2", 2, 1)},
        .GprsVariables = {{"Temperatura Ambiente", 3, 11, 1, 0},
                          {"Temperatura Evaporador", 3, 9, 1, 0},
                          {"Sa\xED" "da REFR", 0, 4, 0, 1},
                          {"Sa\xED" "da FANS", 0, 3, 0, 1},
                          {"Sa\xED" "da DEFR", 0, 2, 0, 1}},
        .FrameLength = 62,
        // The frame tells no type: it changes nothing and stores nothing.
        .TypeFields = {},
        .Slots = {{.CaptionKey = "TEMPERATURA_1", .Decimals = slotDecimals, .Pair = 1},
                  {.CaptionKey = "TEMPERATURA_2", .Decimals = slotDecimals, .Pair = 2}, SpareSlot(slotDecimals),
                  SpareSlot(slotDecimals)},
    };
}

} // namespace dr705max

TVwrDR705max::TVwrDR705max() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrDR705max::Description()
{
    static const TModelDescription description = dr705max::MakeDescription();
    return description;
}
