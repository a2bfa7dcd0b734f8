#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the NBQ260 pressure controller (model 43): the pressure, the
// analog output in per cent (in the control modes that drive it), four
// outputs and the alarm output. The instrument's "tipo" carries the
// controller's version in its upper bits and the unit in bit 0.
class TVwrNBQ260 : public TVwrBaseInstrument {
public:
    TVwrNBQ260();
    const char* ClassName() const override { return "TVwrNBQ260"; }
    static const TModelDescription& Description();

    std::int32_t GetGprsFrameLength(const TInstrumento* instrument) const override;
    bool ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const override;

    // The type fields of an NBQ260 or NBQ260v4 frame: "tipo" = byte 3 x 16 +
    // bit 0 of byte 4, "tipo2" = bit 7 of byte 4. false, changing nothing,
    // for a frame too short to hold them.
    static bool TakeTypeFields(TInstrumento& instrument, const std::uint8_t* frame, std::int32_t length);
};
