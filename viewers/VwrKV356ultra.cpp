/*
 * Builds the description that the KV356ultra viewer uses and that the KV356ultraV3 copies as its
 * starting point. What depends on the instrument, such as the unit and the decimals, is stored as
 * a test on "tipo", because the description is made once while the instruments differ. A change to
 * the displays, update steps or slots here also reaches the KV356ultraV3, which replaces the GPRS
 * variables, frame length and type fields.
 */
#include "viewers/VwrKV356ultra.h"

#include <iterator>

namespace kv356ultra {

const LanguageTable KV356ultraTexts[] = {
    {{"TEMPERATURA", "Temperatura", "Temperature", "Temperatura", UntranslatedMarker}},
    {{"UMIDADE", "Umidade", "Humidity", "Humedad", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"UMIDADE_AMBIENTE", "Umidade Ambiente", "Ambient Humidity", "Humedad Ambiente", UntranslatedMarker}},
    {{"%UR", "%UR", "%RH", "%HR", UntranslatedMarker}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

TModelDescription MakeDescription()
{
    // The scale of 0.1 applies to both units: with "tipo" 1 a raw 770 is shown as 77, with "tipo"
    // 0 a raw 253 as 25.3. Any other value, such as 2, gets one decimal here but none from
    // slotDecimals.
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog gives tenths only to a Celsius instrument ("tipo" 0).
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // For the outputs and alarms the third value is the byte in the frame and the last one the bit
    // mask. THERM, HUMID, AUX and BUZZ share byte 3, where a value of 5 (1 + 4) means THERM and
    // AUX are on.
    return {
        .Captions = KV356ultraTexts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV356ultraTexts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Temperatura", .CaptionKey = "TEMPERATURA", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Umidade", .CaptionKey = "UMIDADE", .UnitKey = "%UR"}},
        .Lamps = {{.Caption = "THERM", .Width = 45}, {.Caption = "HUMID"}, {.Caption = "AUX"}, {.Caption = "BUZZ"}},
        // Any reading is shown: only a sensor error gives "Err".
        .Update = {ShowValue("Temperatura", "Temperatura").WithDecimals(decimals).Scaled(0.1).ErrorWhen(
                       IsNot("ESensor1", 0)),
                   ShowValue("Umidade", "Umidade").WithDecimals(1).Scaled(0.1).ErrorWhen(IsNot("ESensor2", 0)),
                   ShowLamp("THERM", "THERM"), ShowLamp("HUMID", "HUMID"), ShowLamp("AUX", "AUX"),
                   ShowLamp("BUZZ", "BUZZ"), ShowHint("Temperatura", 1, decimals), ShowHint("Umidade", 2, 1)},
        .GprsVariables = {{"Temperatura", 3, 5, decimals, 0},
                          {"Umidade", 3, 7, 1, 0},
                          {"Sa\xED" "da THERM", 0, 3, 0, 1},
                          {"Sa\xED" "da HUMID", 0, 3, 0, 2},
                          {"Sa\xED" "da AUX", 0, 3, 0, 4},
                          {"Sa\xED" "da BUZZ", 0, 3, 0, 8},
                          {"Alarme - Sensor 1 desconectado", 0, 4, 0, 1},
                          {"Alarme - Sensor 2 desconectado", 0, 4, 0, 2}},
        .FrameLength = 101,
        // Bit 0 of byte 2 is the Fahrenheit flag.
        .TypeFields = {.TipoByte = 2, .TipoMask = 0x01},
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = slotDecimals, .Pair = 1},
                  {.CaptionKey = "UMIDADE_AMBIENTE", .Decimals = 1, .Pair = 2}, SpareSlot(slotDecimals),
                  SpareSlot(slotDecimals)},
    };
}

} // namespace kv356ultra

TVwrKV356ultra::TVwrKV356ultra() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV356ultra::Description()
{
    static const TModelDescription description = kv356ultra::MakeDescription();
    return description;
}
