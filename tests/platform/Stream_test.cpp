/*
 * Checks the in-memory stream's position and size rules through one sequence of calls, where each
 * step starts from the position and bytes the last one left. The date test turns date-times into
 * storage text and back, and refuses text that is no real date or time.
 */
#include "platform/DateTime.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

TEST(MemoryStream, ReadsWritesAndSeeksLikeAFile)
{
    TMemoryStream stream;
    stream.WriteText("hello");
    EXPECT_EQ(stream.Position(), 5);
    // Writing at 2 replaces "llo" and grows the stream by one byte: 2 + 4 = 6.
    stream.SetPosition(2);
    stream.WriteText("LLO!");
    EXPECT_EQ(stream.Bytes(), "heLLO!");
    stream.SetPosition(4);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "O!");
    EXPECT_EQ(stream.Read(buffer, 1), 0u);
    EXPECT_FALSE(stream.ReadExact(buffer, 1));
    // 6 - 10 would be -4; the position stops at 0.
    EXPECT_EQ(stream.Seek(-10, TStream::Origin::End), 0);
    stream.SetSize(3);
    EXPECT_EQ(stream.Bytes(), "heL");

    TMemoryStream copy;
    stream.SetPosition(1);
    // A count of 0 copies from the source's position to its end, here two bytes from 1.
    EXPECT_EQ(copy.CopyFrom(stream, 0), 2);
    EXPECT_EQ(copy.Bytes(), "eL");
}

TEST(DateTime, StorageTextLeavesOutMidnight)
{
    const TDateTime noon = EncodeDateTime(2024, 2, 29, 12, 30, 5);
    EXPECT_EQ(DateTimeToStorageText(noon), "2024-02-29 12:30:05");
    EXPECT_EQ(DateTimeToStorageText(EncodeDateTime(2024, 2, 29)), "2024-02-29");
    EXPECT_DOUBLE_EQ(*StorageTextToDateTime("2024-02-29 12:30:05"), noon);
    EXPECT_DOUBLE_EQ(*StorageTextToDateTime("2024-02-29"), EncodeDateTime(2024, 2, 29));
    for (const char* bad : {"", "2024-02-30", "yesterday", "2024-02-29 25:00:00", "2024-02-29x"})
        EXPECT_FALSE(StorageTextToDateTime(bad).has_value()) << bad;
    EXPECT_EQ(FormatDateTime("DD/MM/YY HH:NN:SS:ZZZ", EncodeDateTime(2009, 3, 7, 8, 5, 9, 42)),
              "07/03/09 08:05:09:042");
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
}
