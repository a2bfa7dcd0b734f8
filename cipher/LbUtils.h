#pragma once

#include <cstdint>

// Byte and word helpers shared by the cipher units. Every cipher of the
// library reads and writes its words little-endian, whatever the machine's
// own order: word i of a buffer is its bytes 4i to 4i+3, least significant first.

inline std::uint32_t LoadWordLE(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
        | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline void StoreWordLE(std::uint8_t* bytes, std::uint32_t word)
{
    bytes[0] = static_cast<std::uint8_t>(word);
    bytes[1] = static_cast<std::uint8_t>(word >> 8);
    bytes[2] = static_cast<std::uint8_t>(word >> 16);
    bytes[3] = static_cast<std::uint8_t>(word >> 24);
}

constexpr std::uint32_t RotateLeft(std::uint32_t word, int bits)
{
    return bits == 0 ? word : (word << bits) | (word >> (32 - bits));
}
