#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV324qsmb temperature controller (model 17): the
// temperature and the mains voltage with their errors, the thermostat, voltage
// relay and timer lamps.
class TVwrKV324qsmb : public TVwrBaseInstrument {
public:
    TVwrKV324qsmb();
    const char* ClassName() const override { return "TVwrKV324qsmb"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
