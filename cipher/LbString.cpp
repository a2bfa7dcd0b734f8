/*
 * Turns bytes into Base64 text and back, and builds the enciphered text form on top of that. The
 * two stream functions work in fixed chunks, while text held whole is decoded into a string; both
 * decoding paths meet in DecodeGroups, so they accept and refuse the same characters. Enciphering
 * runs cipher first and Base64 second through memory streams; deciphering undoes them in reverse
 * order inside a single string.
 */
#include "cipher/LbString.h"

#include "cipher/LbProc.h"
#include "platform/Exception.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kFirstChar = '+';
constexpr std::uint8_t kLastChar = 'z';
constexpr std::uint8_t kNotInAlphabet = 127;
constexpr std::size_t kEncodeChunk = 45; // bytes; a multiple of 3, so chunks join seamlessly
// A multiple of 4, so no group is split between chunks: 88 characters are 22 groups and give at
// most 66 bytes.
constexpr std::size_t kDecodeChunk = 88; // characters

// Character value for every byte: the alphabet's values, kNotInAlphabet for
// the other codes from "+" to "z", kOutsideRange (high bit set) for the rest.
constexpr std::uint8_t kOutsideRange = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = c >= kFirstChar && c <= kLastChar ? kNotInAlphabet : kOutsideRange;
    // Has to follow the range fill, which also covers the alphabet's own codes and would overwrite
    // these values with 127.
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<std::uint8_t>(kAlphabet[i])] = i;
    return table;
}

constexpr auto kDecodeTable = MakeDecodeTable();

[[noreturn]] void InvalidCharacter()
{
    throw Exception("Invalid Base64 Character");
}

// Decodes whole groups (count a multiple of 4) into out; returns the bytes
// written (at most count / 4 * 3).
std::size_t DecodeGroups(const std::uint8_t* in, std::size_t count, std::uint8_t* out)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; i += 4) {
        const std::uint32_t v0 = kDecodeTable[in[i]], v1 = kDecodeTable[in[i + 1]];
        const std::uint32_t v2 = kDecodeTable[in[i + 2]], v3 = kDecodeTable[in[i + 3]];
        // 127 leaves the high bit clear and 0xFF sets it, so one OR tests all four characters
        // before the group writes a byte.
        if ((v0 | v1 | v2 | v3) & 0x80)
            InvalidCharacter();
        out[n++] = static_cast<std::uint8_t>(v0 << 2 | v1 >> 4);
        // Padding is recognised by the raw character, as its table value is an ordinary 127.
        // "TQ==" has the values 19 and 16, giving 19 * 4 + 1 = 77, and stops at that one byte.
        if (in[i + 2] != '=') {
            out[n++] = static_cast<std::uint8_t>(v1 << 4 | v2 >> 2);
            if (in[i + 3] != '=')
                out[n++] = static_cast<std::uint8_t>(v2 << 6 | v3);
        }
    }
    return n;
}

} // namespace

void LbEncodeBase64A(TStream& inStream, TStream& outStream)
{
    std::uint8_t in[kEncodeChunk];
    char out[kEncodeChunk / 3 * 4];
    for (;;) {
        const std::size_t got = inStream.Read(in, sizeof in);
        if (got == 0)
            break;
        std::size_t n = 0;
        for (std::size_t i = 0; i < got; i += 3) {
            const std::size_t left = got - i;
            // Bytes lacking in the last group count as zero. A lone byte 0x4D makes 0x4D0000,
            // whose top two sextets are 19 and 16, so "TQ==" is written.
            const std::uint32_t group = std::uint32_t{in[i]} << 16 | (left > 1 ? std::uint32_t{in[i + 1]} << 8 : 0)
                | (left > 2 ? in[i + 2] : 0);
            out[n++] = kAlphabet[group >> 18];
            out[n++] = kAlphabet[(group >> 12) & 0x3F];
            out[n++] = left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
            out[n++] = left > 2 ? kAlphabet[group & 0x3F] : '=';
        }
        outStream.Write(out, n);
        if (got < kEncodeChunk)
            break;
    }
}

void LbDecodeBase64A(TStream& inStream, TStream& outStream)
{
    std::uint8_t in[kDecodeChunk];
    std::uint8_t out[kDecodeChunk / 4 * 3];
    for (;;) {
        const std::size_t got = inStream.Read(in, sizeof in);
        if (got == 0)
            break;
        // Chunks hold whole groups, so only the last one can end in a part group.
        if (got % 4 != 0)
            InvalidCharacter();
        const std::size_t n = DecodeGroups(in, got, out);
        outStream.Write(out, n);
        if (got < kDecodeChunk)
            break;
    }
}

void LbDecodeBase64Into(std::string_view text, std::string& out)
{
    if (text.size() % 4 != 0)
        InvalidCharacter();
    // Sized for unpadded text first, since DecodeGroups writes without a bounds check, then cut to
    // the bytes really written.
    out.resize(text.size() / 4 * 3);
    const std::size_t n = DecodeGroups(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                       reinterpret_cast<std::uint8_t*>(out.data()));
    out.resize(n);
}

std::string RDLEncryptStringExA(const std::string& inString, const void* key, int keySize, bool encrypt)
{
    if (!encrypt) {
        std::string text;
        LbDecodeBase64Into(inString, text);
        // The resize cuts off the zeros and count byte of the final block.
        text.resize(RDLDecryptBuffer(reinterpret_cast<std::uint8_t*>(text.data()), text.size(), key, keySize));
        return text;
    }
    TMemoryStream input(inString);
    TMemoryStream middle;
    TMemoryStream output;
    RDLEncryptStream(input, middle, key, keySize, true);
    // The encoder reads from the current position, which the writes left at the end. A text of 20
    // bytes gives 32 here and 44 characters after encoding.
    middle.SetPosition(0);
    LbEncodeBase64A(middle, output);
    return output.Bytes();
}
