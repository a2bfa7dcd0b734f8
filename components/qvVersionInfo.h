#pragma once

#include <cstdint>
#include <string>

// A four-part version number (major, minor, release, build; 16 bits each),
// read from and written as its parts in decimal joined by "." (2.10.0.7).
// Its 64-bit form holds the parts from major (high) to build (low).
class TqvVersionInfo {
public:
    TqvVersionInfo() = default;

    std::uint16_t Major() const { return m_part[0]; }
    std::uint16_t Minor() const { return m_part[1]; }
    std::uint16_t Release() const { return m_part[2]; }
    std::uint16_t Build() const { return m_part[3]; }
    // index 0 Major, 1 Minor, 2 Release, 3 Build.
    void SetShortValue(int index, std::uint16_t value);
    void SetMajor(std::uint16_t value) { SetShortValue(0, value); }
    void SetMinor(std::uint16_t value) { SetShortValue(1, value); }
    void SetRelease(std::uint16_t value) { SetShortValue(2, value); }
    void SetBuild(std::uint16_t value) { SetShortValue(3, value); }

    std::uint64_t GetValue() const;
    void SetValue(std::uint64_t value);
    std::uint32_t GetValueHi() const { return static_cast<std::uint32_t>(GetValue() >> 32); }
    std::uint32_t GetValueLo() const { return static_cast<std::uint32_t>(GetValue()); }

    std::string GetStrValue() const;
    void SetStrValue(const std::string& text) { FillVersionInfo(text); }
    // Sets the four parts in order, each from the next segment of the text
    // (LeSegmento with "."), keeping its low 16 bits.
    void FillVersionInfo(const std::string& text);

    // Takes characters from the front of text until it has taken the
    // separator, the text is empty or 20 characters are taken; the
    // characters less the separator as a decimal integer (32 bits, a sign
    // allowed), or 0 when they are none.
    static std::int32_t LeSegmento(std::string& text, char separator);

private:
    std::uint16_t m_part[4] = {0, 0, 0, 0};
};
