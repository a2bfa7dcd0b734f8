#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the DR705max refrigeration controller (model 2): two
// temperatures in tenths of a degree Celsius, the refrigeration, fan and
// defrost lamps. Its GPRS frame carries no type field.
class TVwrDR705max : public TVwrBaseInstrument {
public:
    TVwrDR705max();
    const char* ClassName() const override { return "TVwrDR705max"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
