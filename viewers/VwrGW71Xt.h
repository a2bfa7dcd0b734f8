#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the GW71Xt temperature indicator (model 26): three sensors,
// their differential and their average in one row, no outputs; a sensor not
// fitted, or a computed value switched off, keeps its place but is hidden.
// Its dialog lists the sensors down the left column and the computed values
// down the right one, so the slots are not in pair order.
class TVwrGW71Xt : public TVwrBaseInstrument {
public:
    TVwrGW71Xt();
    const char* ClassName() const override { return "TVwrGW71Xt"; }
    static const TModelDescription& Description();

    // The base's edit, but each slot goes back into the pair it was loaded from.
    void EditVirtualAlarms(TInstrumento* instrument) const override;

    // What the GW indicators share. A sensor field holding this in the row
    // that builds the panel: the sensor is not fitted.
    static constexpr std::int64_t NotFitted = 9999;
    // Sensor 1 to 4: display "Sensor" + n captioned "TEMPERATURA" + " " + n,
    // hidden when not fitted; its value from "Temperatura" + n in tenths,
    // "Err" when "ESensor" + n is not 0.
    static TDisplayDesc SensorDisplay(std::int32_t sensor, const TChoice<std::string_view>& unit);
    static TUpdateStep SensorValue(std::int32_t sensor, const TChoice<std::int32_t>& decimals);
};
