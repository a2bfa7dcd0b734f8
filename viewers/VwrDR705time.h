#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the DR705time refrigeration controller (model 6, and a
// module reporting model 7, which works in °F): the ambient and evaporator
// temperatures in tenths, the refrigeration, fan and defrost lamps.
class TVwrDR705time : public TVwrBaseInstrument {
public:
    TVwrDR705time();
    const char* ClassName() const override { return "TVwrDR705time"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
    // "tipo" 1 marks a module that reports model 7, 0 any other.
    bool ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const override;
};
