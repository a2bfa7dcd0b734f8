#pragma once

#include "viewers/VwrVoltarisV2.h"

// The viewer of the VoltarisV3 three-phase voltage monitor (model 65): the
// Vectral's panel and slots, the phase errors as bits of one field.
class TVwrVoltarisV3 : public TVwrVoltarisV2 {
public:
    TVwrVoltarisV3();
    const char* ClassName() const override { return "TVwrVoltarisV3"; }
    static const TModelDescription& Description();
};
