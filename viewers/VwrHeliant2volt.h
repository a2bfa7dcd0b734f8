#pragma once

#include "viewers/VwrHeliant2v2.h"

// The viewer of the Heliant2volt solar controller (model 42): the
// Heliant2v2's panel and slots over a frame of its own.
class TVwrHeliant2volt : public TVwrHeliant2v2 {
public:
    TVwrHeliant2volt();
    const char* ClassName() const override { return "TVwrHeliant2volt"; }
    static const TModelDescription& Description();
};
