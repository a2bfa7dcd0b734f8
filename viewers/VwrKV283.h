#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV283 temperature controller (model 39): the ambient and,
// in operating modes 1 and 3, the evaporator temperature; lamp, auxiliary,
// compressor, economy and door lamps.
class TVwrKV283 : public TVwrBaseInstrument {
public:
    TVwrKV283();
    const char* ClassName() const override { return "TVwrKV283"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
