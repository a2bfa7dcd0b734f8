#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the DR745 refrigeration controller (model 37): the ambient and
// evaporator temperatures in tenths, each flagged by its own sensor error
// field; compressor, fans, defrost and alarm lamps.
class TVwrDR745 : public TVwrBaseInstrument {
public:
    TVwrDR745();
    const char* ClassName() const override { return "TVwrDR745"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};

// The caption table DR745 and DR745V2 share.
extern const LanguageTable DR745Texts[4];
