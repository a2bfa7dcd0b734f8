#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the DR765 refrigeration controller (model 46): the DR745
// panel with an ECO output; the instrument also watches its supply voltage,
// whose limits its virtual-alarm dialog shows.
class TVwrDR765 : public TVwrBaseInstrument {
public:
    TVwrDR765();
    const char* ClassName() const override { return "TVwrDR765"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
    // "tipo" is the signed 16-bit value of frame bytes 4 (high) and 5 (low).
    bool ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const override;
};
