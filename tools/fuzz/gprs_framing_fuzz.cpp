// Any bytes as a module's stream, arriving in pieces of any sizes: the framer
// cuts the same packages out of it as one plain reading of the whole stream,
// whatever the pieces; each package it gives is whole (its length field + 4
// bytes, never a byte of the next one), a package object holding it agrees
// with its length field, payload and checksum, and a package announcing more
// than a package can hold is counted off to its end and never kept.
//
// The first byte seeds the cut into arrivals; the rest is the stream.
#include "comm/GprsFramer.h"
#include "comm/GprsPackage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

std::uint16_t Word(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

struct Cut {
    bool Refused = false;
    bool Whole = false;
    std::size_t Taken = 0;           // stream bytes the package took
    std::vector<std::uint8_t> Bytes; // what the framer keeps of it
};

// The plain reading: header, then length field + 4 bytes in all.
std::vector<Cut> Reference(const std::uint8_t* stream, std::size_t size)
{
    std::vector<Cut> cuts;
    std::size_t at = 0;
    while (at < size) {
        Cut cut;
        const std::size_t left = size - at;
        if (left < GprsHeaderSize) {
            cut.Taken = left;
            cut.Bytes.assign(stream + at, stream + size);
        } else {
            const std::size_t total = Word(stream + at + 2) + GprsHeaderSize;
            cut.Refused = total > MaxGprsPackageSize;
            cut.Whole = left >= total;
            cut.Taken = std::min(left, total);
            cut.Bytes.assign(stream + at, stream + at + (cut.Refused ? GprsHeaderSize : cut.Taken));
        }
        at += cut.Taken;
        cuts.push_back(std::move(cut));
    }
    return cuts;
}

// A package object on a whole package's bytes agrees with them.
void CheckPackage(const std::vector<std::uint8_t>& bytes)
{
    const std::size_t n = bytes.size();
    TGprsPackage package;
    package.SetRaw(bytes.data(), n);
    Check(package.Size() == n && std::memcmp(package.Data(), bytes.data(), n) == 0);
    const std::size_t field = Word(bytes.data() + 2);
    Check(n == field + GprsHeaderSize);
    Check(package.GetCommand() == (n > 4 ? Word(bytes.data()) : 0));
    const std::size_t payload = field >= 2 ? field - 2 : 0;
    Check(package.GetPayloadLength() == payload);
    Check((package.GetPayload() != nullptr) == (n >= 5));
    Check(package.GetPayloadText().size() == (n >= 5 ? payload : 0));
    if (payload > 0)
        Check(std::memcmp(package.GetPayload(), bytes.data() + GprsHeaderSize, payload) == 0);
    Check(package.GetChecksum() == (n > GprsOverhead ? Word(bytes.data() + n - 2) : 0));
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 2 < n; ++i)
        sum += bytes[i];
    Check(package.IsValid() == (static_cast<std::uint16_t>(sum) == Word(bytes.data() + n - 2)));
    Check(!GprsReceivedLine(bytes.data(), n).empty());

    // Built again from its command and payload, a valid package is the same
    // bytes; any package so built is valid.
    TGprsPackage built;
    built.SetCommand(Word(bytes.data()));
    built.SetPayload(bytes.data() + GprsHeaderSize, payload);
    Check(built.IsValid() && built.Size() == payload + GprsOverhead);
    if (package.IsValid() && field >= 2)
        Check(std::memcmp(built.Data(), bytes.data(), n) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::uint32_t seed = data[0] * 2654435761u + 1;
    const std::uint8_t* stream = data + 1;
    const std::size_t length = size - 1;
    const std::vector<Cut> expected = Reference(stream, length);

    TGprsFramer framer;
    std::vector<Cut> got;
    std::size_t at = 0;
    while (at < length) {
        // The next arrival: mostly small, now and then large.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        std::size_t arrival = (seed & 0x80) ? seed % 2048 + 1 : seed % 9 + 1;
        arrival = std::min(arrival, length - at);
        while (arrival > 0) {
            std::size_t taken;
            if (seed & 1) {
                // As the connection reads: never more than the package lacks.
                const std::size_t wanted = std::min({framer.Missing(), arrival, std::size_t {4096}});
                taken = framer.Feed(stream + at, wanted);
                Check(taken == wanted);
            } else {
                // Offered more than it lacks, the framer takes only that.
                const std::size_t missing = framer.Missing();
                taken = framer.Feed(stream + at, arrival);
                Check(taken == std::min(missing, arrival));
            }
            Check(taken > 0);
            at += taken;
            arrival -= taken;
            if (framer.Complete()) {
                Cut cut;
                cut.Refused = framer.Refused();
                cut.Whole = true;
                cut.Taken = framer.Filled();
                cut.Bytes.assign(framer.Bytes(), framer.Bytes() + framer.Kept());
                got.push_back(std::move(cut));
                framer.Reset();
                Check(framer.Filled() == 0 && framer.Missing() == GprsHeaderSize);
            }
        }
    }
    if (framer.Filled() > 0) {
        Cut cut;
        cut.Refused = framer.Refused();
        cut.Taken = framer.Filled();
        cut.Bytes.assign(framer.Bytes(), framer.Bytes() + framer.Kept());
        got.push_back(std::move(cut));
    }

    Check(got.size() == expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        Check(got[i].Refused == expected[i].Refused && got[i].Whole == expected[i].Whole);
        Check(got[i].Taken == expected[i].Taken && got[i].Bytes == expected[i].Bytes);
        if (got[i].Whole && !got[i].Refused)
            CheckPackage(got[i].Bytes);
    }
    return 0;
}
