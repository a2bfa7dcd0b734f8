/*
 * Runs tables of inputs through the formatting and parsing functions and compares the exact text
 * or value that comes back. Formatting turns a double into text, with fixed decimals or in a
 * general form. Parsing goes the other way: the Try functions answer nullopt for text they refuse,
 * while StrToInt throws EConvertError.
 */
#include "platform/Exception.h"
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Numbers, FormatFixedRoundsHalfAwayFromZeroAfterFifteenDigits)
{
    // As a double 1.45 lies just below 1.45, so rounding it directly to one decimal would give
    // 1.4. Rounded to fifteen digits first it is 1.45 again, and the half then goes up to 1.5. A
    // result of zero loses its minus sign, as -0.04 shows.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {72.5, 0, "73"},     {1.45, 1, "1.5"},   {-1.45, 1, "-1.5"},  {2.675, 2, "2.68"},
        {0.0, 2, "0.00"},    {-0.0, 1, "0.0"},   {-0.04, 1, "0.0"},   {-0.05, 1, "-0.1"},
        {9.99, 1, "10.0"},   {999.5, 0, "1000"}, {0.125, 2, "0.13"},  {-12.3456, 3, "-12.346"},
        {1e-20, 3, "0.000"}, {123456.0, 0, "123456"}, {5.0, -1, "5"}, {0.29, 2, "0.29"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
}

TEST(Numbers, FloatToStrGivesTheGeneralForm)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {{2.5, "2.5"},        {-0.0, "0"},     {100.0, "100"},   {0.1, "0.1"},
                 {1e15, "1E15"},      {1e-5, "1E-5"},  {0.0001, "0.0001"}, {123456789012345.0, "123456789012345"},
                 {1.0 / 3, "0.333333333333333"}, {-2.25e-7, "-2.25E-7"}};
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text);
}

TEST(Numbers, ParsingAcceptsDecimalTextOnly)
{
    EXPECT_EQ(TryStrToInt("42"), 42);
    EXPECT_EQ(TryStrToInt(" -7 "), -7);
    EXPECT_EQ(TryStrToInt("+3"), 3);
    // One above the largest 32-bit int: refused, not wrapped to a negative number.
    EXPECT_EQ(TryStrToInt("2147483648"), std::nullopt);
    EXPECT_EQ(TryStrToInt64("2147483648"), 2147483648LL);
    for (const char* bad : {"", " ", "0x10", "$10", "1.5", "12a", "++1", "-"})
        EXPECT_EQ(TryStrToInt(bad), std::nullopt) << bad;
    EXPECT_THROW(StrToInt("abc"), EConvertError);

    EXPECT_EQ(TryStrToFloat("2.5"), 2.5);
    EXPECT_EQ(TryStrToFloat("-1e3"), -1000.0);
    EXPECT_EQ(TryStrToFloat("2,5"), std::nullopt);
    EXPECT_EQ(TryStrToFloat("2,5", true), 2.5);
    for (const char* bad : {"inf", "nan", "0x1p3", "", ".", "1e999", "1.2.3x"})
        EXPECT_EQ(TryStrToFloat(bad), std::nullopt) << bad;
}
