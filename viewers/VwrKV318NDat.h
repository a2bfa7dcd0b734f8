#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV318NDat temperature controller (model 73): the ambient
// temperature in tenths, the refrigeration, heating, defrost and door lamps.
class TVwrKV318NDat : public TVwrBaseInstrument {
public:
    TVwrKV318NDat();
    const char* ClassName() const override { return "TVwrKV318NDat"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
