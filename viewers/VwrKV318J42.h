#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV318J42 temperature controller (model 8): a temperature in whole
// degrees, °C or °F, and the thermostat lamp.
class TVwrKV318J42 : public TVwrBaseInstrument {
public:
    TVwrKV318J42();
    const char* ClassName() const override { return "TVwrKV318J42"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
