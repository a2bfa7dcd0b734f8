#pragma once

#include "viewers/VwrVectral.h"

// The viewer of the VoltarisV2 three-phase voltage monitor (model 33): the
// Vectral's panel, update and slots over a frame of its own.
class TVwrVoltarisV2 : public TVwrVectral {
public:
    TVwrVoltarisV2();
    const char* ClassName() const override { return "TVwrVoltarisV2"; }
    static const TModelDescription& Description();

protected:
    explicit TVwrVoltarisV2(const TModelDescription* model) : TVwrVectral(model) {}
};
