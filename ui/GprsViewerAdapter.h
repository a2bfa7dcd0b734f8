#pragma once

#include "comm/GprsModelViewer.h"
#include "core/Instrumento.h"
#include "viewers/VwrBaseInstrument.h"

// The viewer of a model as the GPRS module server asks for it; one object
// that stands for whichever viewer the last lookup found.
class TGprsViewerAdapter : public IGprsModelViewer {
public:
    TVwrBaseInstrument* Viewer = nullptr;
    std::int32_t GetGprsFrameLength(const TInstrumento& instrument) override
    {
        return Viewer ? Viewer->GetGprsFrameLength(&instrument) : 0;
    }
    void ApplyGprsFrame(TInstrumento& instrument, const std::uint8_t* frame, std::size_t length) override
    {
        if (Viewer)
            (void)Viewer->ApplyGprsFrame(&instrument, frame, static_cast<std::int32_t>(length));
    }
};
