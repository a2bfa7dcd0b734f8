#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the four NBQ250 pressure controllers (models 10, 11, 20 and
// 21, one object for all): the pressure, tested against the range of the
// model's transducer, the demand in per cent and up to four stage outputs,
// those the controller does not have disabled. Codes 10 and 11 have a frame
// one byte shorter and no type byte.
class TVwrNBQ250 : public TVwrBaseInstrument {
public:
    TVwrNBQ250();
    const char* ClassName() const override { return "TVwrNBQ250"; }
    static const TModelDescription& Description();

    std::int32_t GetGprsFrameLength(const TInstrumento* instrument) const override;
    bool ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const override;
};
