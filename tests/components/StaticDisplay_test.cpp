#include "components/qvStaticDisplay.h"
#include "tests/components/ComponentTestSupport.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

bool IsReddish(const QColor& c)
{
    return c.red() > 100 && c.green() < 60 && c.blue() < 60;
}

// The horizontal extent of the caption's ink (reddish pixels) inside the field.
std::pair<int, int> InkColumns(const QImage& image, bool (*ink)(const QColor&))
{
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixelColor(x, y))) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

TEST(StaticDisplay, NewDisplayHasTheDefaults)
{
    TqvStaticDisplay display;
    EXPECT_EQ(display.Caption(), "000");
    EXPECT_EQ(display.width(), 76);
    EXPECT_EQ(display.height(), 45);
    EXPECT_EQ(display.BorderSize(), 0);
    EXPECT_EQ(display.Alignment(), TAlignment::taCenter);
    EXPECT_EQ(display.Font().Name(), "DS-Digital");
    EXPECT_EQ(display.Font().Height(), -40);
    EXPECT_EQ(display.Font().Color(), clRed);
    EXPECT_EQ(display.Brush().Color, clWhite);
    EXPECT_EQ(display.Pen().Style, TPenStyle::psClear);
}

TEST(StaticDisplay, DigitalFontFallsBackToASevenSegmentFont)
{
    TqvStaticDisplay display;
    const QString family = QFontInfo(display.Font().ToQFont()).family();
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("DS-Digital"))) {
        EXPECT_EQ(family, QStringLiteral("DS-Digital"));
    } else if (families.contains(QStringLiteral("DSEG7 Classic"))) {
        EXPECT_EQ(family, QStringLiteral("DSEG7 Classic"));
    }
}

// The black field with its sunken edge excludes the last column and row; a
// border keeps a white margin around it.
TEST(StaticDisplay, FieldAndEdgeFollowTheBorderSize)
{
    struct Case {
        int border;
        int x;
        QColor colour;
    } cases[] = {
        {0, 0, clBtnShadow},  {0, 1, cl3DDkShadow}, {0, 73, cl3DLight},  {0, 74, clBtnHighlight},
        {0, 75, test::kBackground}, {3, 0, clWhite}, {3, 2, clWhite},     {3, 3, clBtnShadow},
        {3, 4, cl3DDkShadow}, {3, 70, cl3DLight},   {3, 71, clBtnHighlight}, {3, 72, clWhite},
        {3, 74, clWhite},     {3, 75, test::kBackground},
    };
    for (const Case& c : cases) {
        TqvStaticDisplay display;
        display.SetCaption("");
        display.SetBorderSize(c.border);
        const QImage image = test::Render(display);
        EXPECT_EQ(test::Pixel(image, c.x, 22), c.colour) << "border " << c.border << " x " << c.x;
    }
    TqvStaticDisplay display;
    display.SetCaption("");
    const QImage image = test::Render(display);
    EXPECT_EQ(test::Pixel(image, 2, 2), clBlack);
    EXPECT_EQ(test::Pixel(image, 72, 41), clBlack);
    EXPECT_EQ(test::Pixel(image, 37, 44), test::kBackground);
    EXPECT_EQ(test::Pixel(image, 37, 43), clBtnHighlight);
}

TEST(StaticDisplay, EnabledCaptionIsCentredInTheFontColour)
{
    TqvStaticDisplay display;
    display.Font().SetHeight(-20);
    display.SetCaption("8");
    const QImage image = test::Render(display);
    const auto [first, last] = InkColumns(image, IsReddish);
    ASSERT_LE(first, last);
    // Centred in the field (columns 2 to 72) within a pixel of rounding.
    EXPECT_NEAR(first - 2, 72 - last, 3);
}

TEST(StaticDisplay, DisabledCaptionIsEmbossedAndNeverRed)
{
    TqvStaticDisplay display;
    display.Font().SetHeight(-20);
    display.SetCaption("88");
    display.setEnabled(false);
    const QImage image = test::Render(display);
    const QRect inside(3, 3, 68, 38);
    EXPECT_EQ(InkColumns(image, IsReddish).second, -1);
    EXPECT_TRUE(test::HasColour(image, inside, clBtnHighlight));
    EXPECT_TRUE(test::HasColour(image, inside, clBtnShadow));
}

// The rows and columns of the reddish ink.
QRect InkRect(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsReddish(image.pixelColor(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The seven-segment font fills its whole character height: on the panels'
// 23-pixel displays its 18 points would run past the field, cutting off the
// lower segments and the decimal point.
TEST(StaticDisplay, DrawsTheCaptionSmallerWhereItWouldNotFitTheField)
{
    TqvStaticDisplay display;
    display.resize(76, 23);
    display.Font().SetSize(18);
    // A pixel clear of the field's edge (the field leaves out the last row and column).
    const QRect clear(3, 3, 76 - 7, 23 - 7);
    for (const char* caption : {"-88.8", "N/R", "Err", "---", "-888.88", "8888888888"}) {
        SCOPED_TRACE(caption);
        display.SetCaption(caption);
        const QRect ink = InkRect(test::Render(display));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(clear.contains(ink)) << ink.top() << ".." << ink.bottom() << ", " << ink.left() << ".."
                                         << ink.right();
    }
    EXPECT_EQ(display.Font().Size(), 18);
    EXPECT_EQ(display.height(), 23);

    // One height for every reading that fits across: a reading keeps its size.
    display.SetCaption("8.8");
    const int small = InkRect(test::Render(display)).height();
    display.SetCaption("-88.8");
    EXPECT_EQ(InkRect(test::Render(display)).height(), small);
    // Where the field has room, the font's own size is drawn.
    display.resize(76, 60);
    EXPECT_GT(InkRect(test::Render(display)).height(), small + 4);
}

// The decimal point of a reading on a panel's display (18 points in 23
// pixels) stands apart from the digits as a dot more than a pixel wide and
// high, at their foot: "-18.5" never reads as "- 185". The ink falls into
// runs of columns with clear columns between them, one for each of "-",
// "1", "8", "." and "5".
TEST(StaticDisplay, TheDecimalPointReadsAtThePanelsSize)
{
    TqvStaticDisplay display;
    display.resize(76, 23);
    display.Font().SetSize(18);
    display.SetCaption("-18.5");
    const QImage image = test::Render(display);
    const QRect ink = InkRect(image);
    ASSERT_FALSE(ink.isEmpty());
    std::vector<QRect> runs;
    bool inRun = false;
    for (int x = ink.left(); x <= ink.right(); ++x) {
        QRect column;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            if (IsReddish(image.pixelColor(x, y)))
                column |= QRect(x, y, 1, 1);
        if (column.isEmpty()) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.emplace_back();
        runs.back() |= column;
        inRun = true;
    }
    ASSERT_EQ(runs.size(), 5u);
    const QRect point = runs[3];
    EXPECT_GE(point.width(), 2);
    EXPECT_GE(point.height(), 2);
    EXPECT_GT(point.top(), ink.center().y());
    EXPECT_EQ(point.bottom(), runs[2].bottom());
}

TEST(StaticDisplay, RepaintsOnlyWhenTheCaptionChanges)
{
    TqvStaticDisplay display;
    display.show();
    test::Settle();
    test::PaintCounter paints(&display);
    display.SetCaption("000");
    test::Settle();
    EXPECT_EQ(paints.count, 0);
    display.SetCaption("12.5");
    test::Settle();
    EXPECT_EQ(paints.count, 1);
    display.SetCaption("Err");
    test::Settle();
    display.SetCaption("ERR");
    test::Settle();
    EXPECT_EQ(paints.count, 3);
    display.SetBorderSize(0);
    display.SetAlignment(TAlignment::taCenter);
    test::Settle();
    EXPECT_EQ(paints.count, 3);
    display.Font().SetHeight(-18);
    test::Settle();
    EXPECT_EQ(paints.count, 4);
}

TEST(StaticDisplay, ScalingScalesOnlyAPositiveBorder)
{
    struct Case {
        int border;
        int m;
        int d;
        int scaled;
    } cases[] = {{0, 144, 96, 0}, {1, 144, 96, 2}, {3, 120, 96, 4}, {4, 96, 144, 3}};
    for (const Case& c : cases) {
        TqvStaticDisplay display;
        display.SetBorderSize(c.border);
        display.ChangeScale(c.m, c.d);
        EXPECT_EQ(display.BorderSize(), c.scaled) << c.border << " by " << c.m << "/" << c.d;
    }
    TqvStaticDisplay display;
    display.ChangeScale(144, 96);
    EXPECT_EQ(display.width(), 114);
    EXPECT_EQ(display.Font().Height(), -60);
}

TEST(StaticDisplay, TakesOverTheControlText)
{
    TqvStaticDisplay display;
    display.SetText("12.5");
    EXPECT_EQ(display.Caption(), "12.5");
    display.SetText("");
    EXPECT_EQ(display.Caption(), "12.5");
    display.SetText(std::string(254, '7'));
    EXPECT_EQ(display.Caption(), std::string(254, '7'));
    display.SetText(std::string(300, '8'));
    EXPECT_EQ(display.Caption(), std::string(254, '8'));
    // The control text does not follow Caption.
    display.SetCaption("N/R");
    EXPECT_EQ(display.Text(), std::string(300, '8'));
}

TEST(StaticDisplay, SameLookDrawsTheSameAndEveryChangeShows)
{
    TqvStaticDisplay first;
    TqvStaticDisplay second;
    for (TqvStaticDisplay* d : {&first, &second}) {
        d->resize(76, 23);
        d->Font().SetHeight(-18);
        d->SetCaption("12.5");
    }
    // Drawn three times so that the look is surely kept as a picture.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::Render(first), test::Render(second));
    const QImage red = test::Render(first);
    first.Font().SetColor(QColor(0, 255, 255));
    const QImage cyan = test::Render(first);
    EXPECT_NE(cyan, red);
    EXPECT_TRUE(test::HasColour(cyan, QRect(0, 0, 76, 23), QColor(0, 255, 255)));
    first.setEnabled(false);
    EXPECT_FALSE(test::HasColour(test::Render(first), QRect(0, 0, 76, 23), QColor(0, 255, 255)));
    first.setEnabled(true);
    first.Font().SetColor(clRed);
    EXPECT_EQ(test::Render(first), red);
    first.SetCaption("12.6");
    EXPECT_NE(test::Render(first), red);
}

// What Qt repaints on screen after a change (the changed part only) shows
// the change.
TEST(StaticDisplay, ChangesReachTheScreen)
{
    QWidget window;
    window.resize(200, 60);
    auto* display = new TqvStaticDisplay(&window);
    display->setParent(&window);
    display->setGeometry(10, 10, 76, 30);
    display->Font().SetHeight(-20);
    display->SetCaption("");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::Settle();
    auto grab = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
    EXPECT_FALSE(test::HasColour(grab(), QRect(12, 12, 70, 26), clRed));
    display->SetCaption("88");
    test::Settle();
    const QImage shown = grab();
    bool reddish = false;
    for (int y = 12; y < 38; ++y)
        for (int x = 12; x < 82; ++x)
            reddish = reddish || IsReddish(shown.pixelColor(x, y));
    EXPECT_TRUE(reddish);
    EXPECT_EQ(shown.pixelColor(10, 25), clBtnShadow);
    EXPECT_EQ(shown.pixelColor(11, 25), cl3DDkShadow);
}
