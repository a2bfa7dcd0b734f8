/*
 * Takes a skin through its whole journey: filled in, stored, compressed into a memory stream,
 * loaded by a second holder and applied to a fresh skin. It also checks that a failed load leaves
 * the holder's earlier skin usable.
 */
#include "platform/Stream.h"
#include "platform/bsCompressedStoredSkin.h"
#include "platform/bsSkinData.h"

#include <gtest/gtest.h>

TEST(StoredSkin, RoundTripsThroughTheCompressedStream)
{
    TbsSkinData original;
    // Eighteen different numbers, so a colour or channel that changed places on the way would
    // show.
    TbsSkinElement gauge{QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9), QColor(10, 11, 12), QColor(13, 14, 15),
                         QColor(16, 17, 18)};
    original.SetElement("gauge", gauge);
    original.SkinName = "Plug-in";
    TbsCompressedStoredSkin stored;
    EXPECT_TRUE(stored.Empty());
    stored.Store(original);
    TMemoryStream stream;
    stored.SaveToCompressStream(stream);
    // Saving leaves the position behind the written bytes; without the rewind the load would start
    // at the end.
    stream.SetPosition(0);

    TbsCompressedStoredSkin received;
    ASSERT_TRUE(received.LoadFromCompressStream(stream));
    TbsSkinData copy;
    ASSERT_TRUE(received.ApplyTo(copy));
    EXPECT_EQ(copy.SkinName, "Plug-in");
    EXPECT_EQ(copy.Element("gauge").Hover, QColor(16, 17, 18));
    EXPECT_EQ(copy.Element("gauge").Face, QColor(1, 2, 3));
    EXPECT_EQ(copy.ElementNames(), original.ElementNames());
}

TEST(StoredSkin, RefusesBytesThatAreNotASkin)
{
    TbsCompressedStoredSkin stored;
    stored.Store(TbsSkinData());
    // The explicit length 12 keeps the leading NUL bytes, at which a string made from the bare
    // literal would end.
    const std::string garbage[] = {
        "", "abc", std::string("\x00\x00\x00\x05xxxxxxxx", 12), std::string("\x7F\xFF\xFF\xFF", 4) + "zzzz",
    };
    for (const std::string& bytes : garbage) {
        TMemoryStream stream(bytes);
        EXPECT_FALSE(stored.LoadFromCompressStream(stream)) << bytes.size();
    }
    TbsSkinData skin;
    EXPECT_TRUE(stored.ApplyTo(skin)); // the stored skin is kept
    TbsCompressedStoredSkin empty;
    EXPECT_FALSE(empty.ApplyTo(skin));
}
