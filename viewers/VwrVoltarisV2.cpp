/*
 * Derives this meter's model data from the Vectral's: a copy of that description gets its own GPRS
 * variable table and frame length, and the rest stays as inherited. The copy is built on the first
 * call of Description and then shared, its address going to the base constructor.
 */
#include "viewers/VwrVoltarisV2.h"

namespace voltarisv2 {

TModelDescription MakeDescription()
{
    TModelDescription description = TVwrVectral::Description();
    // In the bit rows the third value is the byte and the last the mask, so byte 4 holds the relay
    // (8) beside three alarms (2, 4, 16). "Sa\xED" is cut before "da" because d and a would be
    // read as more hex digits.
    description.GprsVariables = {{"Tens\xE3o Phase R", 3, 10, 0, 0},
                                 {"Tens\xE3o Phase S", 3, 8, 0, 0},
                                 {"Tens\xE3o Phase T", 3, 6, 0, 0},
                                 {"Sa\xED" "da RELAY", 0, 4, 0, 8},
                                 {"Alarme - Erro leitura fase R", 0, 5, 0, 1},
                                 {"Alarme - Erro leitura fase S", 0, 5, 0, 2},
                                 {"Alarme - Erro leitura fase T", 0, 5, 0, 4},
                                 {"Alarme - Assimetria Angular", 0, 5, 0, 8},
                                 {"Alarme - Assimetria Modular", 0, 5, 0, 16},
                                 {"Alarme - Tens\xE3o fora da faixa permitida", 0, 5, 0, 32},
                                 {"Alarme - Sequ\xEAncia de fases invertida", 0, 5, 0, 64},
                                 {"Alarme - Mem\xF3ria cheia", 0, 4, 0, 2},
                                 {"Alarme - Mem\xF3ria corrompida", 0, 4, 0, 4},
                                 {"Alarme - Controlador desprogramado", 0, 4, 0, 16}};
    description.FrameLength = 68;
    return description;
}

} // namespace voltarisv2

TVwrVoltarisV2::TVwrVoltarisV2() : TVwrVectral(&Description()) {}

const TModelDescription& TVwrVoltarisV2::Description()
{
    static const TModelDescription description = voltarisv2::MakeDescription();
    return description;
}
