/*
 * Describes a panel of two temperatures and five lamps, with GPRS rows that also cover voltage,
 * inputs and many alarms. The panel marks a sensor error from bits of "Erros", and the voltage
 * appears only in the GPRS rows and an alarm slot. ApplyGprsFrame stores the type taken from a
 * frame in the instrument, and the rules on "tipo" then settle unit and decimals.
 */
#include "viewers/VwrDR765.h"

#include "core/Instrumento.h"

#include <iterator>

namespace dr765 {

// The voltage key is matched byte for byte by the slot that uses it, so both spellings must change
// together. It needs no split literal, because O is not a hex digit.
const LanguageTable DR765Texts[] = {
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
    {{"EVAPORADOR", "Evaporador", "Evaporator", "Evaporador", UntranslatedMarker}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"TEMPERATURA_EVAPORADOR", "Temperatura Evaporador", "Evaporator Temperature", "Temperatura Evaporador",
      "Temp\xE9rature \xC9vaporateur"}},
    {{"TENS\xC3O", "Tens\xE3o", "Voltage", "Tensi\xF3n", UntranslatedMarker}},
};

TModelDescription MakeDescription()
{
    // An exact match on the full value, not a bit test: 1 is °F, while 3, 256 or -1 all leave the
    // panel in °C with one decimal.
    constexpr TFieldTest fahrenheit = Is("tipo", 1);
    const auto decimals = Choose(fahrenheit, 0, 1);
    // Position 8 mixes outputs and inputs: 0x0A is 8 + 2, COMP and DEFR on, while 32 and 64 are
    // the inputs. Position 6 has all eight bits in use as alarms, so 0x44 is 64 + 4, high voltage
    // and high ambient temperature. The rows are not in bit order, so check both positions 6 and 7
    // for a free mask before adding an alarm.
    return {
        .Captions = DR765Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(DR765Texts)),
        .PanelHeight = 40,
        .Displays = {{.Name = "Ambiente", .CaptionKey = "AMBIENTE", .Unit = FahrenheitWhen(fahrenheit)},
                     {.Name = "Evaporador", .CaptionKey = "EVAPORADOR", .Unit = FahrenheitWhen(fahrenheit)}},
        .Lamps = {{.Caption = "COMP"}, {.Caption = "FANS"}, {.Caption = "DEFR"}, {.Caption = "ALRM"},
                  {.Caption = "ECO"}},
        // No range test: only the instrument's sensor error bits show "Err".
        .Update = {ShowValue("Ambiente", "Temperatura1").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Erros", 1)),
                   ShowValue("Evaporador", "Temperatura2").WithDecimals(decimals).Scaled(0.1).ErrorWhen(BitsSet("Erros", 2)),
                   ShowLamp("COMP", "Comp"), ShowLamp("FANS", "Fans"), ShowLamp("DEFR", "Defr"),
                   ShowLamp("ALRM", "Alrm"), ShowLamp("ECO", "Eco"), ShowHint("Ambiente", 1, decimals),
                   ShowHint("Evaporador", 2, decimals)},
        .GprsVariables = {{"Temperatura ambiente", 2, 27, decimals, 0},
                          {"Temperatura do evaporador", 2, 25, decimals, 0},
                          {"Tens\xE3o", 2, 163, 1, 0},
                          {"Sa\xED" "da COMP", 0, 8, 0, 8},
                          {"Sa\xED" "da FANS", 0, 8, 0, 4},
                          {"Sa\xED" "da DEFR", 0, 8, 0, 2},
                          {"Sa\xED" "da ALRM", 0, 8, 0, 1},
                          {"Sa\xED" "da ECO", 0, 8, 0, 128},
                          {"Entrada IN1", 0, 8, 0, 32},
                          {"Entrada IN2", 0, 8, 0, 64},
                          {"Alarme - Sensor 1 desconectado", 0, 6, 0, 1},
                          {"Alarme - Sensor 2 desconectado", 0, 6, 0, 2},
                          {"Alarme - Temperatura ambiente alta", 0, 6, 0, 4},
                          {"Alarme - Temperatura ambiente baixa", 0, 6, 0, 8},
                          {"Alarme - Tens\xE3o alta", 0, 6, 0, 64},
                          {"Alarme - Tens\xE3o baixa", 0, 6, 0, 128},
                          {"Alarme - Porta aberta", 0, 6, 0, 32},
                          {"Alarme - Compressor alarmado", 0, 7, 0, 16},
                          {"Alarme - Hor\xEDmetro alarmado", 0, 7, 0, 32},
                          {"Alarme - Mem\xF3ria cheia", 0, 7, 0, 2},
                          {"Alarme - Mem\xF3ria corrompida", 0, 7, 0, 4},
                          {"Alarme - Controlador desprogramado", 0, 6, 0, 16}},
        .FrameLength = 167,
        // The ambient and voltage limits live in the instrument's setup: shown, not edited.
        .Slots = {SetupLimitSlot("TEMPERATURA_AMBIENTE", decimals, 1),
                  {.CaptionKey = "TEMPERATURA_EVAPORADOR", .Decimals = decimals, .Pair = 2},
                  SetupLimitSlot("TENS\xC3O", 0, 3),
                  SpareSlot(decimals)},
    };
}

} // namespace dr765

// Description is static and touches no member, so it can be called here before the base class is
// constructed.
TVwrDR765::TVwrDR765() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrDR765::Description()
{
    static const TModelDescription description = dr765::MakeDescription();
    return description;
}

// Joins two bytes, high one first: 0x00 0x01 gives 1, which selects °F, and 0x01 0x00 gives 256,
// which does not. The shift is done in int, so the high byte is not lost before the cast narrows
// the result to 16 bits.
bool TVwrDR765::ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const
{
    // Byte 5 is the last one read, so six bytes are enough; the full FrameLength is not required
    // here. A zero or negative length is refused as well.
    if (!instrument || !frame || length < 6)
        return false;
    // Signed: 0xFF 0xFF is -1, which is no °F instrument.
    instrument->Tipo = static_cast<std::int16_t>((frame[4] << 8) | frame[5]);
    return SaveInstrument(instrument);
}
