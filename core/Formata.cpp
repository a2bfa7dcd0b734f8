/*
 * Pads texts and fills printf-style formats whose arguments arrive already as strings, so a
 * conversion letter only takes the next one and never decides a type or width.
 */
#include "core/Formata.h"

#include "platform/Exception.h"

std::string PadText(const std::string& text, int width, bool padLeft, char pad)
{
    if (width <= 0 || text.size() >= static_cast<std::size_t>(width))
        return text;
    const std::string fill(static_cast<std::size_t>(width) - text.size(), pad);
    return padLeft ? fill + text : text + fill;
}

std::string FormatText(const std::string& format, std::initializer_list<std::string> arguments)
{
    std::string result;
    result.reserve(format.size());
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            result += format[i];
            continue;
        }
        // A "%" that ends the format reads as '\0' here, which no branch accepts, so it raises.
        const char conversion = i + 1 < format.size() ? format[i + 1] : '\0';
        if (conversion == '%') {
            result += '%';
        } else if (conversion == 's' || conversion == 'd' || conversion == 'i') {
            // Only missing arguments raise; surplus ones are ignored: "%s" with two arguments uses
            // the first.
            if (next == arguments.end())
                throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
            result += *next++;
        } else {
            throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
        }
        ++i;
    }
    return result;
}
