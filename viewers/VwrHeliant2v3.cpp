/*
 * Derives one solar controller's viewer from the Heliant2v2 viewer by copying that model's
 * description and replacing its GPRS variables, frame length and type fields; whatever else the
 * copy holds, such as the panel, is kept. The description is built once and shared, so what
 * differs between two instruments is left open in it as choices on "tipo" and "tipo2". The two
 * overrides settle the rest per instrument, and they use the same WithClock test as the positions,
 * so layout, alarm list and length change together.
 */
#include "viewers/VwrHeliant2v3.h"

#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"

namespace heliant2v3 {

// Firmware with a clock: one byte more before the readings.
constexpr TFieldTest WithClock = AtLeast("tipo2", 5);

TModelDescription MakeDescription()
{
    const auto decimals = heliant2v2::PanelDecimals();
    // Shifts a position only when the clock byte is there: 14 stays 14 for "tipo2" 4 and becomes
    // 15 for 5. Positions 5 and 6 lie before the added byte and are given as plain numbers.
    const auto moved = [](std::int32_t position) { return Choose(WithClock, position + 1, position); };
    TModelDescription description = TVwrHeliant2v2::Description();
    description.GprsVariables = {{"Temperatura 1", 3, moved(14), decimals, 0},
                                 {"Temperatura 2", 3, moved(12), decimals, 0},
                                 {"Temperatura 3", 3, moved(10), decimals, 0},
                                 {"Diferencial", 3, moved(8), decimals, 0},
                                 {"Sa\xED" "da PUMP", 0, 6, 0, 4},
                                 {"Sa\xED" "da AUX1", 0, 5, 0, 32},
                                 {"Sa\xED" "da AUX2", 0, 5, 0, 128},
                                 {"Alarme - Sensor 1 desconectado", 0, moved(7), 0, 1},
                                 {"Alarme - Sensor 2 desconectado", 0, moved(7), 0, 2},
                                 {"Alarme - Sensor 3 desconectado", 0, moved(7), 0, 4},
                                 {"Alarme - Congelamento em S1", 0, 5, 0, 8},
                                 {"Alarme - Superaquecimetno em S1", 0, moved(7), 0, 16},
                                 {"Alarme - Superaquecimetno em S2", 0, moved(7), 0, 32},
                                 {"Alarme - Temperatura ambiente alta", 0, moved(7), 0, 64},
                                 {"Alarme - Temperatura ambiente baixa", 0, moved(7), 0, 128},
                                 {"Alarme - Controlador desprogramado", 0, 5, 0, 2}};
    // The length without the clock byte; GetGprsFrameLength adds that byte.
    description.FrameLength = 98;
    // Both type bytes lie before the added byte, so they are found at the same place in either
    // layout.
    description.TypeFields = {.TipoByte = 4, .Tipo2Byte = 3};
    return description;
}

} // namespace heliant2v3

TVwrHeliant2v3::TVwrHeliant2v3() : TVwrHeliant2v2(&Description()) {}

const TModelDescription& TVwrHeliant2v3::Description()
{
    // Built on the first call, which also builds the Heliant2v2 description it copies if that does
    // not exist yet.
    static const TModelDescription description = heliant2v3::MakeDescription();
    return description;
}

void TVwrHeliant2v3::GetGprsAlarmVariables(TqvAlarmVariaveisGprsList* list, const TInstrumento* instrument) const
{
    TVwrHeliant2v2::GetGprsAlarmVariables(list, instrument);
    // Byte 7 is free for this alarm because the same test moves the sensor alarms from 7 to 8. The
    // new object is handed to the list and not deleted here.
    if (list && instrument && heliant2v3::WithClock.Holds(TInstrumentValues(*instrument)))
        list->Add(new TqvAlarmVariavelGprs("Alarme - Rel\xF3gio desprogramado", 0, 7, 0, 1));
}

std::int32_t TVwrHeliant2v3::GetGprsFrameLength(const TInstrumento* instrument) const
{
    const std::int32_t length = TVwrHeliant2v2::GetGprsFrameLength(instrument);
    // Without an instrument there is nothing to test, and the inherited length is returned as it
    // is.
    return instrument && heliant2v3::WithClock.Holds(TInstrumentValues(*instrument)) ? length + 1 : length;
}
