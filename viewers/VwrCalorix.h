#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the Calorix water-heating controller (model 29): water and
// evaporator temperatures in tenths of a degree, the pump, fan and two
// compressor lamps; its supply voltage is a read-only virtual alarm.
class TVwrCalorix : public TVwrBaseInstrument {
public:
    TVwrCalorix();
    const char* ClassName() const override { return "TVwrCalorix"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
