#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the Heliant2 solar controller (model 15): two sensor
// temperatures and their difference in tenths of a degree, the pump and two
// auxiliary outputs.
class TVwrHeliant2 : public TVwrBaseInstrument {
public:
    TVwrHeliant2();
    const char* ClassName() const override { return "TVwrHeliant2"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
