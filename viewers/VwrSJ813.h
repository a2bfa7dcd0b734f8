#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the SJ813 temperature controller (model 18): a temperature in
// tenths of a degree Celsius or whole degrees Fahrenheit, the thermostat and
// event lamps.
class TVwrSJ813 : public TVwrBaseInstrument {
public:
    TVwrSJ813();
    const char* ClassName() const override { return "TVwrSJ813"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
