/*
 * Describes a four-sensor temperature indicator, taking its displays and value steps from the
 * TVwrGW71Xt helpers so that both models treat a sensor that is not fitted, or is in error, alike.
 * MakeDescription first sets the fixed data, then appends the sensor parts in loops, and the
 * result is kept as one shared description.
 */
#include "viewers/VwrGW82.h"

#include "viewers/VwrGW71Xt.h"

#include <iterator>

namespace gw82 {

const LanguageTable GW82Texts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"Diferencial", "Diferencial", "Differential", "Diferencial", UntranslatedMarker}},
    {{"M\xE9" "dia", "M\xE9" "dia", "Average", "M\xE9" "dia", UntranslatedMarker}},
};

// An odd "tipo": whole °F, else tenths of °C.
constexpr TFieldTest Fahrenheit = BitsSet("tipo", 1);

TModelDescription MakeDescription()
{
    // Any odd "tipo" drops the decimal here, so 3 counts as °F just like 1, while 2 keeps tenths.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // Held in a variable because Displays and Update are filled afterwards. The value positions
    // count up from 10 to 20, and sensor n has its alarm in byte 4 + n with mask 2, so sensor 4 is
    // in byte 8. The slots are in pair order, 1 to 6, and this class adds no slot mapping of its
    // own.
    TModelDescription model {
        .Captions = GW82Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(GW82Texts)),
        .PanelHeight = 40,
        .GprsVariables = {{"Sensor1", 3, 10, decimals, 0},
                          {"Sensor2", 3, 12, decimals, 0},
                          {"Sensor3", 3, 14, decimals, 0},
                          {"Sensor4", 3, 16, decimals, 0},
                          {"Diferencial", 3, 18, decimals, 0},
                          {"M\xE9" "dia", 3, 20, decimals, 0},
                          {"Alarme - Sensor 1 desconectado", 0, 5, 0, 2},
                          {"Alarme - Sensor 2 desconectado", 0, 6, 0, 2},
                          {"Alarme - Sensor 3 desconectado", 0, 7, 0, 2},
                          {"Alarme - Sensor 4 desconectado", 0, 8, 0, 2}},
        .FrameLength = 54,
        .TypeFields = {.TipoByte = 4},
        .ExtraSlots = true,
        .Slots = {{.CaptionKey = "TEMPERATURA", .Decimals = slotDecimals, .Pair = 1, .Suffix = " 1"},
                  {.CaptionKey = "TEMPERATURA", .Decimals = slotDecimals, .Pair = 2, .Suffix = " 2"},
                  {.CaptionKey = "TEMPERATURA", .Decimals = slotDecimals, .Pair = 3, .Suffix = " 3"},
                  {.CaptionKey = "TEMPERATURA", .Decimals = slotDecimals, .Pair = 4, .Suffix = " 4"},
                  {.CaptionKey = "Diferencial", .Decimals = slotDecimals, .Pair = 5, .Suffix = ""},
                  {.CaptionKey = "M\xE9" "dia", .Decimals = slotDecimals, .Pair = 6, .Suffix = ""}},
    };
    // Four is the highest number the helpers accept, as their name arrays have four entries.
    for (std::int32_t sensor = 1; sensor <= 4; ++sensor) {
        model.Displays.push_back(TVwrGW71Xt::SensorDisplay(sensor, FahrenheitWhen(Fahrenheit)));
        model.Update.push_back(TVwrGW71Xt::SensorValue(sensor, decimals));
    }
    // Runs after the first loop because it takes the names from Displays, and it puts the hints
    // behind all the value steps. Sensor n uses pair n, as in the slots above.
    for (std::int32_t sensor = 1; sensor <= 4; ++sensor)
        model.Update.push_back(ShowHint(model.Displays[static_cast<std::size_t>(sensor - 1)].Name, sensor, decimals));
    return model;
}

} // namespace gw82

TVwrGW82::TVwrGW82() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrGW82::Description()
{
    // Built on the first call; later viewers get the same object.
    static const TModelDescription description = gw82::MakeDescription();
    return description;
}
