/*
 * Checks the conversions between Windows-1252 bytes, UTF-8 and QString, and the case functions
 * that work on those bytes. Bytes must survive the way out and back, while characters with no byte
 * of their own become question marks.
 */
#include "platform/QtText.h"
#include "platform/Win1252.h"

#include <gtest/gtest.h>

TEST(Win1252, EveryByteRoundTripsThroughUtf8AndQString)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(win1252::FromUtf8(win1252::ToUtf8(all)), all);
    EXPECT_EQ(FromQString(ToQString(all)), all);
}

TEST(Win1252, MapsTheHighRangeToItsUnicodeCharacters)
{
    struct Case {
        unsigned char byte;
        // Byte 0x81 has no character in the code page; it maps to the code point of the same
        // number, so that it too can round-trip.
        char32_t codePoint;
    } cases[] = {{0x80, 0x20AC}, {0x8A, 0x0160}, {0x93, 0x201C}, {0x9F, 0x0178},
                 {0xE3, 0x00E3}, {0x81, 0x0081}, {0x41, 0x41}};
    for (const auto& c : cases) {
        EXPECT_EQ(win1252::ToCodePoint(c.byte), c.codePoint) << int(c.byte);
        EXPECT_EQ(win1252::FromCodePoint(c.codePoint), c.byte) << int(c.byte);
    }
    EXPECT_EQ(win1252::FromCodePoint(0x3B1), -1); // Greek alpha is not in the code page
    EXPECT_EQ(win1252::ToUtf8("N\xE3o \x80"), "N\xC3\xA3o \xE2\x82\xAC");
}

TEST(Win1252, UnmappableAndBrokenUtf8BecomeQuestionMarks)
{
    EXPECT_EQ(win1252::FromUtf8("\xCE\xB1 ok"), "? ok");  // alpha
    EXPECT_EQ(win1252::FromUtf8("\xC3"), "?");           // cut sequence
    // The literal is split because the b would otherwise be read as another hex digit.
    EXPECT_EQ(win1252::FromUtf8("a\xFF" "b"), "a?b");
    EXPECT_EQ(FromQString(QStringLiteral("\u4e2d")), "?");
}

TEST(Win1252, CaseMapCoversAccentedLetters)
{
    // The last byte, 0xFF, has its capital at 0x9F, not 0x20 lower as the accented letters before
    // it do.
    EXPECT_EQ(AnsiUpperCase("conex\xE3o \xE7\xE9 \x9A\x9C\x9E\xFF"), "CONEX\xC3O \xC7\xC9 \x8A\x8C\x8E\x9F");
    EXPECT_EQ(AnsiLowerCase("CONEX\xC3O \xD7\xDF"), "conex\xE3o \xD7\xDF"); // multiplication sign and sharp s stay
    EXPECT_EQ(AnsiUpperCase("\xF7\xDF\xB5"), "\xF7\xDF\xB5");
    EXPECT_TRUE(AnsiSameText("Servidor\xE7", "SERVIDOR\xC7"));
    EXPECT_FALSE(AnsiSameText("abc", "abcd"));
    // Compared as bytes, "abc" would come after "ABD"; with case ignored, c before D decides.
    EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
}
