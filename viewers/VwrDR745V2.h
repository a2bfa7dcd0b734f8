#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the DR745 version 2 controller (model 59): the DR745 panel
// with an auxiliary output, its sensor errors in bits of one flags field.
class TVwrDR745V2 : public TVwrBaseInstrument {
public:
    TVwrDR745V2();
    const char* ClassName() const override { return "TVwrDR745V2"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
