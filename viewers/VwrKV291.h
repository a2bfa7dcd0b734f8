#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV291 humidity controller (model 47): dry-bulb (TBS) and
// wet-bulb (TBU) temperatures and their difference, in tenths of a degree
// Celsius or whole degrees Fahrenheit, the PUMP and DRAIN outputs.
class TVwrKV291 : public TVwrBaseInstrument {
public:
    TVwrKV291();
    const char* ClassName() const override { return "TVwrKV291"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
