#include "viewers/VwrVoltarisV3.h"

namespace voltarisv3 {

TModelDescription MakeDescription()
{
    TModelDescription description = TVwrVoltarisV2::Description();
    // Phase R, S, T in error with bit 0, 1, 2 of "Erros".
    description.Update = vectral::PhaseUpdate(BitsSet("Erros", 1), BitsSet("Erros", 2), BitsSet("Erros", 4));
    // The voltage-range alarm is a bit of its own, bit 5 (32) of byte 6, as
    // in the other meters: none of the byte's other alarms shares it.
    description.GprsVariables = {{"Tens\xE3o Phase R", 3, 12, 0, 0},
                                 {"Tens\xE3o Phase S", 3, 10, 0, 0},
                                 {"Tens\xE3o Phase T", 3, 8, 0, 0},
                                 {"Sa\xED" "da RELAY", 0, 5, 0, 128},
                                 {"Alarme - Erro leitura fase R", 0, 6, 0, 1},
                                 {"Alarme - Erro leitura fase S", 0, 6, 0, 2},
                                 {"Alarme - Erro leitura fase T", 0, 6, 0, 4},
                                 {"Alarme - Assimetria Angular", 0, 6, 0, 128},
                                 {"Alarme - Assimetria Modular", 0, 6, 0, 64},
                                 {"Alarme - Tens\xE3o fora da faixa permitida", 0, 6, 0, 32},
                                 {"Alarme - Sequ\xEAncia de fases invertida", 0, 7, 0, 8},
                                 {"Alarme - Controlador desprogramado", 0, 4, 0, 2},
                                 {"Alarme - Mem\xF3ria corrompida", 0, 4, 0, 16},
                                 {"Alarme - Mem\xF3ria cheia", 0, 4, 0, 32}};
    description.FrameLength = 82;
    return description;
}

} // namespace voltarisv3

TVwrVoltarisV3::TVwrVoltarisV3() : TVwrVoltarisV2(&Description()) {}

const TModelDescription& TVwrVoltarisV3::Description()
{
    static const TModelDescription description = voltarisv3::MakeDescription();
    return description;
}
