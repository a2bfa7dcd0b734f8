#include "viewers/VwrRegulor.h"

#include "viewers/VirtualAlarmDialog.h"

#include <iterator>

namespace regulor {

const LanguageTable RegulorTexts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"SA\xCD" "DA", "Sa\xED" "da", "Output", "Salida", UntranslatedMarker}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    return {
        .Captions = RegulorTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(RegulorTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Saida", .CaptionKey = "SA\xCD" "DA", .Unit = std::string_view("%")}},
        // The model has no lamps.
        .Lamps = {},
        .Update = {ShowValue("Temperatura", "Temperatura")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(IsNot("ESensor", 0)),
                   // The proportional output in tenths of a percent.
                   ShowValue("Saida", "SaidaPercen").WithDecimals(1).Scaled(0.1),
                   ShowHint("Temperatura", 1, decimals)},
        .GprsVariables = {{"Temperatura", 3, 6, 2, 0},
                          {"Sa\xED" "da", 3, 10, 2, 0},
                          {"Alarme - Sensor desconectado", 0, 3, 0, 1},
                          {"Alarme - Temperatura ambiente alta", 0, 4, 0, 1},
                          {"Alarme - Temperatura ambiente baixa", 0, 4, 0, 2},
                          {"Alarme - Valor proporcional baixo", 0, 4, 0, 4}},
        .FrameLength = 90,
        .TypeFields = {.TipoByte = 2},
        // The set-up limits are the instrument's own parameters: shown, never
        // edited, whatever the user may do elsewhere.
        .Slots = {SetupLimitSlot("TEMPERATURA_AMBIENTE", slotDecimals, 1),
                  SpareSlot(slotDecimals), SpareSlot(slotDecimals), SpareSlot(slotDecimals)},
    };
}

} // namespace regulor

TVwrRegulor::TVwrRegulor() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrRegulor::Description()
{
    static const TModelDescription description = regulor::MakeDescription();
    return description;
}

void TVwrRegulor::FillVirtualAlarmRows(TInstrumento* instrument, IVirtualAlarmDialog* dialog, bool readOnly) const
{
    TVwrBaseInstrument::FillVirtualAlarmRows(instrument, dialog, readOnly);
    if (!instrument || !dialog)
        return;
    // F14 and F12 are the instrument's upper and lower set-up parameters.
    dialog->SetLimitLabels(0, BaseText("LIMITE_SUPERIOR") + " (F14):", BaseText("LIMITE_INFERIOR") + " (F12):");
}
