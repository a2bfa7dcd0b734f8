/*
 * Builds a variant of the DR745 description: captions, displays and slots come from that model,
 * while lamps, refresh steps and the GPRS layout are its own. The steps must therefore use the
 * display names "Ambiente" and "Evaporador" defined there.
 */
#include "viewers/VwrDR745V2.h"

#include "viewers/VwrDR745.h"

#include <iterator>

namespace dr745v2 {

TModelDescription MakeDescription()
{
    constexpr TFieldTest fahrenheit = Is("tipo", 1);
    const auto decimals = Choose(fahrenheit, 0, 1);
    // This call builds the DR745 description if nobody has asked for it yet, so start-up order
    // does not matter. The dependency must stay one-way, since a static that needs itself while
    // being built is undefined behaviour.
    const TModelDescription& dr745 = TVwrDR745::Description();
    // Sensor errors use masks 16 and 32 both in "Flags3" and at GPRS position 7: a value of 32
    // flags sensor 2 alone.
    return {
        .Captions = DR745Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(DR745Texts)),
        .PanelHeight = 40,
        .Displays = dr745.Displays,
        .Lamps = {{.Caption = "COMP"}, {.Caption = "FANS"}, {.Caption = "DEFR"}, {.Caption = "AUX"}},
        .Update = {ShowValue("Ambiente", "Temp1").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Flags3", 16)),
                   ShowValue("Evaporador", "Temp2").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Flags3", 32)),
                   ShowLamp("COMP", "Comp"), ShowLamp("FANS", "Fans"), ShowLamp("DEFR", "Defr"),
                   ShowLamp("AUX", "Aux"), ShowHint("Ambiente", 1, decimals), ShowHint("Evaporador", 2, decimals)},
        .GprsVariables = {{"Temperatura 1", 3, 12, decimals, 0},
                          {"Temperatura 2", 3, 14, decimals, 0},
                          {"Sa\xED" "da FANS", 0, 5, 0, 1},
                          {"Sa\xED" "da COMP", 0, 5, 0, 2},
                          {"Sa\xED" "da DEFR", 0, 5, 0, 4},
                          {"Sa\xED" "da AUX", 0, 5, 0, 8},
                          {"Alarme - Sensor 1 desconectado", 0, 7, 0, 16},
                          {"Alarme - Sensor 2 desconectado", 0, 7, 0, 32},
                          {"Alarme - Excedido tempo de porta aberta", 0, 6, 0, 4}},
        .FrameLength = 132,
        .TypeFields = {.TipoByte = 3},
        .Slots = dr745.Slots,
    };
}

} // namespace dr745v2

TVwrDR745V2::TVwrDR745V2() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrDR745V2::Description()
{
    static const TModelDescription description = dr745v2::MakeDescription();
    return description;
}
