/*
 * Makes the KV356ultraV3 viewer by copying the KV356ultra's description and replacing what differs
 * in the GPRS frame. The copy is taken inside a function, so the parent's description is built on
 * demand before it is read, and the parent's own stays unchanged.
 */
#include "viewers/VwrKV356ultraV3.h"

namespace kv356ultrav3 {

TModelDescription MakeDescription()
{
    // Panel, updates and slots are the KV356ultra's.
    TModelDescription description = TVwrKV356ultra::Description();
    // Must agree with the test in the copied update steps, so that the GPRS temperature has the
    // panel's decimals: none for "tipo" 1, else one.
    const auto decimals = Choose(Is("tipo", 1), 0, 1);
    // Replaces the parent's whole list: the outputs keep their masks but move from byte 3 to byte
    // 5. Bytes 6 to 8 hold alarm bits; a byte 7 of 65 (64 + 1) reports a high ambient temperature
    // for both AUX and BUZZ.
    description.GprsVariables = {{"Temperatura", 3, 9, decimals, 0},
                                 {"Umidade", 3, 11, 1, 0},
                                 {"Sa\xED" "da THERM", 0, 5, 0, 1},
                                 {"Sa\xED" "da HUMID", 0, 5, 0, 2},
                                 {"Sa\xED" "da AUX", 0, 5, 0, 4},
                                 {"Sa\xED" "da BUZZ", 0, 5, 0, 8},
                                 {"Alarme - Sensor 1 desconectado", 0, 6, 0, 1},
                                 {"Alarme - Sensor 2 desconectado", 0, 6, 0, 2},
                                 {"Alarme - Controlador desprogramado", 0, 6, 0, 128},
                                 {"Alarme - AUX: Temperatura intra-faixa", 0, 8, 0, 32},
                                 {"Alarme - AUX: Temperatura ambiente alta", 0, 7, 0, 64},
                                 {"Alarme - AUX: Temperatura ambiente baixa", 0, 7, 0, 128},
                                 {"Alarme - AUX: Umidade intra-faixa", 0, 8, 0, 64},
                                 {"Alarme - AUX: Umidade ambiente alta", 0, 7, 0, 16},
                                 {"Alarme - AUX: Umidade ambiente baixa", 0, 7, 0, 32},
                                 {"Alarme - BUZZ: Temperatura intra-faixa", 0, 8, 0, 8},
                                 {"Alarme - BUZZ: Temperatura ambiente alta", 0, 7, 0, 1},
                                 {"Alarme - BUZZ: Temperatura ambiente baixa", 0, 7, 0, 2},
                                 {"Alarme - BUZZ: Umidade intra-faixa", 0, 8, 0, 16},
                                 {"Alarme - BUZZ: Umidade ambiente alta", 0, 7, 0, 4},
                                 {"Alarme - BUZZ: Umidade ambiente baixa", 0, 7, 0, 8},
                                 {"Alarme - Tempo limite excedido em THERM", 0, 8, 0, 1},
                                 {"Alarme - Tempo limite excedido em HUMID", 0, 8, 0, 2},
                                 {"Alarme - Tempo limite excedido em AUX", 0, 8, 0, 4}};
    // TypeFields below is assigned as a whole, so the parent's mask 0x01 is not carried over.
    description.FrameLength = 107;
    // The whole byte 4 is the type.
    description.TypeFields = {.TipoByte = 4};
    return description;
}

} // namespace kv356ultrav3

// The unqualified name finds this class's static Description, which hides the parent's; without it
// the same line would still compile and pass the KV356ultra's.
TVwrKV356ultraV3::TVwrKV356ultraV3() : TVwrKV356ultra(&Description()) {}

const TModelDescription& TVwrKV356ultraV3::Description()
{
    static const TModelDescription description = kv356ultrav3::MakeDescription();
    return description;
}
