#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the GW82 temperature indicator (model 81): four sensors in
// one row, no outputs; a sensor not fitted keeps its place but is hidden. Its
// differential and average appear only among its GPRS variables and slots.
class TVwrGW82 : public TVwrBaseInstrument {
public:
    TVwrGW82();
    const char* ClassName() const override { return "TVwrGW82"; }
    static const TModelDescription& Description();
};
