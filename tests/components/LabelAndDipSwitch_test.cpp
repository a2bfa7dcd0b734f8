/*
 * Checks a label that draws its text turned upward and a small switch made of two squares with a
 * digit beneath. The tests set a state, read the getters and look at pixels of a rendering from
 * the shared helpers. Expected label sizes come from the label's own font metrics, so they don't
 * depend on which font is installed.
 */
#include "components/DipSwitch.h"
#include "components/qvLabel.h"
#include "platform/Exception.h"
#include "tests/components/ComponentTestSupport.h"

#include <gtest/gtest.h>

TEST(QvLabel, AutoSizeSwapsTheTextExtent)
{
    TqvLabel label;
    label.SetCaption("Compressor");
    EXPECT_EQ(label.Alignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(label.Layout(), TTextLayout::tlBottom);
    EXPECT_FALSE(label.WordWrap());
    EXPECT_EQ(label.Font().Orientation(), 900);
    const QFontMetrics& metrics = label.Font().Metrics();
    EXPECT_EQ(label.width(), metrics.height());
    EXPECT_EQ(label.height(), metrics.horizontalAdvance(QStringLiteral("Compressor")));
}

TEST(QvLabel, TextRunsUpwardFromTheBottom)
{
    TqvLabel label;
    label.SetTransparent(true);
    label.SetCaption("WWWWWWWW");
    const QImage image = test::Render(label);
    // The ink fills the tall label from near its bottom to near its top.
    EXPECT_TRUE(test::HasInk(image, QRect(0, label.height() - 6, label.width(), 6)));
    EXPECT_TRUE(test::HasInk(image, QRect(0, 0, label.width(), 6)));
    // Upward: the tall first letter lies at the bottom, the low dots above it.
    TqvLabel mixed;
    mixed.SetTransparent(true);
    mixed.SetCaption("I......");
    const QImage m = test::Render(mixed);
    // Counts the columns with ink in the rows from top up to, but not including, bottom.
    auto inkColumns = [&m](int top, int bottom) {
        int count = 0;
        for (int x = 0; x < m.width(); ++x)
            count += test::HasInk(m, QRect(x, top, 1, bottom - top)) ? 1 : 0;
        return count;
    };
    const int h = mixed.height();
    EXPECT_GT(inkColumns(h - h / 4, h), inkColumns(0, h / 4) + 2);
}

TEST(DipSwitch, NewSwitchShowsKeyOneAndOffSquares)
{
    QWidget parent;
    auto* dip = new TDipSwitch(&parent);
    dip->setParent(&parent);
    EXPECT_EQ(dip->size(), QSize(10, 30));
    EXPECT_EQ(dip->KeyNum(), 1);
    EXPECT_FALSE(dip->ON());
    QImage image = test::Render(*dip);
    // Off shows white above and sky blue below; setting it on swaps them.
    EXPECT_EQ(test::Pixel(image, 4, 4), clWhite);
    EXPECT_EQ(test::Pixel(image, 4, 12), clSkyBlue);
    EXPECT_TRUE(test::HasInk(image, QRect(0, 17, 9, 12)));
    dip->setON(true);
    image = test::Render(*dip);
    EXPECT_EQ(test::Pixel(image, 4, 4), clSkyBlue);
    EXPECT_EQ(test::Pixel(image, 4, 12), clWhite);
    // The squares overlap by one row: the lower one is drawn over it.
    EXPECT_EQ(test::Pixel(image, 0, 8), clBlack);
}

TEST(DipSwitch, KeyNumberOutsideZeroToNineIsRefused)
{
    TDipSwitch dip;
    for (int bad : {10, -1}) {
        try {
            // A refused number must throw and leave the key as it was, hence the check for 1 after
            // the loop.
            dip.setKeyNum(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Value must be between 0 and 9");
        }
    }
    EXPECT_EQ(dip.KeyNum(), 1);
    dip.setKeyNum(0);
    EXPECT_EQ(dip.KeyNum(), 0);
    dip.setKeyNum(9);
    EXPECT_EQ(dip.KeyNum(), 9);
}
