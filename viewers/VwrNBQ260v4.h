#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the NBQ260v4 pressure controller (model 67): the pressure
// and the gas temperature, each shown when the controller enables it, the
// analog output in per cent and six outputs.
class TVwrNBQ260v4 : public TVwrBaseInstrument {
public:
    TVwrNBQ260v4();
    const char* ClassName() const override { return "TVwrNBQ260v4"; }
    static const TModelDescription& Description();

    bool ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const override;
};
