/*
 * Describes a three-sensor solar controller and provides the parts that related models reuse.
 * SensorDisplays makes the displays and SensorUpdate the steps that refresh them, joined by the
 * names "Sensor1" to "Sensor3"; the labels, error tests and lamps are parameters because they
 * differ between models. MakeDescription puts these parts together with the frame layout and the
 * dialog slots into one shared description.
 */
#include "viewers/VwrHeliant2v2.h"

#include "components/qvLabeledDisplay.h"
#include "core/Formata.h"

#include <iterator>
#include <string>

namespace heliant2v2 {

// Also the texts of every model derived from the Heliant2v2.
const LanguageTable Heliant2v2Texts[] = {
    {{"SENSOR_X", "Sensor %s", "Sensor %s", "Sensor %s", UntranslatedMarker}},
    {{"TEMPERATURA_S1", "Temperatura S1", "S1 Temperature", "Temperatura S1", UntranslatedMarker}},
    {{"TEMPERATURA_S2", "Temperatura S2", "S2 Temperature", "Temperatura S2", UntranslatedMarker}},
    {{"TEMPERATURA_S3", "Temperatura S3", "S3 Temperature", "Temperatura S3", UntranslatedMarker}},
    {{"DIFERENCIAL2", "Diferencial", "Differential", "Diferencial", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // The same choice that SensorUpdate makes for itself, so the panel and the GPRS variables show
    // equal decimals.
    const auto decimals = heliant2v2::PanelDecimals();
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // The difference has a GPRS variable and a slot with pair 4 but no display, so no update step
    // refers to it. In the frame the outputs are in byte 3, the sensor alarms in byte 4 and the
    // temperature alarms in byte 5.
    return {
        .Captions = Heliant2v2Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(Heliant2v2Texts)),
        .PanelHeight = 40,
        .Displays = heliant2v2::SensorDisplays("1", "2", "3"),
        .Lamps = {{.Caption = "PUMP"}, {.Caption = "AUX1"}, {.Caption = "AUX2"}},
        .Update = heliant2v2::SensorUpdate(IsNot("ESensor1", 0), IsNot("ESensor2", 0), IsNot("ESensor3", 0),
                                           {{"PUMP", "PUMP"}, {"AUX1", "AUX1"}, {"AUX2", "AUX2"}}),
        .GprsVariables = {{"Temperatura 1", 3, 16, decimals, 0},
                          {"Temperatura 2", 3, 14, decimals, 0},
                          {"Temperatura 3", 3, 12, decimals, 0},
                          {"Diferencial", 3, 10, decimals, 0},
                          {"Sa\xED" "da PUMP", 0, 3, 0, 1},
                          {"Sa\xED" "da AUX1", 0, 3, 0, 2},
                          {"Sa\xED" "da AUX2", 0, 3, 0, 4},
                          {"Alarme - Sensor 1 desconectado", 0, 4, 0, 1},
                          {"Alarme - Sensor 2 desconectado", 0, 4, 0, 2},
                          {"Alarme - Sensor 3 desconectado", 0, 4, 0, 4},
                          {"Alarme - Congelamento em S1", 0, 5, 0, 1},
                          {"Alarme - Superaquecimetno em S1", 0, 5, 0, 2},
                          {"Alarme - Superaquecimetno em S2", 0, 5, 0, 4}},
        .FrameLength = 78,
        .TypeFields = {.TipoByte = 2},
        // Tenths in both units: the dialog scales by at least 10.
        .Slots = {{.CaptionKey = "TEMPERATURA_S1", .Decimals = slotDecimals, .Pair = 1},
                  {.CaptionKey = "TEMPERATURA_S2", .Decimals = slotDecimals, .Pair = 2},
                  {.CaptionKey = "TEMPERATURA_S3", .Decimals = slotDecimals, .Pair = 3},
                  {.CaptionKey = "DIFERENCIAL2", .Decimals = slotDecimals, .Pair = 4}},
    };
}

// Fills the "%s" of the display's "SENSOR_X" caption with the sensor's label.
std::function<void(TqvLabeledDisplay&, const TRowValues&)> SensorCaption(std::string_view label)
{
    // Keeps only a view of the label, so the text must outlive the description; the literals "1",
    // "2" and "3" do.
    return [label](TqvLabeledDisplay& display, const TRowValues&) {
        // Reads the caption back instead of the table, so the text is already in the chosen
        // language: "Sensor %s" with label "1" becomes "Sensor 1". The placeholder is then gone,
        // so this counts on a newly captioned display.
        display.DisplayLabel()->SetCaption(FormatText(display.DisplayLabel()->Caption(), {std::string(label)}));
    };
}

} // namespace heliant2v2

namespace heliant2v2 {

// The labels change only the visible caption. The display names stay fixed, because SensorUpdate
// addresses them.
std::vector<TDisplayDesc> SensorDisplays(std::string_view label1, std::string_view label2, std::string_view label3)
{
    const auto unit = FahrenheitWhen(Fahrenheit);
    return {{.Name = "Sensor1", .CaptionKey = "SENSOR_X", .Unit = unit, .Tweak = SensorCaption(label1)},
            {.Name = "Sensor2", .CaptionKey = "SENSOR_X", .Unit = unit, .Tweak = SensorCaption(label2)},
            // 9999 is the instrument's word for a sensor it does not have.
            {.Name = "Sensor3",
             .CaptionKey = "SENSOR_X",
             .Unit = unit,
             .Only = IsNot("Temperatura3", 9999),
             .Tweak = SensorCaption(label3)}};
}

// The error tests come from the caller as models store errors differently: this one has a field
// for each sensor, while the Heliant2N has bits of "Erros". The lamps' names must match those in
// the model's Lamps.
std::vector<TUpdateStep> SensorUpdate(const TFieldTest& error1, const TFieldTest& error2, const TFieldTest& error3,
                                      const std::vector<TLampField>& lamps)
{
    const auto decimals = PanelDecimals();
    // The raw values are tenths in both units: 215 gives 21.5, or no decimals when the choice says
    // so. The third step is listed even for an instrument without that sensor.
    std::vector<TUpdateStep> update = {
        ShowValue("Sensor1", "Temperatura1").WithDecimals(decimals).Scaled(0.1).ErrorWhen(error1),
        ShowValue("Sensor2", "Temperatura2").WithDecimals(decimals).Scaled(0.1).ErrorWhen(error2),
        ShowValue("Sensor3", "Temperatura3").WithDecimals(decimals).Scaled(0.1).ErrorWhen(error3)};
    // The order of the list is values, lamps, hints. An empty lamp list is fine and leaves six
    // steps; three lamps make nine.
    for (const TLampField& lamp : lamps)
        update.push_back(ShowLamp(lamp.Lamp, lamp.Field));
    // Hint n uses pair n, which ties it to the slot with the same .Pair, so a model that reuses
    // this must keep its sensors in pairs 1 to 3.
    update.insert(update.end(), {ShowHint("Sensor1", 1, decimals), ShowHint("Sensor2", 2, decimals),
                                 ShowHint("Sensor3", 3, decimals)});
    return update;
}

} // namespace heliant2v2

TVwrHeliant2v2::TVwrHeliant2v2() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrHeliant2v2::Description()
{
    // Created when first asked for, then shared; it must not be changed per instrument, and what
    // varies is chosen from the row instead.
    static const TModelDescription description = heliant2v2::MakeDescription();
    return description;
}
