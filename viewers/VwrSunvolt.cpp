/*
 * Makes its description by copying the Heliant2v2's and overwriting the parts that differ:
 * displays, lamps, update steps, GPRS variables, frame length and type fields. What is not
 * assigned here, such as the captions and the slots, follows the Heliant2v2's, so a change there
 * reaches this viewer too.
 */
#include "viewers/VwrSunvolt.h"

namespace sunvolt {

TModelDescription MakeDescription()
{
    const auto decimals = heliant2v2::PanelDecimals();
    // The caption table stays the Heliant2v2's: its "SENSOR_X" is the Sunvolt's
    // own, and its slot texts are those of the slots the Sunvolt keeps.
    TModelDescription description = TVwrHeliant2v2::Description();
    description.Displays = heliant2v2::SensorDisplays("S1", "S2", "S3");
    description.Lamps = {{.Caption = "RL1"}, {.Caption = "RL2"}, {.Caption = "RL3"}, {.Caption = "RL4"}};
    // The error masks go in the order S1, S2, S3: "Erros" 5 is 1 + 4, so S1 and S3 are in error
    // and S2 is not.
    description.Update = heliant2v2::SensorUpdate(BitsSet("Erros", 1), BitsSet("Erros", 2), BitsSet("Erros", 4),
                                                  {{"RL1", "PUMP"}, {"RL2", "AUX1"}, {"RL3", "AUX2"}, {"RL4", "AUX3"}});
    description.GprsVariables = {{"Temperatura 1", 3, 22, decimals, 0},
                                 {"Temperatura 2", 3, 20, decimals, 0},
                                 {"Temperatura 3", 3, 18, decimals, 0},
                                 {"Temperatura 4", 3, 16, decimals, 0},
                                 {"Diferencial S1-S2", 3, 14, decimals, 0},
                                 {"Diferencial S1-S3", 3, 12, decimals, 0},
                                 {"Sa\xED" "da RL1", 0, 8, 0, 32},
                                 {"Sa\xED" "da RL2", 0, 7, 0, 64},
                                 {"Sa\xED" "da RL3", 0, 8, 0, 1},
                                 {"Sa\xED" "da RL4", 0, 8, 0, 4},
                                 {"Alarme - Sensor 1 desconectado", 0, 5, 0, 1},
                                 {"Alarme - Sensor 2 desconectado", 0, 5, 0, 2},
                                 {"Alarme - Sensor 3 desconectado", 0, 5, 0, 4},
                                 {"Alarme - Sensor 4 desconectado", 0, 5, 0, 8},
                                 {"Alarme - Controlador desprogramado", 0, 7, 0, 4}};
    description.FrameLength = 72;
    // This replaces the whole structure, so a member not named here returns to its default instead
    // of keeping the Heliant2v2's value.
    description.TypeFields = {.TipoByte = 4};
    return description;
}

} // namespace sunvolt

// Description here is this class's own, which hides the inherited one of the same name.
TVwrSunvolt::TVwrSunvolt() : TVwrHeliant2v2(&Description()) {}

const TModelDescription& TVwrSunvolt::Description()
{
    static const TModelDescription description = sunvolt::MakeDescription();
    return description;
}
