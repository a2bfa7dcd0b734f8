#pragma once

#include "viewers/VwrHeliant2v2.h"

// The viewer of the Sunvolt solar controller (model 56): three sensors
// labelled S1 to S3 with their errors as bits of one field, four relay
// outputs; the Heliant2v2's virtual-alarm slots.
class TVwrSunvolt : public TVwrHeliant2v2 {
public:
    TVwrSunvolt();
    const char* ClassName() const override { return "TVwrSunvolt"; }
    static const TModelDescription& Description();
};
