/*
 * Derives a solar controller's viewer from the Heliant2v2 viewer purely through data: it copies
 * that model's description, then replaces the GPRS variables, the frame length and the type
 * fields. The positions are plain numbers, so one layout serves every instrument and no method has
 * to adjust it.
 */
#include "viewers/VwrHeliant2volt.h"

namespace heliant2volt {

TModelDescription MakeDescription()
{
    const auto decimals = heliant2v2::PanelDecimals();
    TModelDescription description = TVwrHeliant2v2::Description();
    // Alarms share a byte and are told apart by the last number, a bit mask: 17 in byte 7 is 16 +
    // 1, overheating at S1 and sensor 1 disconnected.
    description.GprsVariables = {{"Temperatura 1", 3, 14, decimals, 0},
                                 {"Temperatura 2", 3, 12, decimals, 0},
                                 {"Temperatura 3", 3, 10, decimals, 0},
                                 {"Diferencial", 3, 8, decimals, 0},
                                 {"Sa\xED" "da PUMP", 0, 6, 0, 4},
                                 {"Sa\xED" "da AUX1", 0, 5, 0, 32},
                                 {"Sa\xED" "da AUX2", 0, 5, 0, 128},
                                 {"Alarme - Sensor 1 desconectado", 0, 7, 0, 1},
                                 {"Alarme - Sensor 2 desconectado", 0, 7, 0, 2},
                                 {"Alarme - Sensor 3 desconectado", 0, 7, 0, 4},
                                 {"Alarme - Congelamento em S1", 0, 5, 0, 4},
                                 {"Alarme - Superaquecimetno em S1", 0, 7, 0, 16},
                                 {"Alarme - Superaquecimetno em S2", 0, 7, 0, 32},
                                 {"Alarme - Temperatura ambiente alta", 0, 7, 0, 64},
                                 {"Alarme - Temperatura ambiente baixa", 0, 7, 0, 128},
                                 {"Alarme - Controlador desprogramado", 0, 5, 0, 2}};
    description.FrameLength = 112;
    // Assigns the whole structure, so nothing of the copied type fields remains.
    description.TypeFields = {.TipoByte = 4};
    return description;
}

} // namespace heliant2volt

TVwrHeliant2volt::TVwrHeliant2volt() : TVwrHeliant2v2(&Description()) {}

const TModelDescription& TVwrHeliant2volt::Description()
{
    // Initialised once, on the first call, even when threads arrive together.
    static const TModelDescription description = heliant2volt::MakeDescription();
    return description;
}
