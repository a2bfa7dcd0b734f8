#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

// A signed decimal integer as the gateways' result codes are read: leading
// blanks, an optional sign, then only digits to the end. False for anything
// else (an empty text, a blank after the digits, a second sign).
inline bool ParseResultCode(std::string_view text, std::int32_t* code)
{
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ')
        ++start;
    bool negative = false;
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    if (start == text.size() || text[start] < '0' || text[start] > '9')
        return false;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + start, end, value);
    if (error != std::errc() || stop != end || value > INT32_MAX)
        return false;
    *code = static_cast<std::int32_t>(negative ? -value : value);
    return true;
}
