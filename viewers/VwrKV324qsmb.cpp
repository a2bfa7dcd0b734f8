/*
 * Describes a viewer for temperature and mains voltage, with three lamps, as data for the base
 * class. The two values follow different rules: the temperature takes its unit and decimals from
 * "tipo", the voltage is the same for every instrument. Each has its own error field, so one can
 * fail while the other is still shown. The display header is included because the description
 * holds a small function that works on the display itself.
 */
#include "viewers/VwrKV324qsmb.h"

#include "components/qvLabeledDisplay.h"

#include <iterator>

namespace kv324qsmb {

const LanguageTable KV324qsmbTexts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"TENSAO", "Tens\xE3o", "Voltage", "Tensi\xF3n", UntranslatedMarker}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    // A "tipo" of 2 separates the two choices: one decimal on the panel, none in the slots.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // A raw temperature of 253 is scaled to 25.3 in Celsius, while a raw voltage of 220 stays 220,
    // having no factor. Tweak subtracts from the current font size, so running it twice on one
    // display would shrink the text twice. The hints and the slots use the same pair numbers, 1
    // for temperature and 2 for voltage, and have to be changed together.
    return {
        .Captions = KV324qsmbTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV324qsmbTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Tensao",
                      .CaptionKey = "TENSAO",
                      .Unit = std::string_view("Vac"),
                      // Three points smaller than the other value displays.
                      .Tweak = [](TqvLabeledDisplay& display,
                                  const TRowValues&) { display.Font().SetSize(display.Font().Size() - 3); }}},
        .Lamps = {{.Caption = "THERM"}, {.Caption = "VOLT"}, {.Caption = "TIMER"}},
        .Update = {ShowValue("Temperatura", "Temperatura")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(IsNot("ESensor", 0)),
                   // Whole volts.
                   ShowValue("Tensao", "Tensao").ErrorWhen(IsNot("ETensao", 0)),
                   ShowLamp("THERM", "Saida_Therm"), ShowLamp("VOLT", "Saida_Volt"), ShowLamp("TIMER", "Saida_Timer"),
                   ShowHint("Temperatura", 1, decimals), ShowHint("Tensao", 2, 0)},
        .GprsVariables = {{"Temperatura", 3, 10, decimals, 0},
                          {"Tensao", 3, 8, 0, 0},
                          {"Frequ\xEAncia", 0, 5, 0, 0},
                          {"Sa\xED" "da THERM", 0, 4, 0, 1},
                          {"Sa\xED" "da TIMER", 0, 4, 0, 2},
                          {"Sa\xED" "da VOLT", 0, 3, 0, 4},
                          {"Alarme - Sensor desconectado", 0, 3, 0, 1},
                          {"Alarme - Tens\xE3o inv\xE1lida", 0, 3, 0, 2},
                          {"Alarme - Tens\xE3o fora da faixa", 0, 3, 0, 4}},
        .FrameLength = 50,
        .TypeFields = {.TipoByte = 2},
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = slotDecimals, .Pair = 1},
                  {.CaptionKey = "TENSAO", .Decimals = 0, .Pair = 2}, SpareSlot(slotDecimals),
                  SpareSlot(slotDecimals)},
    };
}

} // namespace kv324qsmb

// Passes the address of the shared description, not a copy, so creating a viewer does not build
// the lists again.
TVwrKV324qsmb::TVwrKV324qsmb() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV324qsmb::Description()
{
    // Being local to the function, it is built when first needed and does not depend on the order
    // in which globals are initialised.
    static const TModelDescription description = kv324qsmb::MakeDescription();
    return description;
}
