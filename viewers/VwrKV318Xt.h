#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV318Xt temperature controller (model 16): a temperature in tenths
// of a degree Celsius or whole degrees Fahrenheit, the refrigeration and
// defrost lamps.
class TVwrKV318Xt : public TVwrBaseInstrument {
public:
    TVwrKV318Xt();
    const char* ClassName() const override { return "TVwrKV318Xt"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
