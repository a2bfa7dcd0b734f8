/*
 * Describes a humidity controller's viewer as data, for the base class to work from. Two small
 * helpers build the entries that differ only in sensor, error bit or pair, so that the measured
 * values share one scale, unit and decimal rule. The auxiliary sensor appears among the GPRS
 * variables and the slots but not on the panel, which is why the two lists do not run in parallel.
 */
#include "viewers/VwrKV291.h"

#include <iterator>

namespace kv291 {

// The %s marks where the sensor's name goes, before the word in English and after it in the other
// languages, so one row serves three slots.
const LanguageTable KV291Texts[] = {
    {{"TEMPERATURA_SENSOR", "Temperatura %s", "%s Temperature", "Temperatura %s", UntranslatedMarker}},
    {{"DIFERENCIAL2", "Diferencial", "Differential", "Diferencial", UntranslatedMarker}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    const auto decimals = Choose(Fahrenheit, 0, 1);
    const auto unit = FahrenheitWhen(Fahrenheit);
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // The last argument is a mask, not a bit number: "Erros" 9 is 8 + 1 and marks Difer and
    // Sensor1 as faulty, while 4 marks no display. The lambda captures locals by reference and may
    // be used only inside this function.
    const auto temperature = [&](std::string_view display, std::string_view field, std::int64_t errorBit) {
        return ShowValue(display, field).WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Erros", errorBit));
    };
    // The argument brings its own leading blank.
    const auto sensorSlot = [&](std::string_view sensor, std::int32_t pair) {
        // The slot decimals follow "tipo" 0 alone, so a "tipo" of 2 gives none here although the
        // panel shows one.
        return TSlotDesc {.CaptionKey = "TEMPERATURA_SENSOR", .Decimals = slotDecimals, .Pair = pair,
                          .CaptionArg = sensor};
    };
    // Pairs are numbered by slot, not by display: the difference takes its hint from pair 4,
    // because pair 3 belongs to the auxiliary sensor.
    return {
        .Captions = KV291Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV291Texts)),
        .PanelHeight = 40,
        // The sensors' own names, in every language.
        .Displays = {{.Name = "Sensor1", .CaptionSuffix = "TBS", .Unit = unit},
                     {.Name = "Sensor2", .CaptionSuffix = "TBU", .Unit = unit},
                     {.Name = "Difer", .CaptionSuffix = "TBS-TBU", .Unit = unit}},
        .Lamps = {{.Caption = "PUMP"}, {.Caption = "DRAIN"}},
        // Bit 2 of "Erros" is the auxiliary sensor, which has no display.
        .Update = {temperature("Sensor1", "Temperatura1", 1), temperature("Sensor2", "Temperatura2", 2),
                   temperature("Difer", "TemperaturaDif", 8), ShowLamp("PUMP", "PUMP"), ShowLamp("DRAIN", "DRAIN"),
                   ShowHint("Sensor1", 1, decimals), ShowHint("Sensor2", 2, decimals),
                   ShowHint("Difer", 4, decimals)},
        .GprsVariables = {{"Temperatura do sensor TBS", 2, 14, decimals, 0},
                          {"Temperatura do sensor TBU", 2, 12, decimals, 0},
                          {"Temperatura do sensor AUX", 2, 10, decimals, 0},
                          {"Temperatura diferencial", 2, 8, decimals, 0},
                          {"Sa\xED" "da PUMP", 0, 6, 0, 1},
                          {"Sa\xED" "da DRAIN", 0, 6, 0, 2},
                          {"Alarme - Sensor TBS desconectado", 0, 7, 0, 1},
                          {"Alarme - Sensor TBU desconectado", 0, 7, 0, 2},
                          {"Alarme - Sensor AUX desconectado", 0, 7, 0, 4},
                          {"Alarme - Controlador desprogramado", 0, 5, 0, 1}},
        .FrameLength = 64,
        .TypeFields = {.TipoByte = 4},
        .Slots = {sensorSlot(" TBS", 1), sensorSlot(" TBU", 2), sensorSlot(" AUX", 3),
                  {.CaptionKey = "DIFERENCIAL2", .Decimals = slotDecimals, .Pair = 4, .Suffix = " (TBS - TBU) "}},
    };
}

} // namespace kv291

TVwrKV291::TVwrKV291() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV291::Description()
{
    // The description is complete before the first caller receives it, and it is const afterwards.
    static const TModelDescription description = kv291::MakeDescription();
    return description;
}
