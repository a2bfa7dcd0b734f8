#include "cipher/LbProc.h"

#include "cipher/LbCipher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const char* const kInvalidFileFormat = "Invalid file format";

void ReadOrFail(TStream& stream, std::uint8_t* block, std::size_t count)
{
    if (!stream.ReadExact(block, count))
        throw ECipherException(kInvalidFileFormat);
}

// Blocks read, ciphered and written at a time.
constexpr std::int64_t kChunkBlocks = 256;

// A well-formed final block counts 0 to 15 data bytes. A higher count comes
// only from a wrong key or damaged data; such a block is refused rather than
// written, so that nothing but the block's own bytes could ever reach the
// output and the caller hears that the text did not decipher.
std::uint8_t FinalCount(const std::uint8_t* block)
{
    const std::uint8_t count = block[kRdlBlockSize - 1];
    if (count >= kRdlBlockSize)
        throw ECipherException(kInvalidFileFormat);
    return count;
}

} // namespace

void RDLEncryptStream(TStream& inStream, TStream& outStream, const void* key, int keySize, bool encrypt)
{
    TRDLContext context;
    InitEncryptRDL(key, keySize, context, encrypt);
    const std::int64_t size = inStream.Size();
    const std::int64_t wholeBlocks = size / kRdlBlockSize;
    // Deciphering keeps the last whole block back for its count.
    std::int64_t left = encrypt ? wholeBlocks : std::max<std::int64_t>(wholeBlocks - 1, 0);
    std::uint8_t chunk[kChunkBlocks * kRdlBlockSize];
    while (left > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, kChunkBlocks));
        const std::size_t got = inStream.Read(chunk, wanted * kRdlBlockSize);
        const std::size_t blocks = got / kRdlBlockSize;
        EncryptRDLBlocks(context, chunk, blocks);
        outStream.Write(chunk, blocks * kRdlBlockSize);
        if (blocks != wanted)
            throw ECipherException(kInvalidFileFormat);
        left -= static_cast<std::int64_t>(blocks);
    }

    std::uint8_t block[kRdlBlockSize];
    if (encrypt) {
        const auto remaining = static_cast<std::uint8_t>(size % kRdlBlockSize);
        std::memset(block, 0, sizeof block);
        ReadOrFail(inStream, block, remaining);
        block[kRdlBlockSize - 1] = remaining;
        EncryptRDL(context, block);
        outStream.Write(block, kRdlBlockSize);
        return;
    }
    // Bytes after the last whole block are never read.
    ReadOrFail(inStream, block, kRdlBlockSize);
    EncryptRDL(context, block);
    outStream.Write(block, FinalCount(block));
}

std::size_t RDLDecryptBuffer(std::uint8_t* data, std::size_t size, const void* key, int keySize)
{
    const std::size_t wholeBlocks = size / kRdlBlockSize;
    if (wholeBlocks == 0)
        throw ECipherException(kInvalidFileFormat);
    TRDLContext context;
    InitEncryptRDL(key, keySize, context, false);
    EncryptRDLBlocks(context, data, wholeBlocks);
    const std::size_t last = (wholeBlocks - 1) * kRdlBlockSize;
    return last + FinalCount(data + last);
}
