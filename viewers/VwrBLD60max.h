#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the BLD60max humidity controller (model 14): the relative
// humidity with the dry-bulb and wet-bulb temperatures it comes from, in
// tenths, and the ST 1 and ST 2 outputs.
class TVwrBLD60max : public TVwrBaseInstrument {
public:
    TVwrBLD60max();
    const char* ClassName() const override { return "TVwrBLD60max"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
