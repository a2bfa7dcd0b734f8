/*
 * Describes a solar controller with two temperatures, their difference and three outputs, as data
 * for the base viewer. The displays and lamps are named in one place and refreshed by name in the
 * Update list, so both lists must agree. Only the difference needs a hand-written step, because
 * its error depends on two fields.
 */
#include "viewers/VwrHeliant2.h"

#include <iterator>

namespace heliant2 {

const LanguageTable Heliant2Texts[] = {
    {{"TEMP_S1", "Temp. S1", "S1 Temp.", "Temp. S1", UntranslatedMarker}},
    {{"TEMP_S2", "Temp. S2", "S2 Temp.", "Temp. S2", UntranslatedMarker}},
    {{"Difer", "Difer.", "Differ.", "Difer.", UntranslatedMarker}},
};

// Just the value 1 selects °F; any other "tipo" is shown in tenths of °C.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // One choice shared by all three displays. It is settled from a row, not here, since the
    // description is built once for all instruments.
    const auto unit = FahrenheitWhen(Fahrenheit);
    // In the frame the temperatures count down from 13 to 9, the outputs are bits 1, 2 and 4 of
    // byte 3, and the alarms share byte 4. The dialog has four slots, and the last is a spare
    // because there are just three values with limits.
    return {
        .Captions = Heliant2Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(Heliant2Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Sensor1", .CaptionKey = "TEMP_S1", .Unit = unit},
                     {.Name = "Sensor2", .CaptionKey = "TEMP_S2", .Unit = unit},
                     {.Name = "Difer", .CaptionKey = "Difer", .Unit = unit}},
        .Lamps = {{.Caption = "PUMP"}, {.Caption = "AUX1"}, {.Caption = "AUX2"}},
        .Update = {ShowValue("Sensor1", "Temperatura1")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(IsNot("ESensor1", 0)),
                   ShowValue("Sensor2", "Temperatura2")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(IsNot("ESensor2", 0)),
                   // The difference is in error when either of its sensors is.
                   RunStep([decimals](const TVwrBaseInstrument& viewer, const TRowValues& row,
                                      TqvPanelDisplay* panel) {
                       // The lambda holds its own copy of the choice, as it runs long after
                       // MakeDescription has returned, and works out the decimals anew for each
                       // row.
                       const std::int32_t d = decimals.Of(row);
                       // A raw -37 gives -3.7. With "tipo" 1 the scale stays the same and the
                       // decimals fall to 0.
                       const double value = static_cast<double>(row.Int("TemperaturaDif")) * 0.1;
                       // ErrorWhen takes one field test, so the two fields are combined here. If
                       // "ESensor2" alone is set, "Sensor1" still shows its value while "Difer" is
                       // in error.
                       const bool error = row.Int("ESensor1") != 0 || row.Int("ESensor2") != 0;
                       viewer.SetDisplayValue(panel, "Difer", value, d, error);
                   }),
                   ShowLamp("PUMP", "PUMP"), ShowLamp("AUX1", "AUX1"), ShowLamp("AUX2", "AUX2"),
                   ShowHint("Sensor1", 1, decimals), ShowHint("Sensor2", 2, decimals),
                   ShowHint("Difer", 3, decimals)},
        .GprsVariables = {{"Temperatura 1", 3, 13, decimals, 0},
                          {"Temperatura 2", 3, 11, decimals, 0},
                          {"Diferencial", 3, 9, decimals, 0},
                          {"Sa\xED" "da PUMP", 0, 3, 0, 1},
                          {"Sa\xED" "da AUX1", 0, 3, 0, 2},
                          {"Sa\xED" "da AUX2", 0, 3, 0, 4},
                          {"Alarme - Sensor 1 desconectado", 0, 4, 0, 8},
                          {"Alarme - Sensor 2 desconectado", 0, 4, 0, 16},
                          {"Alarme - Congelamento em S1", 0, 4, 0, 1},
                          {"Alarme - Superaquecimetno em S1", 0, 4, 0, 2},
                          {"Alarme - Superaquecimetno em S2", 0, 4, 0, 4}},
        .FrameLength = 63,
        .TypeFields = {.TipoByte = 2},
        .Slots = {{.CaptionKey = "TEMP_S1", .Decimals = slotDecimals, .Pair = 1},
                  {.CaptionKey = "TEMP_S2", .Decimals = slotDecimals, .Pair = 2},
                  {.CaptionKey = "Difer", .Decimals = slotDecimals, .Pair = 3}, SpareSlot(slotDecimals)},
    };
}

} // namespace heliant2

TVwrHeliant2::TVwrHeliant2() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrHeliant2::Description()
{
    // Kept for the life of the program, as the constructor passes its address to the base.
    static const TModelDescription description = heliant2::MakeDescription();
    return description;
}
