/*
 * Derives one controller's description from another's: it copies the Heliant2v3 model and replaces
 * the update steps, the GPRS variables and the frame length. Everything else, such as captions,
 * displays and slots, follows the Heliant2v3. Two overrides lead back to the base class so that
 * the GPRS data comes from this description.
 */
#include "viewers/VwrHeliant2N.h"

namespace heliant2n {

TModelDescription MakeDescription()
{
    const auto decimals = heliant2v2::PanelDecimals();
    // A copy, so the changes below leave the Heliant2v3 model as it was. The lamp names given to
    // SensorUpdate must match the lamps that come with this copy.
    TModelDescription description = TVwrHeliant2v3::Description();
    // Sensor n is in error when bit n - 1 of "Erros" is set.
    description.Update = heliant2v2::SensorUpdate(BitsSet("Erros", 1), BitsSet("Erros", 2), BitsSet("Erros", 4),
                                                  {{"PUMP", "PUMP"}, {"AUX1", "AUX1"}, {"AUX2", "AUX2"}});
    // Byte 5 mixes outputs (8, 32 and 128) with the controller alarm (2); the other alarms are
    // bits of byte 8, where mask 8 is not used.
    description.GprsVariables = {{"Temperatura 1", 3, 15, decimals, 0},
                                 {"Temperatura 2", 3, 13, decimals, 0},
                                 {"Temperatura 3", 3, 11, decimals, 0},
                                 {"Diferencial", 3, 9, decimals, 0},
                                 {"Sa\xED" "da PUMP", 0, 5, 0, 8},
                                 {"Sa\xED" "da AUX1", 0, 5, 0, 32},
                                 {"Sa\xED" "da AUX2", 0, 5, 0, 128},
                                 {"Alarme - Sensor 1 desconectado", 0, 8, 0, 1},
                                 {"Alarme - Sensor 2 desconectado", 0, 8, 0, 2},
                                 {"Alarme - Sensor 3 desconectado", 0, 8, 0, 4},
                                 {"Alarme - Superaquecimetno em S1", 0, 8, 0, 16},
                                 {"Alarme - Superaquecimetno em S2", 0, 8, 0, 32},
                                 {"Alarme - Congelamento em S1", 0, 8, 0, 64},
                                 {"Alarme - Controlador desprogramado", 0, 5, 0, 2},
                                 {"Alarme - Rel\xF3gio desprogramado", 0, 8, 0, 128}};
    description.FrameLength = 142;
    return description;
}

} // namespace heliant2n

// Hands this class's own description up through the Heliant2v3 constructor.
TVwrHeliant2N::TVwrHeliant2N() : TVwrHeliant2v3(&Description()) {}

const TModelDescription& TVwrHeliant2N::Description()
{
    static const TModelDescription description = heliant2n::MakeDescription();
    return description;
}

void TVwrHeliant2N::GetGprsAlarmVariables(TqvAlarmVariaveisGprsList* list, const TInstrumento* instrument) const
{
    // The qualified name skips any override between this class and the base, so removing this
    // method would change the list.
    TVwrBaseInstrument::GetGprsAlarmVariables(list, instrument);
}

std::int32_t TVwrHeliant2N::GetGprsFrameLength(const TInstrumento* instrument) const
{
    // Calls the base directly for the same reason as the method above.
    return TVwrBaseInstrument::GetGprsFrameLength(instrument);
}
