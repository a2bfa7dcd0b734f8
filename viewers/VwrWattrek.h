#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the Wattrek energy meter (model 28): apparent, active and
// reactive power (switching to kilo units from 1000 on), power factor,
// voltage and current, in two rows; six virtual alarms.
class TVwrWattrek : public TVwrBaseInstrument {
public:
    TVwrWattrek();
    const char* ClassName() const override { return "TVwrWattrek"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
