/*
 * Describes a panel with one temperature and two lamps as plain data and hands it to the base
 * viewer. MakeDescription builds the description, Description keeps the one shared copy, and the
 * constructor passes its address on. Decimals and unit are stored as tests on "tipo", to be
 * settled against an instrument's row.
 */
#include "viewers/VwrSJ813.h"

#include <iterator>

namespace sj813 {

const LanguageTable SJ813Texts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temperatura Ambiente", "Ambient Temperature", "Temperatura Ambiente",
      UntranslatedMarker}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    // With "tipo" 0 a raw 253 becomes 25.3; with 1 a raw 770 becomes 77. For another value, such
    // as 2, the panel keeps one decimal while the dialog shows none.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // "Sa\xED" "da" is two literals because d and a are hex digits: joined, they would be read as
    // part of the escape.
    return {
        .Captions = SJ813Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(SJ813Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(Fahrenheit)}},
        .Lamps = {{.Caption = "THERM", .Width = 50}, {.Caption = "EVENT", .Width = 50}},
        // No range test: only the instrument's sensor error shows "Err".
        .Update = {ShowValue("Temperatura", "Temperatura")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(IsNot("ESensor", 0)),
                   ShowLamp("THERM", "THERM"), ShowLamp("EVENT", "EVENT"), ShowHint("Temperatura", 1, decimals)},
        .GprsVariables = {{"Temperatura", 3, 9, decimals, 0},
                          {"Sa\xED" "da THERM", 0, 3, 0, 1},
                          {"Sa\xED" "da EVENT", 0, 3, 0, 2}},
        .FrameLength = 35,
        .TypeFields = {.TipoByte = 2},
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = slotDecimals, .Pair = 1},
                  SpareSlot(slotDecimals), SpareSlot(slotDecimals), SpareSlot(slotDecimals)},
    };
}

} // namespace sj813

TVwrSJ813::TVwrSJ813() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrSJ813::Description()
{
    static const TModelDescription description = sj813::MakeDescription();
    return description;
}
