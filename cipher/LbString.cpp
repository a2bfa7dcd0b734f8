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
constexpr std::size_t kDecodeChunk = 88; // characters

// Character value for every code from "+" to "z".
constexpr std::array<std::uint8_t, kLastChar - kFirstChar + 1> MakeDecodeTable()
{
    std::array<std::uint8_t, kLastChar - kFirstChar + 1> table{};
    for (auto& value : table)
        value = kNotInAlphabet;
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<std::uint8_t>(kAlphabet[i]) - kFirstChar] = i;
    return table;
}

constexpr auto kDecodeTable = MakeDecodeTable();

[[noreturn]] void InvalidCharacter()
{
    throw Exception("Invalid Base64 Character");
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
        std::size_t n = 0;
        for (std::size_t i = 0; i < got; i += 4) {
            std::uint32_t v[4];
            for (int j = 0; j < 4; ++j) {
                const std::uint8_t c = in[i + j];
                if (c < kFirstChar || c > kLastChar)
                    InvalidCharacter();
                v[j] = kDecodeTable[c - kFirstChar];
            }
            out[n++] = static_cast<std::uint8_t>(v[0] << 2 | v[1] >> 4);
            if (in[i + 2] != '=') {
                out[n++] = static_cast<std::uint8_t>(v[1] << 4 | v[2] >> 2);
                if (in[i + 3] != '=')
                    out[n++] = static_cast<std::uint8_t>(v[2] << 6 | v[3]);
            }
        }
        outStream.Write(out, n);
        if (got < kDecodeChunk)
            break;
    }
}

std::string RDLEncryptStringExA(const std::string& inString, const void* key, int keySize, bool encrypt)
{
    TMemoryStream input(inString);
    TMemoryStream middle;
    TMemoryStream output;
    if (encrypt) {
        RDLEncryptStream(input, middle, key, keySize, true);
        middle.SetPosition(0);
        LbEncodeBase64A(middle, output);
    } else {
        LbDecodeBase64A(input, middle);
        middle.SetPosition(0);
        RDLEncryptStream(middle, output, key, keySize, false);
    }
    return output.Bytes();
}
