/*
 * Checks a four-part version number in its forms: dotted text, one 64-bit value, two 32-bit halves
 * and single 16-bit parts. The tests feed in whole and broken texts, convert between the forms,
 * and call the segment reader by itself on a string that it shortens.
 */
#include "components/qvVersionInfo.h"

#include <gtest/gtest.h>

#include <string>

TEST(VersionInfo, TextGivesTheFourParts)
{
    // Parts are kept modulo 65536, so 70000 gives 70000 - 65536 = 4464 and -1 gives 65535;
    // missing, empty and non-numeric parts give 0.
    struct Case {
        const char* text;
        std::uint16_t major, minor, release, build;
    } cases[] = {
        {"1.2.3.4", 1, 2, 3, 4},  {"2.5", 2, 5, 0, 0},   {"a.2.x.9", 0, 2, 0, 9}, {"70000.1", 4464, 1, 0, 0},
        {"", 0, 0, 0, 0},         {"-1.+7", 65535, 7, 0, 0}, {"1..3", 1, 0, 3, 0},
        // A 20-digit part is cut after its 20th character; the dot that follows makes the next part 0.
        {"12345678901234567890.5.6", 0, 0, 5, 6},
        {"123456789012345678901.7", 0, 1, 7, 0},
    };
    for (const Case& c : cases) {
        TqvVersionInfo version;
        version.SetStrValue(c.text);
        EXPECT_EQ(version.Major(), c.major) << c.text;
        EXPECT_EQ(version.Minor(), c.minor) << c.text;
        EXPECT_EQ(version.Release(), c.release) << c.text;
        EXPECT_EQ(version.Build(), c.build) << c.text;
    }
}

TEST(VersionInfo, TextAndNumberForms)
{
    TqvVersionInfo version;
    EXPECT_EQ(version.GetStrValue(), "0.0.0.0");
    version.SetStrValue("1.2.3.4");
    EXPECT_EQ(version.GetStrValue(), "1.2.3.4");
    EXPECT_EQ(version.GetValue(), (1ull << 48) + (2ull << 32) + (3ull << 16) + 4);
    EXPECT_EQ(version.GetValueHi(), (1u << 16) | 2u);
    EXPECT_EQ(version.GetValueLo(), (3u << 16) | 4u);
    TqvVersionInfo copy;
    copy.SetValue(version.GetValue());
    EXPECT_EQ(copy.GetStrValue(), "1.2.3.4");
    copy.SetValue(copy.GetValue());
    EXPECT_EQ(copy.GetValue(), version.GetValue());
    // Parts are numbered from 0: 3 is the build, and 4 is out of range and changes nothing.
    copy.SetShortValue(3, 7);
    copy.SetShortValue(4, 9);
    EXPECT_EQ(copy.GetStrValue(), "1.2.3.7");
}

TEST(VersionInfo, SegmentReaderConsumesTheText)
{
    std::string text = "10.20";
    EXPECT_EQ(TqvVersionInfo::LeSegmento(text, '.'), 10);
    EXPECT_EQ(text, "20");
    EXPECT_EQ(TqvVersionInfo::LeSegmento(text, '.'), 20);
    EXPECT_EQ(text, "");
    EXPECT_EQ(TqvVersionInfo::LeSegmento(text, '.'), 0);
    // Twenty of the 25 digits are consumed and yield 0; the other five stay in the text.
    text = std::string(25, '1');
    EXPECT_EQ(TqvVersionInfo::LeSegmento(text, '.'), 0);
    EXPECT_EQ(text, "11111");
}
