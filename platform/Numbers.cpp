/*
 * Converts between texts and numbers. The integer readers share ParseInt, and the raising and
 * defaulting forms build on TryStrToInt, so they accept the same texts. Reading demands that the
 * whole trimmed text be consumed, and reports failure as an empty optional unless the caller chose
 * otherwise. FloatToStr and FormatFixed both start from snprintf with 15 significant digits and
 * then rework the text; FormatFixed leaves infinities and NaN to FloatToStr.
 */
#include "platform/Numbers.h"

#include "platform/Exception.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

template <typename Int>
std::optional<Int> ParseInt(std::string_view text)
{
    text = Trim(text);
    // std::from_chars takes a leading minus but no plus, so one plus is dropped here; a second one
    // fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    Int value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // A number followed by anything else, such as "12a", fails, and so does a value outside the
    // range of Int.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    return ParseInt<std::int32_t>(text);
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text)
{
    return ParseInt<std::int64_t>(text);
}

std::int32_t StrToInt(std::string_view text)
{
    if (auto value = TryStrToInt(text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback)
{
    return TryStrToInt(text).value_or(fallback);
}

std::optional<double> TryStrToFloat(std::string_view text, bool allowComma)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::string digits(text);
    bool sawDigit = false;
    // std::from_chars would accept "inf" and "nan", so other letters than the exponent's are
    // refused first. With allowComma "1,5" reads as 1.5, while "1,234.5" becomes "1.234.5" and
    // fails at its second point.
    for (char& c : digits) {
        if (c == ',' && allowComma)
            c = '.';
        if (c >= '0' && c <= '9')
            sawDigit = true;
        else if (c != '.' && c != '-' && c != 'e' && c != 'E')
            return std::nullopt;
    }
    if (!sawDigit)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                           std::chars_format::general);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

std::string FloatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer);
    // Negative zero prints as "-0" and loses its sign here.
    if (text == "-0")
        return "0";
    const auto e = text.find('E');
    if (e == std::string::npos)
        return text;
    // "1E+15" -> "1E15", "1E-05" -> "1E-5"
    std::string mantissa = text.substr(0, e + 1);
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-')
            sign = "-";
        exponent.erase(0, 1);
    }
    // At least one exponent digit stays.
    while (exponent.size() > 1 && exponent[0] == '0')
        exponent.erase(0, 1);
    return mantissa + sign + exponent;
}

// Rounds in decimal digits, not in binary: 1.005 is stored slightly below its name, but prints as
// 1.00500000000000e+00, so with two decimals the digits "100" are kept, the next is 5, and the
// result is "1.01".
std::string FormatFixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        return FloatToStr(value);
    // 15 significant digits as d.dddddddddddddde±X
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const bool negative = buffer[0] == '-';
    const char* p = buffer + (negative ? 1 : 0);
    std::string digits;
    digits += p[0];
    digits.append(p + 2, 14);
    // After the sign come one digit, the point, 14 digits and the 'e', so the exponent starts at
    // offset 17.
    const int exponent = std::atoi(p + 17);
    // value = 0.digits * 10^(exponent + 1); the integer part has exponent + 1 digits.
    int pointPos = exponent + 1;
    // For 0.001234 the exponent is -3 and pointPos -2: two zeros go in front, and the digits then
    // start right after the point.
    if (pointPos < 0) {
        digits.insert(0, static_cast<std::size_t>(-pointPos), '0');
        pointPos = 0;
    }
    // Makes sure that the digit at keep exists, also for large values: 1e20 with two decimals
    // needs 24 digits and has 15.
    if (static_cast<int>(digits.size()) < pointPos + decimals + 1)
        digits.append(static_cast<std::size_t>(pointPos + decimals + 1) - digits.size(), '0');
    // Keep pointPos + decimals digits, round half away from zero on the next.
    const auto keep = static_cast<std::size_t>(pointPos + decimals);
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int i = static_cast<int>(keep) - 1;
        // Carries through nines: 9.996 with two decimals keeps "999", which becomes "000", then
        // "1000" with the point moved one place on, giving "10.00".
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            digits.insert(0, 1, '1');
            ++pointPos;
        }
    }
    std::string integerPart = digits.substr(0, static_cast<std::size_t>(pointPos));
    std::string fraction = digits.substr(static_cast<std::size_t>(pointPos));
    while (integerPart.size() > 1 && integerPart[0] == '0')
        integerPart.erase(0, 1);
    if (integerPart.empty())
        integerPart = "0";
    // Judged after rounding, so -0.004 with two decimals gives "0.00".
    const bool zero = integerPart == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += integerPart;
    if (decimals > 0)
        out += "." + fraction;
    return out;
}

std::int32_t TakeVersionSegment(std::string& text, char separator)
{
    std::string taken;
    std::size_t count = 0;
    while (!text.empty() && count < 20) {
        const char c = text.front();
        text.erase(0, 1);
        ++count;
        if (c == separator)
            break;
        taken += c;
    }
    return TryStrToInt(taken).value_or(0);
}
