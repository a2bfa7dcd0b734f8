/*
 * Sets up the KV356max viewer as data: MakeDescription fills one TModelDescription, Description
 * keeps it, and the constructor gives its address to TVwrBaseInstrument. Strings tie the parts
 * together, so a display's CaptionKey must match a key in the text table, and an update step names
 * a display by its Name or a lamp by its Caption. Renaming one of them means changing its partners
 * too.
 */
#include "viewers/VwrKV356max.h"

#include <iterator>

namespace kv356max {

const LanguageTable KV356maxTexts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"UMIDADE", "Umidade", "Humidity", "Humedad", UntranslatedMarker}},
    {{"%UR", "%UR", "%RH", "%HR", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // Both readings arrive in tenths: a raw 253 is shown as 25.3.
    const auto tenths = [](std::string_view display, std::string_view field) {
        return ShowValue(display, field).WithDecimals(1).Scaled(0.1);
    };
    // The degree sign and the C are separate literals because a hex escape takes in every hex
    // digit after it, and C is one; "Sa" and "da" are split for the same reason.
    return {
        .Captions = KV356maxTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV356maxTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = std::string_view("\xB0" "C")},
                     {.Name = "Umidade", .CaptionKey = "UMIDADE", .UnitKey = "%UR"}},
        .Lamps = {{.Caption = "THERM", .Width = 45}, {.Caption = "HUMID"}},
        // Valid: -9.9 to 99.9 °C and 0 to 99.9 %, bounds included, tested in tenths.
        .Update = {tenths("Temperatura", "Temperatura").Within(TRange {-99, 999}),
                   tenths("Umidade", "Umidade").Within(TRange {0, 999}), ShowLamp("THERM", "Therm"),
                   ShowLamp("HUMID", "Humid"), ShowHint("Temperatura", 1, Choose(Is("tipo", 1), 0, 1)),
                   ShowHint("Umidade", 2, 1)},
        .GprsVariables = {{"Temperatura", 3, 6, 1, 0},
                          {"Umidade", 3, 4, 1, 0},
                          {"Sa\xED" "da THERM", 0, 3, 0, 1},
                          {"Sa\xED" "da HUMID", 0, 2, 0, 1}},
        .FrameLength = 44,
        // A setup frame gives the controller nothing to take or store.
        .TypeFields = {},
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = 1, .Pair = 1},
                  {.CaptionKey = "UMIDADE", .Decimals = 0, .Pair = 2}, SpareSlot(1), SpareSlot(1)},
    };
}

} // namespace kv356max

TVwrKV356max::TVwrKV356max() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV356max::Description()
{
    // Built on the first call and kept until the program ends, so the pointer given to the base
    // does not dangle.
    static const TModelDescription description = kv356max::MakeDescription();
    return description;
}
