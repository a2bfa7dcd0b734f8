/*
 * Describes a temperature controller's viewer with one display and two lamps as data for the base
 * class. Validity is judged here by a range and not by an error field, and since the raw value is
 * in tenths or whole degrees depending on "tipo", it is brought to tenths first.
 */
#include "viewers/VwrKV318Xt.h"

#include <iterator>

namespace kv318xt {

// The second row is not shown by this viewer.
const LanguageTable KV318XtTexts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    // Panel and slots share this choice, so both show one decimal for any "tipo" other than 1.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // In Fahrenheit a raw 72 becomes 720, lies within -580 to 1670 and is scaled back to 72; in
    // Celsius a raw 235 stays 235 and is shown as 23.5. The factor of ten and the Fahrenheit range
    // belong together: change one without the other and good readings fail the test.
    return {
        .Captions = KV318XtTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV318XtTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(Fahrenheit)}},
        .Lamps = {{.Caption = "REFRIG", .Width = 60}, {.Caption = "DEFROST", .Width = 60}},
        // Both units are tested in tenths: -50.0 to 75.0 °C, -58 to 167 °F.
        .Update = {ShowValue("Temperatura", "Temperatura")
                       .WithDecimals(decimals)
                       .Times(Choose(Fahrenheit, 10, 1))
                       .Within(Choose(Fahrenheit, TRange {-580, 1670}, TRange {-500, 750}))
                       .Scaled(0.1),
                   ShowLamp("REFRIG", "Saida_Refrig"), ShowLamp("DEFROST", "Saida_Degelo"),
                   ShowHint("Temperatura", 1, decimals)},
        .GprsVariables = {{"Temperatura", 3, 31, 1, 0},
                          {"Sa\xED" "da REFRIG", 0, 3, 0, 1},
                          {"Sa\xED" "da DEFROST", 0, 4, 0, 1}},
        .FrameLength = 35,
        .TypeFields = {.TipoByte = 2},
        .Slots = {{.CaptionKey = "TEMPERATURA", .Decimals = decimals, .Pair = 1}, SpareSlot(decimals),
                  SpareSlot(decimals), SpareSlot(decimals)},
    };
}

} // namespace kv318xt

TVwrKV318Xt::TVwrKV318Xt() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV318Xt::Description()
{
    static const TModelDescription description = kv318xt::MakeDescription();
    return description;
}
