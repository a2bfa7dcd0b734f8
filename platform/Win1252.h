#pragma once

#include <string>
#include <string_view>

// The system's texts are 8-bit Windows-1252 bytes. These routines convert them
// at the edges (Unicode for display and editing) and give the code page's case map.
namespace win1252 {

// The Unicode code point of one byte. The five bytes the code page leaves
// undefined map to the C1 control of the same value, so every byte round-trips.
char32_t ToCodePoint(unsigned char byte);
// The byte of a code point, or -1 when the code page has none.
int FromCodePoint(char32_t codePoint);

std::string ToUtf8(std::string_view text);
// Characters outside the code page become '?'; invalid UTF-8 sequences too.
std::string FromUtf8(std::string_view utf8);

unsigned char UpperChar(unsigned char byte);
unsigned char LowerChar(unsigned char byte);

} // namespace win1252

// Upper- and lower-casing with the code page's case map (accented letters included).
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);
// Case-insensitive comparison over the code page's case map.
bool AnsiSameText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
