#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the Vaporel2 humidity controller (model 23): a temperature
// and a humidity in tenths, the VMIN, GV1 to GV3, NEB and AQU outputs.
class TVwrVaporel2 : public TVwrBaseInstrument {
public:
    TVwrVaporel2();
    const char* ClassName() const override { return "TVwrVaporel2"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
