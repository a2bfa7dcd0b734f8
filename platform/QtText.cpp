#include "platform/QtText.h"

#include "platform/Win1252.h"

QString ToQString(std::string_view ansi)
{
    QString out;
    out.reserve(static_cast<qsizetype>(ansi.size()));
    for (char c : ansi)
        out += QChar(static_cast<char16_t>(win1252::ToCodePoint(static_cast<unsigned char>(c))));
    return out;
}

std::string FromQString(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const int byte = win1252::FromCodePoint(ch.unicode());
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}
