#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV318dat temperature controller (model 30): the ambient
// temperature in tenths, with the instrument's sensor error, the
// refrigeration and defrost lamps.
class TVwrKV318dat : public TVwrBaseInstrument {
public:
    TVwrKV318dat();
    const char* ClassName() const override { return "TVwrKV318dat"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
