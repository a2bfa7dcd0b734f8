#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number texts of the system: "." is the decimal mark; blanks around a number
// are ignored; hexadecimal, "inf" and "nan" are not numbers.

std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
// Takes the next segment of a dotted version text ("10.2.0.7") off its front:
// the characters up to and without the separator, at most 20 taken, as a
// decimal integer, or 0 when they are not one.
std::int32_t TakeVersionSegment(std::string& text, char separator = '.');
// Raises EConvertError "'text' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// With allowComma a ',' is read as the decimal mark too (readings of the server link).
std::optional<double> TryStrToFloat(std::string_view text, bool allowComma = false);

std::string IntToStr(std::int64_t value);
// The general float text: up to 15 significant digits, no trailing zeros,
// exponent form ("1E15", "1E-5") only where the digits would not fit.
std::string FloatToStr(double value);
// A value with a fixed number of decimals: first rounded to 15 significant
// digits, then half away from zero to the decimals; zero never shows a minus sign.
std::string FormatFixed(double value, int decimals);
