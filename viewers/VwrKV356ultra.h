#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV356ultra humidity controller (models 32 and 36): a
// temperature in tenths of a degree Celsius or whole degrees Fahrenheit, a
// humidity in tenths of a percent, the THERM, HUMID, AUX and BUZZ outputs.
class TVwrKV356ultra : public TVwrBaseInstrument {
public:
    TVwrKV356ultra();
    const char* ClassName() const override { return "TVwrKV356ultra"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();

protected:
    // A model that shows this panel with GPRS rules of its own.
    explicit TVwrKV356ultra(const TModelDescription* model) : TVwrBaseInstrument(model) {}
};
