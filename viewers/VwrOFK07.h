#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the OFK07 water-heating controller (model 41): the Calorix's
// panel, update and virtual-alarm slots over its own reading frame.
class TVwrOFK07 : public TVwrBaseInstrument {
public:
    TVwrOFK07();
    const char* ClassName() const override { return "TVwrOFK07"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
