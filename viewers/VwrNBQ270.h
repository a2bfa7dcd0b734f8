#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the NBQ270 pressure controller (model 25): the pressure in
// tenths of a bar or whole psi and four outputs. Its dialog only shows the
// controller's own pressure limits.
class TVwrNBQ270 : public TVwrBaseInstrument {
public:
    TVwrNBQ270();
    const char* ClassName() const override { return "TVwrNBQ270"; }
    static const TModelDescription& Description();
};
