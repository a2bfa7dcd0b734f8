#include "cipher/LbProc.h"

#include "cipher/LbCipher.h"

#include <cstdint>
#include <cstring>

namespace {

const char* const kInvalidFileFormat = "Invalid file format";

void ReadOrFail(TStream& stream, std::uint8_t* block, std::size_t count)
{
    if (!stream.ReadExact(block, count))
        throw ECipherException(kInvalidFileFormat);
}

} // namespace

void RDLEncryptStream(TStream& inStream, TStream& outStream, const void* key, int keySize, bool encrypt)
{
    TRDLContext context;
    InitEncryptRDL(key, keySize, context, encrypt);
    const std::int64_t size = inStream.Size();
    const std::int64_t wholeBlocks = size / kRdlBlockSize;
    std::uint8_t block[kRdlBlockSize];

    if (encrypt) {
        for (std::int64_t i = 0; i < wholeBlocks; ++i) {
            ReadOrFail(inStream, block, kRdlBlockSize);
            EncryptRDL(context, block);
            outStream.Write(block, kRdlBlockSize);
        }
        const auto remaining = static_cast<std::uint8_t>(size % kRdlBlockSize);
        std::memset(block, 0, sizeof block);
        ReadOrFail(inStream, block, remaining);
        block[kRdlBlockSize - 1] = remaining;
        EncryptRDL(context, block);
        outStream.Write(block, kRdlBlockSize);
        return;
    }

    // Bytes after the last whole block are never read.
    for (std::int64_t i = 0; i + 1 < wholeBlocks; ++i) {
        ReadOrFail(inStream, block, kRdlBlockSize);
        EncryptRDL(context, block);
        outStream.Write(block, kRdlBlockSize);
    }
    ReadOrFail(inStream, block, kRdlBlockSize);
    EncryptRDL(context, block);
    // A well-formed final block counts 0 to 15 data bytes. A higher count comes
    // only from a wrong key or damaged data; such a block is refused rather than
    // written, so that nothing but the block's own bytes could ever reach the
    // output and the caller hears that the text did not decipher.
    const std::uint8_t count = block[kRdlBlockSize - 1];
    if (count >= kRdlBlockSize)
        throw ECipherException(kInvalidFileFormat);
    outStream.Write(block, count);
}
