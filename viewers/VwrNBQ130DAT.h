#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the NBQ130dat pressure controller (model 54): the pressure in
// whole pascals, its output and its alarm output. Its dialog only shows the
// controller's own pressure limits; a GPRS frame carries no type fields.
class TVwrNBQ130dat : public TVwrBaseInstrument {
public:
    TVwrNBQ130dat();
    const char* ClassName() const override { return "TVwrNBQ130dat"; }
    static const TModelDescription& Description();
};
