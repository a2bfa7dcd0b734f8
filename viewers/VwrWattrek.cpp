/*
 * Describes an energy meter as data: captions, displays, update steps, GPRS variables and alarm
 * slots, which the base class receives by pointer from the constructor. Most values use the stock
 * ShowValue step, while powers and current have steps of their own because their unit or decimals
 * depend on the size of the reading. One error bit, read from the same row as the values, is
 * applied to all six displays.
 */
#include "viewers/VwrWattrek.h"

#include "components/qvLabeledDisplay.h"

#include <iterator>

namespace wattrek {

// The first column is the key that CaptionKey repeats in the description. The keys ending in 2
// carry the long captions of the alarm slots; the panel uses the short ones, and TENSAO and
// CORRENTE serve both.
const LanguageTable WattrekTexts[] = {
    {{"TENSAO", "Tens\xE3o", "Voltage", "Tensi\xF3n", UntranslatedMarker}},
    {{"CORRENTE", "Corrente", "Current", "Corriente", UntranslatedMarker}},
    {{"POTENCIA", "Fator Pot.", "Pwr factor", "Fator Pot.", UntranslatedMarker}},
    {{"REATIVA", "Reativa", "Reactive", "Reactiva", UntranslatedMarker}},
    {{"APARENTE", "Aparente", "Apparent", "Aparente", UntranslatedMarker}},
    {{"ATIVA", "Ativa", "Active", "Activa", UntranslatedMarker}},
    {{"POTENCIA2", "Fator Pot\xEAncia", "Power Factor", "Fator Potencia", UntranslatedMarker}},
    {{"REATIVA2", "Pot\xEAncia Reativa", "Reactive Power", "Potencia Reactiva", UntranslatedMarker}},
    {{"APARENTE2", "Pot\xEAncia Aparente", "Apparent Power", "Potencia Aparente", UntranslatedMarker}},
    {{"ATIVA2", "Pot\xEAncia Ativa", "Active Power", "Potencia Activa", UntranslatedMarker}},
};

// Bit 0 of "Errors" puts every value of the meter in error.
constexpr TFieldTest MeterError = BitsSet("Errors", 1);

// A power in hundredths, shown with 2 decimals in its unit or, from 1000 on,
// in its kilo unit; the unit label follows on every update, "Err" or not.
TUpdateStep ShowPower(std::string_view display, std::string_view unit)
{
    // The step runs long after ShowPower has returned and captures views, not text, so both
    // arguments must outlive it, as string literals do. The display's name is also the name of the
    // row's field.
    return RunStep([display, unit](const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel) {
        const bool error = MeterError.Holds(row);
        const double value = static_cast<double>(row.Int(display)) * 0.01;
        // The limit is tested on the scaled value: a raw 99999 is 999.99 and keeps the plain unit,
        // while 123456 is 1234.56 and appears as 1.23 in kilo units.
        const bool kilo = value >= 1000;
        QWidget* control = viewer.SetDisplayValue(panel, std::string(display), kilo ? value * 0.001 : value, 2, error);
        // The cast gives null for a control of another type, and the label is then left alone.
        // Writing the unit both ways matters: a reading that falls below 1000 must lose its "k"
        // again.
        if (auto* shown = qobject_cast<TqvLabeledDisplay*>(control))
            shown->DisplayLabel2()->SetCaption((kilo ? "k" : "") + std::string(unit));
    });
}

// The current in hundredths of an ampere, with fewer decimals as it grows.
void ShowCurrent(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel)
{
    const double value = static_cast<double>(row.Int("Corrente")) * 0.01;
    // A raw 987 shows as 9.87, 4560 as 45.6 and 12300 as 123.
    const std::int32_t decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    viewer.SetDisplayValue(panel, "Corrente", value, decimals, MeterError.Holds(row));
}

TModelDescription MakeDescription()
{
    // The display names tie the parts together: the update steps must spell them as Displays does.
    // The number in each ShowHint equals the Pair of the slot for the same quantity, with the same
    // decimals, for example 2 and 2 for the current, so a change to one belongs in the other too.
    return {
        .Captions = WattrekTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(WattrekTexts)),
        .PanelHeight = 80,
        .Displays = {{.Name = "Aparente", .CaptionKey = "APARENTE", .Unit = std::string_view("VA"), .RowCount = 2},
                     {.Name = "Ativa", .CaptionKey = "ATIVA", .Unit = std::string_view("W"), .RowCount = 2},
                     {.Name = "Reativa", .CaptionKey = "REATIVA", .Unit = std::string_view("VAr"), .RowCount = 2},
                     {.Name = "FatorPotencia", .CaptionKey = "POTENCIA", .Row = 1, .RowCount = 2},
                     {.Name = "Tensao", .CaptionKey = "TENSAO", .Unit = std::string_view("Vac"), .Row = 1,
                      .RowCount = 2},
                     {.Name = "Corrente", .CaptionKey = "CORRENTE", .Unit = std::string_view("A"), .Row = 1,
                      .RowCount = 2}},
        .Lamps = {},
        .Update = {ShowPower("Aparente", "VA"), ShowPower("Ativa", "W"), ShowPower("Reativa", "VAr"),
                   ShowValue("FatorPotencia", "FatorPot").WithDecimals(2).Scaled(0.01).ErrorWhen(MeterError),
                   ShowValue("Tensao", "Tensao").WithDecimals(0).Scaled(0.1).ErrorWhen(MeterError),
                   RunStep(&ShowCurrent), ShowHint("Tensao", 1, 0), ShowHint("Corrente", 2, 2),
                   ShowHint("Aparente", 3, 0), ShowHint("Ativa", 4, 0), ShowHint("Reativa", 5, 0),
                   ShowHint("FatorPotencia", 6, 2)},
        .GprsVariables = {{"Tensao", 3, 41, 1, 0},
                          {"Corrente", 3, 39, 1, 0},
                          {"Fator de Pot\xEAncia", 3, 35, 1, 0},
                          {"Aparente", 4, 31, 1, 0},
                          {"Ativa", 4, 27, 1, 0},
                          {"Reativa", 4, 23, 1, 0}},
        .FrameLength = 69,
        // The model takes no type field from a frame.
        .TypeFields = {},
        .ExtraSlots = true,
        .Slots = {{.CaptionKey = "TENSAO", .Decimals = 0, .Pair = 1},
                  {.CaptionKey = "CORRENTE", .Decimals = 2, .Pair = 2},
                  {.CaptionKey = "APARENTE2", .Decimals = 0, .Pair = 3, .Suffix = " (VA) "},
                  {.CaptionKey = "ATIVA2", .Decimals = 0, .Pair = 4, .Suffix = " (W)"},
                  {.CaptionKey = "REATIVA2", .Decimals = 0, .Pair = 5, .Suffix = " (VAr)"},
                  {.CaptionKey = "POTENCIA2", .Decimals = 2, .Pair = 6}},
    };
}

} // namespace wattrek

TVwrWattrek::TVwrWattrek() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrWattrek::Description()
{
    // Built on the first call and kept until the program ends, so the pointer given to the base
    // class stays valid for each viewer.
    static const TModelDescription description = wattrek::MakeDescription();
    return description;
}
