#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class TInstrumento;

// What the GPRS module server asks of an instrument model's viewer; the
// viewers (TVwrBaseInstrument) implement it and the model registry hands them
// out by model code through a GprsViewerLookup set at start-up. Main thread;
// a viewer is never kept beyond one call.
class IGprsModelViewer {
public:
    virtual ~IGprsModelViewer() = default;
    // The length in bytes of the model's reading frame, a constant per model
    // (0 in the base class).
    virtual std::int32_t GetGprsFrameLength(const TInstrumento& instrument) = 0;
    // Takes the instrument's type fields from the model's setup frame, then
    // stores the instrument in the data file. The frame holds at least
    // GetGprsFrameLength bytes (the server ignores shorter ones).
    virtual void ApplyGprsFrame(TInstrumento& instrument, const std::uint8_t* frame, std::size_t length) = 0;
};

// The viewer registered for a model code; nil when the code is below 1,
// above 83 or has no viewer.
using GprsViewerLookup = std::function<IGprsModelViewer*(std::int32_t model)>;
