/*
 * Describes a two-temperature, four-lamp panel and owns the caption table that the DR745V2
 * description also uses. That description takes its displays and slots from this one too, so a
 * change to either, or to a display's name, reaches both models. Errors on the panel come from the
 * row's sensor fields, while the GPRS alarm rows read bits of the frame.
 */
#include "viewers/VwrDR745.h"

#include <iterator>

// The extern declaration in the header gives this const table external linkage; without it the
// table would be private to this file. The size 4 stands in both places, so adding a row means
// changing both. Displays use the short keys, slots the TEMPERATURA_ ones.
const LanguageTable DR745Texts[4] = {
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
    {{"EVAPORADOR", "Evaporador", "Evaporator", "Evaporador", "\xC9vaporateur"}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"TEMPERATURA_EVAPORADOR", "Temperatura Evaporador", "Evaporator Temperature", "Temperatura Evaporador",
      "Temp\xE9rature \xC9vaporateur"}},
};

namespace dr745 {

TModelDescription MakeDescription()
{
    constexpr TFieldTest fahrenheit = Is("tipo", 1);
    const auto decimals = Choose(fahrenheit, 0, 1);
    // Outputs are bits of position 5 and alarms bits of position 6. A 5 in the first is 1 + 4,
    // FANS and DEFR; a 33 in the second is 1 + 32, sensor 1 disconnected and the door open too
    // long.
    return {
        .Captions = DR745Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(DR745Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Ambiente", .CaptionKey = "AMBIENTE", .Unit = FahrenheitWhen(fahrenheit)},
                     {.Name = "Evaporador", .CaptionKey = "EVAPORADOR", .Unit = FahrenheitWhen(fahrenheit)}},
        .Lamps = {{.Caption = "COMP"}, {.Caption = "FANS"}, {.Caption = "DEFR"}, {.Caption = "ALRM"}},
        // No range test: only the instrument's sensor errors show "Err".
        .Update = {ShowValue("Ambiente", "Temperatura1").WithDecimals(decimals).Scaled(0.1).ErrorWhen(IsNot("ETemp1", 0)),
                   ShowValue("Evaporador", "Temperatura2").WithDecimals(decimals).Scaled(0.1).ErrorWhen(IsNot("ETemp2", 0)),
                   ShowLamp("COMP", "Comp"), ShowLamp("FANS", "Fans"), ShowLamp("DEFR", "Defr"),
                   ShowLamp("ALRM", "Alrm"), ShowHint("Ambiente", 1, decimals), ShowHint("Evaporador", 2, decimals)},
        .GprsVariables = {{"Temperatura 1", 3, 9, decimals, 0},
                          {"Temperatura 2", 3, 11, decimals, 0},
                          {"Sa\xED" "da FANS", 0, 5, 0, 1},
                          {"Sa\xED" "da COMP", 0, 5, 0, 2},
                          {"Sa\xED" "da DEFR", 0, 5, 0, 4},
                          {"Sa\xED" "da ALRM", 0, 5, 0, 8},
                          {"Alarme - Sensor 1 desconectado", 0, 6, 0, 1},
                          {"Alarme - Sensor 2 desconectado", 0, 6, 0, 2},
                          {"Alarme - Excedido tempo de porta aberta", 0, 6, 0, 32}},
        .FrameLength = 93,
        .TypeFields = {.TipoByte = 3},
        // The ambient limits live in the instrument's setup: shown, not edited.
        .Slots = {SetupLimitSlot("TEMPERATURA_AMBIENTE", decimals, 1),
                  {.CaptionKey = "TEMPERATURA_EVAPORADOR", .Decimals = decimals, .Pair = 2}, SpareSlot(decimals),
                  SpareSlot(decimals)},
    };
}

} // namespace dr745

TVwrDR745::TVwrDR745() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrDR745::Description()
{
    // Built once, on the first call; its static lifetime keeps the pointer held by the base class
    // valid.
    static const TModelDescription description = dr745::MakeDescription();
    return description;
}
