/*
 * Describes a three-sensor temperature indicator as data and supplies the sensor building blocks
 * that the GW82 viewer uses as well. SensorDisplay decides from the row that builds the panel
 * whether a sensor is visible, and SensorValue makes the step that refreshes it later; both find
 * their names by sensor number in the same set of arrays. The dialog slots are not in pair order,
 * so EditVirtualAlarms rebuilds the mapping from the Slots list before it hands over to
 * EditVirtualAlarmsByPairs.
 */
#include "viewers/VwrGW71Xt.h"

#include "components/qvLabeledDisplay.h"
#include "platform/Vcl.h"

#include <array>
#include <iterator>

namespace gw71xt {

// The keys are case-sensitive text shared with the displays and slots below. The key with an
// accent is split after \xE9 because "d" is a hex digit and would be read as part of the escape;
// each use must be split the same way.
const LanguageTable GW71XtTexts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"Diferencial", "Diferencial", "Differential", "Diferencial", UntranslatedMarker}},
    {{"M\xE9" "dia", "M\xE9" "dia", "Average", "M\xE9" "dia", UntranslatedMarker}},
};

// These four arrays run in parallel and are indexed by sensor number - 1. This model uses three
// entries; the fourth serves the GW82.
constexpr std::string_view SensorNames[] = {"Sensor1", "Sensor2", "Sensor3", "Sensor4"};
constexpr std::string_view SensorFields[] = {"Temperatura1", "Temperatura2", "Temperatura3", "Temperatura4"};
constexpr std::string_view SensorErrors[] = {"ESensor1", "ESensor2", "ESensor3", "ESensor4"};
constexpr std::string_view SensorSuffixes[] = {" 1", " 2", " 3", " 4"};

// "tipo" 1: whole °F, else tenths of °C.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

// A computed value the instrument may have switched off ("DifMode" or
// "AvgMode" 0): hidden, and smaller and yellow to set it apart from the sensors.
TDisplayDesc ComputedDisplay(std::string_view name, std::string_view captionKey, std::string_view mode)
{
    return {.Name = name,
            .CaptionKey = captionKey,
            .Unit = FahrenheitWhen(Fahrenheit),
            .Tweak = [mode](TqvLabeledDisplay& display, const TRowValues& row) {
                // The size is taken relative to the font the display already has, so 12 becomes 9.
                // The mode field is read from the row the display is built with.
                display.Font().SetColor(clYellow);
                display.Font().SetSize(display.Font().Size() - 3);
                if (row.Int(mode) == 0)
                    display.setVisible(false);
            }};
}

TModelDescription MakeDescription()
{
    // Decides only how many decimals are shown. The raw value is scaled by 0.1 in both units, so
    // 253 shows as 25.3 in °C and 770 as 77 in °F.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // The value positions count down by two, from 12 for sensor 1 to 4 for the average, and the
    // three disconnection alarms are bits 1, 2 and 4 of byte 3. The hint numbers are pairs, so
    // "Diferencial" uses 4 although its slot is the second in the list.
    return {
        .Captions = GW71XtTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(GW71XtTexts)),
        .PanelHeight = 40,
        .Displays = {TVwrGW71Xt::SensorDisplay(1, FahrenheitWhen(Fahrenheit)),
                     TVwrGW71Xt::SensorDisplay(2, FahrenheitWhen(Fahrenheit)),
                     TVwrGW71Xt::SensorDisplay(3, FahrenheitWhen(Fahrenheit)),
                     ComputedDisplay("Diferencial", "Diferencial", "DifMode"),
                     ComputedDisplay("Media", "M\xE9" "dia", "AvgMode")},
        .Update = {TVwrGW71Xt::SensorValue(1, decimals), TVwrGW71Xt::SensorValue(2, decimals),
                   TVwrGW71Xt::SensorValue(3, decimals),
                   ShowValue("Diferencial", "Diferencial")
                       .WithDecimals(decimals)
                       .Scaled(0.1)
                       .ErrorWhen(IsNot("ECalcDif", 0)),
                   ShowValue("Media", "Media").WithDecimals(decimals).Scaled(0.1).ErrorWhen(IsNot("ECalcAvg", 0)),
                   ShowHint("Sensor1", 1, decimals), ShowHint("Sensor2", 2, decimals),
                   ShowHint("Sensor3", 3, decimals), ShowHint("Diferencial", 4, decimals)},
        .GprsVariables = {{"Sensor1", 3, 12, decimals, 0},
                          {"Sensor2", 3, 10, decimals, 0},
                          {"Sensor3", 3, 8, decimals, 0},
                          {"Diferencial", 3, 6, decimals, 0},
                          {"M\xE9" "dia", 3, 4, decimals, 0},
                          {"Alarme - Sensor 1 desconectado", 0, 3, 0, 1},
                          {"Alarme - Sensor 2 desconectado", 0, 3, 0, 2},
                          {"Alarme - Sensor 3 desconectado", 0, 3, 0, 4}},
        .FrameLength = 34,
        .TypeFields = {.TipoByte = 2},
        .ExtraSlots = true,
        // The sensors down the left column (slots 0, 2, 4), the computed
        // values down the right one.
        .Slots = {{.CaptionKey = "TEMPERATURA", .Decimals = slotDecimals, .Pair = 1, .Suffix = " 1"},
                  {.CaptionKey = "Diferencial", .Decimals = slotDecimals, .Pair = 4, .Suffix = ""},
                  {.CaptionKey = "TEMPERATURA", .Decimals = slotDecimals, .Pair = 2, .Suffix = " 2"},
                  {.CaptionKey = "M\xE9" "dia", .Decimals = slotDecimals, .Pair = 5, .Suffix = ""},
                  {.CaptionKey = "TEMPERATURA", .Decimals = slotDecimals, .Pair = 3, .Suffix = " 3"},
                  SpareSlot(0)},
    };
}

} // namespace gw71xt

TVwrGW71Xt::TVwrGW71Xt() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrGW71Xt::Description()
{
    // Made once, on first use, and shared by all viewers of this class; EditVirtualAlarms reads
    // its slots from here too.
    static const TModelDescription description = gw71xt::MakeDescription();
    return description;
}

TDisplayDesc TVwrGW71Xt::SensorDisplay(std::int32_t sensor, const TChoice<std::string_view>& unit)
{
    // The sensor must be 1 to 4; the index is not checked.
    const auto i = static_cast<std::size_t>(sensor - 1);
    const std::string_view field = gw71xt::SensorFields[i];
    return {.Name = gw71xt::SensorNames[i],
            .CaptionKey = "TEMPERATURA",
            .CaptionSuffix = gw71xt::SensorSuffixes[i],
            .Unit = unit,
            .Tweak = [field](TqvLabeledDisplay& display, const TRowValues& row) {
                // Compares the raw field, before any scaling: the marker is 9999, not 999.9. The
                // field name is captured as a view into the constant arrays, so it outlives this
                // call.
                if (row.Int(field) == NotFitted)
                    display.setVisible(false);
            }};
}

TUpdateStep TVwrGW71Xt::SensorValue(std::int32_t sensor, const TChoice<std::int32_t>& decimals)
{
    // Sensor 2, for example, ties display "Sensor2" to "Temperatura2" and "ESensor2", and a raw
    // -52 gives -5.2. The same range of 1 to 4 applies as in SensorDisplay.
    const auto i = static_cast<std::size_t>(sensor - 1);
    return ShowValue(gw71xt::SensorNames[i], gw71xt::SensorFields[i])
        .WithDecimals(decimals)
        .Scaled(0.1)
        .ErrorWhen(IsNot(gw71xt::SensorErrors[i], 0));
}

void TVwrGW71Xt::EditVirtualAlarms(TInstrumento* instrument) const
{
    // Each slot back into the pair it shows (1, 4, 2, 5, 3); the spare slot
    // into the one pair left, 6.
    const std::vector<TSlotDesc>& rows = Description().Slots;
    std::array<std::int32_t, 6> pairOfSlot {};
    for (std::size_t slot = 0; slot < pairOfSlot.size(); ++slot) {
        // The size is tested first so that a list shorter than six is not read past its end.
        const bool loaded = slot < rows.size() && rows[slot].Pair != 0;
        // The fallback of slot + 1 suits a spare in the last place, where 5 + 1 = 6 is free. A
        // spare in slot 3 would get pair 4, which "Diferencial" already holds, so a new slot order
        // needs another look at this rule.
        pairOfSlot[slot] = loaded ? rows[slot].Pair : static_cast<std::int32_t>(slot) + 1;
    }
    EditVirtualAlarmsByPairs(instrument, pairOfSlot);
}
