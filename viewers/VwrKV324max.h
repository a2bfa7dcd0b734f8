#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV324max temperature controller (model 3): a temperature
// in tenths of a degree Celsius, the thermostat and timer lamps.
class TVwrKV324max : public TVwrBaseInstrument {
public:
    TVwrKV324max();
    const char* ClassName() const override { return "TVwrKV324max"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
