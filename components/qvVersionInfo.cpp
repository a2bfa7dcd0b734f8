/*
 * Converts a version number between four 16-bit parts, one 64-bit number and dotted text; both
 * whole-number setters store through SetShortValue, which ignores an index outside 0 to 3.
 */
#include "components/qvVersionInfo.h"

#include "platform/Numbers.h"

void TqvVersionInfo::SetShortValue(int index, std::uint16_t value)
{
    if (index < 0 || index > 3 || m_part[index] == value)
        return;
    m_part[index] = value;
}

std::uint64_t TqvVersionInfo::GetValue() const
{
    return (static_cast<std::uint64_t>(m_part[0]) << 48) | (static_cast<std::uint64_t>(m_part[1]) << 32) |
           (static_cast<std::uint64_t>(m_part[2]) << 16) | m_part[3];
}

void TqvVersionInfo::SetValue(std::uint64_t value)
{
    for (int i = 0; i < 4; ++i)
        SetShortValue(i, static_cast<std::uint16_t>(value >> (48 - 16 * i)));
}

std::string TqvVersionInfo::GetStrValue() const
{
    return std::to_string(m_part[0]) + "." + std::to_string(m_part[1]) + "." + std::to_string(m_part[2]) + "." +
           std::to_string(m_part[3]);
}

void TqvVersionInfo::FillVersionInfo(const std::string& text)
{
    std::string rest = text;
    // Each call shortens rest, so missing parts become 0: "2.10" sets 2, 10, 0, 0.
    for (int i = 0; i < 4; ++i)
        SetShortValue(i, static_cast<std::uint16_t>(static_cast<std::uint32_t>(LeSegmento(rest, '.'))));
}

std::int32_t TqvVersionInfo::LeSegmento(std::string& text, char separator)
{
    return TakeVersionSegment(text, separator);
}
