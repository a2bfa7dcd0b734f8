/*
 * Converts between Windows-1252 bytes and UTF-8 by way of code points, and maps case directly on
 * the bytes. ToUtf8 sends each byte through ToCodePoint and AppendUtf8; FromUtf8 decodes a
 * sequence and looks its code point up with FromCodePoint. Comparison folds both sides with
 * UpperChar, so it agrees with AnsiUpperCase.
 */
#include "platform/Win1252.h"

#include <array>

namespace win1252 {
namespace {

// Bytes 0x80 to 0x9F; the others equal their code point.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough here, since the largest value in kHigh is 0x2122. For example 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t ToCodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

int FromCodePoint(char32_t cp)
{
    // Code points 0x80 to 0x9F must go through the table, because only the five undefined bytes
    // stand for themselves: 0x81 gives 0x81, but 0x80 gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

std::string ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    // The cast matters where char is signed: without it a byte such as 0xE9 would be widened as a
    // negative number.
    for (char c : text)
        AppendUtf8(out, ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string FromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte tells how many continuation bytes follow and holds the top bits of the
        // code point.
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text; this is settled before the loop
        // reads any of them.
        bool valid = i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += '?';
            // Only the lead byte is skipped, and decoding resumes at the next one. A text cut off
            // after E2 82 therefore gives two question marks.
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        // A well-formed character without a byte in the code page gives a single '?', however long
        // its sequence was.
        const int byte = FromCodePoint(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

unsigned char UpperChar(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: break;
    }
    // Here the two cases lie 0x20 apart. 0xF7 is the division sign and has no capital; 0xFF was
    // handled above, as subtracting would turn it into 0xDF.
    if (c >= 0xE0 && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

unsigned char LowerChar(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: break;
    }
    // Leaves out 0xD7, the multiplication sign, and 0xDF, the sharp s, which has no capital in
    // this code page.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

} // namespace win1252

std::string AnsiUpperCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(win1252::UpperChar(static_cast<unsigned char>(c)));
    return out;
}

std::string AnsiLowerCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(win1252::LowerChar(static_cast<unsigned char>(c)));
    return out;
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Order follows the upper-cased byte values, not a dictionary: 'z' counts as 0x5A and
        // sorts before an accented E at 0xC9.
        const int x = win1252::UpperChar(static_cast<unsigned char>(a[i]));
        const int y = win1252::UpperChar(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When one text begins the other, the shorter comes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : 1;
}

bool AnsiSameText(std::string_view a, std::string_view b)
{
    // Case mapping never changes the length, so texts of different sizes can be told apart without
    // a walk.
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}
