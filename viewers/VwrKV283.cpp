/*
 * Describes a temperature controller's viewer as data and hands it to the base class; the class
 * adds no behaviour of its own. The description ties its parts together by text: update steps name
 * a display or lamp and the field it shows, while displays and slots name a row of the caption
 * table. Values that depend on the instrument are stored as choices on "tipo" or "ModoOperacao",
 * so a single description fits every instrument of the model.
 */
#include "viewers/VwrKV283.h"

#include <iterator>

namespace kv283 {

// The last two rows caption the virtual-alarm slots.
const LanguageTable KV283Texts[] = {
    {{"AMBIENTE", "Ambiente", "Ambient", "Ambiente", "Ambiente"}},
    {{"EVAPORADOR", "Evaporador", "Evaporator", "Evaporador", "\xC9vaporateur"}},
    {{"TEMPERATURA_AMBIENTE", "Temp Ambiente", "Ambient Temp", "Temp Ambiente", UntranslatedMarker}},
    {{"TENS\xC3O", "Tens\xE3o", "Voltage", "Tensi\xF3n", UntranslatedMarker}},
};

// "tipo" 1: the instrument works in °F and reports whole degrees.
constexpr TFieldTest Fahrenheit = Is("tipo", 1);

// The two decimal choices differ on purpose and must not be merged: for "tipo" 2 the panel shows
// one decimal and the slots none, while for 0 both show one and for 1 both show none.
TModelDescription MakeDescription()
{
    const auto decimals = Choose(Fahrenheit, 0, 1);
    // The dialog shows one decimal only for "tipo" 0.
    const auto slotDecimals = Choose(Is("tipo", 0), 1, 0);
    // A renamed display, lamp or caption key has to be changed wherever it is used, byte for byte:
    // the voltage key holds the single byte C3 both in the table and in its slot. In Celsius a raw
    // 253 is scaled to 25.3. The output names are split after \xED because the letters "da" are
    // hexadecimal digits and would otherwise be read as part of the escape.
    return {
        .Captions = KV283Texts,
        .CaptionRows = static_cast<std::int32_t>(std::size(KV283Texts)),
        .PanelHeight = 40,
        // The evaporator sensor is in use in operating modes 1 and 3 only; the
        // mode of the first reply decides for the panel's life.
        .Displays = {{.Name = "Ambiente", .CaptionKey = "AMBIENTE", .Unit = FahrenheitWhen(Fahrenheit)},
                     {.Name = "Evaporador",
                      .CaptionKey = "EVAPORADOR",
                      .Unit = FahrenheitWhen(Fahrenheit),
                      .Only = IsEither("ModoOperacao", 1, 3)}},
        .Lamps = {{.Caption = "LAMP"}, {.Caption = "AUX"}, {.Caption = "COMP"}, {.Caption = "ECON"}, {.Caption = "DOOR"}},
        .Update = {ShowValue("Ambiente", "Temp1").WithDecimals(decimals).Scaled(0.1).ErrorWhen(IsNot("ETemp1", 0)),
                   ShowValue("Evaporador", "Temp2").WithDecimals(decimals).Scaled(0.1).ErrorWhen(IsNot("ETemp2", 0)),
                   ShowLamp("LAMP", "LAMP"), ShowLamp("AUX", "AUX"), ShowLamp("COMP", "COMP"), ShowLamp("ECON", "ECON"),
                   ShowLamp("DOOR", "DOOR"), ShowHint("Ambiente", 1, decimals)},
        .GprsVariables = {{"Temperatura Ambiente", 3, 16, decimals, 0},
                          {"Temperatura do Evaporador", 3, 14, decimals, 0},
                          {"Tens\xE3o", 3, 12, 1, 0},
                          {"Sa\xED" "da LAMP", 0, 8, 0, 32},
                          {"Sa\xED" "da AUX", 0, 8, 0, 64},
                          {"Sa\xED" "da COMP", 0, 8, 0, 128},
                          {"Entrada ECON", 0, 7, 0, 2},
                          {"Entrada DOOR", 0, 7, 0, 8},
                          {"Alarme - Sensor 1 desconectado", 0, 10, 0, 1},
                          {"Alarme - Sensor 2 desconectado", 0, 10, 0, 2},
                          {"Alarme - Tens\xE3o inv\xE1lida", 0, 10, 0, 4},
                          {"Alarme - Excedido tempo de porta aberta", 0, 9, 0, 1},
                          {"Alarme - Excedido tempo de compressor ligado", 0, 9, 0, 2},
                          {"Alarme - Temperatura fora da faixa", 0, 9, 0, 4},
                          {"Alarme - Tens\xE3o fora da faixa", 0, 9, 0, 16},
                          {"Alarme - Controlador desprogramado", 0, 10, 0, 8}},
        .FrameLength = 88,
        .TypeFields = {.TipoByte = 4},
        .Slots = {{.CaptionKey = "TEMPERATURA_AMBIENTE", .Decimals = slotDecimals, .Pair = 1},
                  {.CaptionKey = "TENS\xC3O", .Decimals = 0, .Pair = 2}, SpareSlot(slotDecimals),
                  SpareSlot(slotDecimals)},
    };
}

} // namespace kv283

// Description is static, so it can be called here before the base part of the object exists.
TVwrKV283::TVwrKV283() : TVwrBaseInstrument(&Description()) {}

const TModelDescription& TVwrKV283::Description()
{
    // The object lives until the program ends, so the pointer given to the base class outlasts any
    // viewer destroyed before then.
    static const TModelDescription description = kv283::MakeDescription();
    return description;
}
