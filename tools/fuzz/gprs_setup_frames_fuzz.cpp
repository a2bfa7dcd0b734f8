// Any bytes as the setup frame a module sends in a GetSetup reply: the frame
// reaches the viewer of the instrument's model exactly when its head names an
// instrument of that model, the model has a viewer, its sum holds over the
// whole frame or over the model's frame length, and it is no shorter than
// that length; otherwise it is ignored, with the monitor line that says why.
// No reply is sent, and a viewer is never given fewer bytes than it reads.
#include "comm/GprsModelViewer.h"
#include "comm/GprsPayloads.h"
#include "tools/fuzz/GprsDispatchHarness.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

using gprs_fuzz::Check;
using gprs_fuzz::DispatchHarness;

// A model's viewer as the server sees it: reads every byte it is given.
class ReadingViewer : public IGprsModelViewer {
public:
    explicit ReadingViewer(std::int32_t frameLength) : m_frameLength(frameLength) {}
    std::int32_t GetGprsFrameLength(const TInstrumento&) override { return m_frameLength; }
    std::int32_t FrameLength() const { return m_frameLength; }
    void ApplyGprsFrame(TInstrumento& instrument, const std::uint8_t* frame, std::size_t length) override
    {
        Check(frame != nullptr && length >= static_cast<std::size_t>(std::max(m_frameLength, 0)));
        applied.assign(frame, frame + length);
        appliedTo = instrument.Address;
    }
    std::vector<std::uint8_t> applied;
    std::int32_t appliedTo = 0;

private:
    std::int32_t m_frameLength;
};

struct Setup {
    // By model code; a model without an entry has no viewer.
    std::map<std::int32_t, ReadingViewer> viewers;
};

Setup& Prepared()
{
    static Setup* setup = [] {
        auto* made = new Setup;
        made->viewers.emplace(16, 35);
        made->viewers.emplace(30, 61);
        made->viewers.emplace(73, 82);
        made->viewers.emplace(8, 20);
        made->viewers.emplace(6, 35);
        made->viewers.emplace(12, 0); // a viewer without a frame length
        DispatchHarness& harness = DispatchHarness::Instance();
        harness.manager->SetViewerLookup([made](std::int32_t model) -> IGprsModelViewer* {
            const auto found = made->viewers.find(model);
            return found == made->viewers.end() ? nullptr : &found->second;
        });
        const std::pair<std::int32_t, std::int32_t> instruments[] = {{1, 16}, {2, 30}, {3, 73}, {4, 8},
                                                                     {5, 12}, {6, 6},  {9, 40}};
        for (const auto& [address, model] : instruments)
            harness.AddInstrument(address, model);
        return made;
    }();
    return *setup;
}

bool SumHolds(const std::uint8_t* bytes, std::size_t count)
{
    if (count < 2)
        return false;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 2 < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint16_t>(sum) == ((bytes[count - 2] << 8) | bytes[count - 1]);
}

struct Outcome {
    bool Applied = false;
    std::string Line; // the monitor line, "" for none
};

// What the frame should come to, step by step as the rules go.
Outcome Expected(const Setup& setup, const std::uint8_t* frame, std::size_t length)
{
    if (length < 2 || frame[0] == 0 || frame[0] >= 248 || frame[1] == 0)
        return {};
    const std::int32_t model = frame[1] == 7 ? 6 : frame[1];
    const TInstrumento* instrument = DispatchHarness::Instance().server->FindInstrument(frame[0]);
    if (!instrument || instrument->Model != model)
        return {false, " modelo diferente!"};
    const auto viewer = setup.viewers.find(model);
    if (viewer == setup.viewers.end())
        return {false, " modelo n\xE3o implementado!"};
    const std::int32_t frameLength = viewer->second.FrameLength();
    const bool sum = SumHolds(frame, length) ||
                     (frameLength >= 0 && static_cast<std::size_t>(frameLength) <= length &&
                      SumHolds(frame, static_cast<std::size_t>(frameLength)));
    if (!sum)
        return {false, " CheckSum inv\xE1lido!"};
    if (frameLength > 0 && length < static_cast<std::size_t>(frameLength))
        return {};
    return {true, ""};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup& setup = Prepared();
    DispatchHarness& harness = DispatchHarness::Instance();
    for (auto& [model, viewer] : setup.viewers) {
        viewer.applied.clear();
        viewer.appliedTo = 0;
    }
    harness.monitor.last.clear();
    const int linesBefore = harness.monitor.lines;

    // The whole payload must fit one package.
    const std::vector<std::uint8_t> frame(data, data + std::min(size, MaxGprsPayload));
    const std::size_t length = frame.size();
    TGprsPackage reply;
    harness.Dispatch(TGprsCommand::GetSetup, frame.data(), frame.size(), reply);
    Check(!reply.IsValid());
    Check(harness.server->CurrentOperation() == 0);
    // Nothing goes out to the module, and its link stays.
    Check(harness.connection->queued.empty() && !harness.connection->Terminated());

    // The head's pure reading agrees with the dispatch's.
    const std::optional<TGprsSetupHead> head = GprsSetupHead(frame.data(), frame.size());
    Check(head.has_value() == (length >= 2 && frame[0] != 0 && frame[0] < 248 && frame[1] != 0));

    const Outcome expected = Expected(setup, frame.data(), frame.size());
    int applied = 0;
    for (const auto& [model, viewer] : setup.viewers) {
        if (viewer.appliedTo == 0)
            continue;
        ++applied;
        Check(head && viewer.appliedTo == head->Address && model == head->Model);
        Check(viewer.applied == frame);
    }
    Check(applied == (expected.Applied ? 1 : 0));
    Check(harness.monitor.lines - linesBefore == (expected.Line.empty() ? 0 : 1));
    Check(harness.monitor.last == expected.Line);
    return 0;
}
