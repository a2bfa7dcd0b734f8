#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV356max humidity controller (model 5): a temperature and
// a humidity in tenths, each with its valid range, the THERM and HUMID outputs.
class TVwrKV356max : public TVwrBaseInstrument {
public:
    TVwrKV356max();
    const char* ClassName() const override { return "TVwrKV356max"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
