/*
 * Checks the drawing, text and font helpers against exact numbers and pixels. Shapes are painted
 * into a small image, and pixels on both sides of an edge are read back, which pins where the edge
 * falls. Text and font checks compare with the font's own metrics, so they hold whichever font the
 * system supplies.
 */
#include "platform/Canvas.h"
#include "platform/Font.h"
#include "platform/Vcl.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(Vcl, MulDivRoundsHalfAwayFromZero)
{
    // 17 * 120 / 96 is 21.25 and gives 21; -3 * 1 / 2 is -1.5 and gives -2. A result of -1 also
    // stands for failure: a zero denominator, or 2000000000 * 4 / 2, which does not fit an int.
    // For 2 * -1 / 4 it is the true result, -0.5 rounded away from zero.
    struct Case {
        int number, numerator, denominator, result;
    } cases[] = {
        {1, 144, 96, 2},   {3, 120, 96, 4},  {17, 120, 96, 21}, {-3, 1, 2, -2},         {3, 1, 2, 2},
        {5, 1, 0, -1},     {2, -1, 4, -1},   {0, 7, 3, 0},      {2000000000, 4, 2, -1}, {-7, -120, 96, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(Vcl, ControlTextTakeOverKeepsAtMost254Characters)
{
    // Empty text gives no value at all, which a caller must tell apart from an empty string.
    EXPECT_FALSE(TakeOverControlText("").has_value());
    EXPECT_EQ(TakeOverControlText("abc"), "abc");
    EXPECT_EQ(TakeOverControlText(std::string(254, 'x')), std::string(254, 'x'));
    EXPECT_EQ(TakeOverControlText(std::string(255, 'y')), std::string(254, 'y'));
    EXPECT_EQ(TakeOverControlText(std::string(100000, 'z')), std::string(254, 'z'));
}

TEST(Vcl, RectanglesExcludeTheirRightAndBottomEdges)
{
    const TRect r{2, 3, 12, 8};
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.ToQRect(), QRect(2, 3, 10, 5));
    // QRect's right() is the last column inside, 2 + 10 - 1 = 11, while Right is the first one
    // outside, 12. Converting through the width keeps the two from being mixed up.
    EXPECT_EQ(r.ToQRect().right(), 11);
    EXPECT_EQ(TRect::FromQRect(r.ToQRect()), r);
}

TEST(Canvas, ShapesFollowTheCanvasRules)
{
    const QColor green(0, 255, 0);
    QImage image(20, 20, QImage::Format_ARGB32);
    // The image is filled anew for each shape, so nothing of the last one remains. The painter
    // ends with the lambda, before the pixels are read.
    auto draw = [&](auto paint) {
        image.fill(green);
        QPainter p(&image);
        paint(p);
    };
    // With a pen the outline covers Left to Right - 1.
    draw([](QPainter& p) { DrawRectangle(p, TRect{2, 2, 10, 8}, TBrush{clRed}, TPen{}); });
    EXPECT_EQ(image.pixelColor(2, 5), clBlack);
    EXPECT_EQ(image.pixelColor(9, 5), clBlack);
    EXPECT_EQ(image.pixelColor(5, 7), clBlack);
    EXPECT_EQ(image.pixelColor(5, 5), clRed);
    EXPECT_EQ(image.pixelColor(10, 5), green);
    EXPECT_EQ(image.pixelColor(5, 8), green);
    // Without a pen the fill is a pixel smaller.
    draw([](QPainter& p) { DrawRectangle(p, TRect{2, 2, 10, 8}, TBrush{clRed}, TPen{clBlack, TPenStyle::psClear}); });
    EXPECT_EQ(image.pixelColor(2, 2), clRed);
    EXPECT_EQ(image.pixelColor(8, 6), clRed);
    EXPECT_EQ(image.pixelColor(9, 5), green);
    EXPECT_EQ(image.pixelColor(5, 7), green);
    // An ellipse touches its box's inner edges at the middles.
    draw([](QPainter& p) { DrawEllipse(p, TRect{0, 0, 17, 17}, TBrush{clRed}, TPen{}); });
    // In a box 17 wide the middle is column 8 and the last column is 16; an odd size gives one
    // exact middle pixel.
    EXPECT_EQ(image.pixelColor(8, 0), clBlack);
    EXPECT_EQ(image.pixelColor(8, 16), clBlack);
    EXPECT_EQ(image.pixelColor(0, 8), clBlack);
    EXPECT_EQ(image.pixelColor(8, 8), clRed);
    EXPECT_EQ(image.pixelColor(0, 0), green);
    EXPECT_EQ(image.pixelColor(8, 17), green);
    // A sunken edge: shadow above and left, light below and right, two deep.
    TRect edge{0, 0, 10, 10};
    draw([&](QPainter& p) { DrawEdgeSunken(p, edge, true); });
    // The rectangle is changed in place: two rings take two pixels from each side, leaving what is
    // free for the content.
    EXPECT_EQ(edge, (TRect{2, 2, 8, 8}));
    EXPECT_EQ(image.pixelColor(0, 5), clBtnShadow);
    EXPECT_EQ(image.pixelColor(5, 0), clBtnShadow);
    EXPECT_EQ(image.pixelColor(1, 5), cl3DDkShadow);
    EXPECT_EQ(image.pixelColor(9, 5), clBtnHighlight);
    EXPECT_EQ(image.pixelColor(5, 9), clBtnHighlight);
    // The corner where shadow and light meet belongs to the light.
    EXPECT_EQ(image.pixelColor(0, 9), clBtnHighlight);
    EXPECT_EQ(image.pixelColor(8, 5), cl3DLight);
    EXPECT_EQ(image.pixelColor(5, 5), green);
}

TEST(Canvas, SingleLineTextIsPlacedWithWholePixels)
{
    TFont font;
    font.SetHeight(-12);
    const QFontMetrics& metrics = font.Metrics();
    const QString text = QStringLiteral("Ab");
    TRect box{10, 20, 111, 61};
    const TRect calc = CalcTextRect(metrics, text, box, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.Left, 10);
    EXPECT_EQ(calc.Width(), metrics.horizontalAdvance(text));
    EXPECT_EQ(calc.Height(), metrics.height());

    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font.ToQFont());
    p.setPen(Qt::black);
    TRect r = box;
    EXPECT_EQ(DrawText(p, metrics, text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), metrics.height());
    // Painting must be finished before the image's pixels are examined.
    p.end();
    int top = image.height();
    int left = image.width();
    // Finds the topmost and leftmost dark pixel. The limit of 128 passes over the faint pixels of
    // smoothed glyph edges.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).red() < 128) {
                top = std::min(top, y);
                left = std::min(left, x);
            }
    // The box is 111 - 10 = 101 wide and 61 - 20 = 41 high. Integer division drops a half pixel,
    // so an odd remainder puts the text nearer the left and top.
    const int x0 = 10 + (101 - metrics.horizontalAdvance(text)) / 2;
    const int y0 = 20 + (41 - metrics.height()) / 2;
    // Ink need not begin where the text's cell does: a glyph may have a little space on its left
    // and some above it, hence ranges and not exact positions.
    EXPECT_GE(left, x0);
    EXPECT_LE(left, x0 + 2);
    EXPECT_GE(top, y0);
    EXPECT_LE(top, y0 + metrics.ascent());
}

TEST(Canvas, FitTextEndsInDots)
{
    TFont font;
    const QFontMetrics& m = font.Metrics();
    EXPECT_EQ(FitText(m, QStringLiteral("Short"), 1000), QStringLiteral("Short"));
    const QString fitted = FitText(m, QStringLiteral("A rather long column caption"), 60);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_LE(m.horizontalAdvance(fitted), 60);
    EXPECT_TRUE(QStringLiteral("A rather long column caption").startsWith(fitted.chopped(3)));
    // Even the dots are wider than one pixel, yet they are returned whole: the result can exceed
    // the width asked for.
    EXPECT_EQ(FitText(m, QStringLiteral("Wide"), 1), QStringLiteral("..."));
}

TEST(Font, SizeAndHeightAt96PixelsPerInch)
{
    TFont font;
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    // 8 points at 96 pixels per inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign marks
    // a height without the cell's extra space. Likewise 18 gives 24, and 7 gives 9.33, so 9.
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    font.SetSize(18);
    EXPECT_EQ(font.Height(), -24);
    EXPECT_EQ(font.ToQFont().pixelSize(), 24);
    font.SetSize(7);
    EXPECT_EQ(font.Height(), -9);
    font.SetSize(7);
    // Setting size 7 a second time changes nothing and is not reported.
    EXPECT_EQ(changes, 2);
    // A positive height is the cell height.
    font.SetHeight(14);
    EXPECT_LE(font.Metrics().height(), 14);
    EXPECT_GE(font.Metrics().height(), 12);
    font.SetColor(clGray);
    // The new height and the new colour add one report each to the two before.
    EXPECT_EQ(changes, 4);
}
