/*
 * Converts text between Windows-1252 bytes and Qt's UTF-16 strings, one byte to one QChar, singly
 * or as lists that keep their order and length; PlainToolTip wraps a Qt text as escaped markup.
 */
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
    // Each UTF-16 unit is looked up by itself, so a character beyond U+FFFF, which takes two
    // units, cannot come back as one byte. A unit without a byte becomes '?', so the way back may
    // lose text.
    for (QChar ch : text) {
        const int byte = win1252::FromCodePoint(ch.unicode());
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

QStringList ToQStringList(const std::vector<std::string>& ansi)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(ansi.size()));
    for (const std::string& text : ansi)
        out << ToQString(text);
    return out;
}

std::vector<std::string> FromQStringList(const QStringList& texts)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        out.push_back(FromQString(text));
    return out;
}

QString PlainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
