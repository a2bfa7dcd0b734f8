/*
 * Checks the lamp outputs: a shape with its caption left of the lamp and a display with the lamp
 * under it. A status picks the lamp's colour, while margins, or lamp size and spacing, settle its
 * place. Where the lamp's edge is probed the brush is clear, so that the background of the
 * rendering shows where the lamp ends. Repaint tests let pending paints run and then count paint
 * events or read the screen, which catches a state change that asks for no repaint.
 */
#include "components/qvOutputShape.h"
#include "tests/components/ComponentTestSupport.h"

#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The compact output of the viewers: 35 x 14, clear brush and pen, left
// caption in Tahoma -9, lamp margins 26/1/2/1.
void MakeCompact(TqvOutputShape& led)
{
    led.resize(35, 14);
    led.SetBrushStyle(TBrushStyle::bsClear);
    led.SetPenStyle(TPenStyle::psClear);
    led.SetAlignment(TAlignment::taLeftJustify);
    led.Font().SetHeight(-9);
    led.Font().SetName("Tahoma");
    led.Font().SetStyles(0);
    led.LedMargin().SetLeft(26);
    led.LedMargin().SetTop(1);
    led.LedMargin().SetBottom(1);
}

} // namespace

TEST(OutputShape, StatusBool)
{
    EXPECT_EQ(qvStatusBool(true), TqvLedStatus::qvStatusOn);
    EXPECT_EQ(qvStatusBool(false), TqvLedStatus::qvStatusOff);
}

TEST(OutputShape, NewOutputsHaveTheDefaults)
{
    TqvOutputShape shape;
    EXPECT_EQ(shape.size(), QSize(32, 14));
    EXPECT_EQ(shape.Caption(), "1");
    EXPECT_EQ(shape.Text(), "");
    EXPECT_EQ(shape.Shape(), TShapeType::stRoundRect);
    EXPECT_EQ(shape.LedStatus(), TqvLedStatus::qvStatusOff);
    EXPECT_EQ(shape.LedOnColor(), clRed);
    EXPECT_EQ(shape.LedOffColor(), QColor(128, 128, 128));
    EXPECT_EQ(shape.LedInactiveColor(), QColor(192, 192, 192));
    EXPECT_EQ(shape.Font().Name(), "MS Sans Serif");
    EXPECT_EQ(shape.Font().Size(), 8);
    EXPECT_TRUE(shape.Font().Bold());
    EXPECT_EQ(shape.LedMargin().Left(), 3);
    EXPECT_EQ(shape.LedMargin().Top(), 3);
    EXPECT_EQ(shape.LedMargin().Right(), 2);
    EXPECT_EQ(shape.LedMargin().Bottom(), 3);

    TqvOutputDisplay display;
    EXPECT_EQ(display.size(), QSize(50, 40));
    EXPECT_EQ(display.Caption(), "OUT1");
    EXPECT_EQ(display.LedSize(), 17);
    EXPECT_EQ(display.Spacing(), 3);
    EXPECT_TRUE(display.CenterVertical());
    EXPECT_EQ(display.Brush().Style, TBrushStyle::bsClear);
}

// The lamp rectangle excludes its right column and bottom row: its outline
// runs along the first and last covered pixels.
TEST(OutputShape, LampRectangleFollowsSplitAndMargins)
{
    // Worked from the far sides: the compact control is 35 x 14, so the lamp's last column is 35 -
    // 2 - 1 = 32 and its last row 14 - 1 - 1 = 12. The default one is 32 x 14 and gives 32 - 2 - 1
    // = 29 and 14 - 3 - 1 = 10.
    struct Case {
        bool compact;
        QRect lamp; // covered pixels
    } cases[] = {{true, QRect(QPoint(26, 1), QPoint(32, 12))}, {false, QRect(QPoint(18, 3), QPoint(29, 10))}};
    for (const Case& c : cases) {
        TqvOutputShape led;
        if (c.compact)
            MakeCompact(led);
        else {
            led.SetBrushStyle(TBrushStyle::bsClear);
            led.SetPenStyle(TPenStyle::psClear);
        }
        led.SetLedStatus(TqvLedStatus::qvStatusOn);
        const QImage image = test::Render(led);
        const QRect& r = c.lamp;
        // Each side is probed at its middle, away from the corners, and the pixels just past the
        // right and bottom sides must be untouched.
        EXPECT_EQ(test::Pixel(image, r.left(), r.center().y()), clBlack);
        EXPECT_EQ(test::Pixel(image, r.right(), r.center().y()), clBlack);
        EXPECT_EQ(test::Pixel(image, r.center().x(), r.top()), clBlack);
        EXPECT_EQ(test::Pixel(image, r.center().x(), r.bottom()), clBlack);
        EXPECT_EQ(test::Pixel(image, r.center().x(), r.center().y()), clRed);
        EXPECT_EQ(test::Pixel(image, r.right() + 1, r.center().y()), test::kBackground);
        EXPECT_EQ(test::Pixel(image, r.center().x(), r.bottom() + 1), test::kBackground);
    }
}

TEST(OutputShape, CaptionStaysLeftOfTheLamp)
{
    TqvOutputShape led;
    MakeCompact(led);
    led.SetCaption("WWWWWWWWWW");
    const QImage image = test::Render(led);
    // Ink from x 1, clipped before the lamp at 26.
    EXPECT_TRUE(test::HasInk(image, QRect(1, 0, 4, 14)));
    EXPECT_FALSE(test::HasInk(image, QRect(0, 0, 1, 14)));
    // The long caption hasn't spilled over the lamp, whose inside is still the Off grey.
    EXPECT_EQ(test::Pixel(image, 29, 6), clGray);
}

TEST(OutputShape, UnusedShowsNoLampWhileEnabledAndASilverOneDisabled)
{
    TqvOutputShape led;
    MakeCompact(led);
    led.SetLedStatus(TqvLedStatus::qvStatusUnused);
    QImage image = test::Render(led);
    EXPECT_FALSE(test::HasColour(image, QRect(26, 0, 9, 14), clBlack));
    EXPECT_TRUE(test::HasInk(image, QRect(1, 0, 24, 14))); // the caption "1"
    led.setEnabled(false);
    image = test::Render(led);
    EXPECT_EQ(test::Pixel(image, 29, 6), clSilver);
    EXPECT_EQ(test::Pixel(image, 26, 6), clBtnShadow);
    // Column 33 lies one past the enabled lamp's last column of 32: the disabled look has its
    // light edge there and its shadow at 26.
    EXPECT_EQ(test::Pixel(image, 33, 6), clBtnHighlight);
    EXPECT_FALSE(test::HasColour(image, QRect(0, 0, 35, 14), clBlack));
}

TEST(OutputShape, StateColoursAndRepaints)
{
    TqvOutputShape led;
    MakeCompact(led);
    struct Case {
        TqvLedStatus status;
        QColor colour;
    } cases[] = {{TqvLedStatus::qvStatusOn, clRed},
                 {TqvLedStatus::qvStatusOff, clGray},
                 {TqvLedStatus::qvStatusInactive, clSilver}};
    for (const Case& c : cases) {
        led.SetLedStatus(c.status);
        EXPECT_EQ(led.GetLedColor(), c.colour);
        EXPECT_EQ(test::Pixel(test::Render(led), 29, 6), c.colour);
    }
    led.SetLedStatus(TqvLedStatus::qvStatusUnused);
    EXPECT_EQ(led.GetLedColor(), led.Brush().Color);

    led.show();
    test::Settle();
    test::PaintCounter paints(&led);
    // None of these may repaint: the first three set values already in force, and colour 1 belongs
    // to the On state, which isn't showing.
    led.SetLedStatus(TqvLedStatus::qvStatusUnused);
    led.SetCaption("1");
    led.SetAlignment(TAlignment::taLeftJustify);
    led.SetLedColor(1, QColor(0, 0, 255));
    test::Settle();
    EXPECT_EQ(paints.count, 0);
    led.SetLedStatus(TqvLedStatus::qvStatusOn);
    test::Settle();
    EXPECT_EQ(paints.count, 1);
    // The margin is changed on the margin object, yet the control must repaint.
    led.LedMargin().SetRight(3);
    test::Settle();
    EXPECT_EQ(paints.count, 2);
    // The colour set earlier shows at this paint.
    EXPECT_EQ(test::Pixel(test::Render(led), 29, 6), QColor(0, 0, 255));
}

TEST(OutputShape, CaptionAndControlTextFollowEachOther)
{
    TqvOutputShape led;
    led.SetCaption("C1");
    EXPECT_EQ(led.Text(), "C1");
    led.SetText("FAN");
    EXPECT_EQ(led.Caption(), "FAN");
    // Empty text doesn't clear the caption, and the 255 characters after it are cut to 254.
    led.SetText("");
    EXPECT_EQ(led.Caption(), "FAN");
    led.SetText(std::string(255, 'a'));
    EXPECT_EQ(led.Caption(), std::string(254, 'a'));
}

TEST(OutputDisplay, LampSitsBelowTheCaption)
{
    QWidget parent;
    auto* led = new TqvOutputDisplay(&parent);
    led->setParent(&parent);
    led->SetLedStatus(TqvLedStatus::qvStatusOn);
    const int textHeight = led->Font().Metrics().height();
    // Caption, gap of 3 and lamp of 17 are centred as one block in the height of 40. With a text
    // height of 14, top is 3, the caption ends at 17 and the lamp starts at 20.
    const int top = (40 - textHeight - 3 - 17) / 2;
    const QImage image = test::Render(*led);
    EXPECT_EQ(led->CaptionBottom(), textHeight + top);
    const int lampTop = led->CaptionBottom() + 3;
    const int lampLeft = (50 - 17) / 2;
    EXPECT_EQ(test::Pixel(image, lampLeft + 8, lampTop + 8), clRed);
    EXPECT_EQ(test::Pixel(image, lampLeft + 8, lampTop), clBlack);
    EXPECT_EQ(test::Pixel(image, lampLeft + 8, lampTop + 16), clBlack);
    EXPECT_EQ(test::Pixel(image, lampLeft + 8, lampTop + 17), test::kBackground);

    // -1 centres the lamp in the room below the caption.
    led->SetCenterVertical(false);
    led->SetSpacing(-5);
    EXPECT_EQ(led->Spacing(), -1);
    const QImage centred = test::Render(*led);
    // The caption now starts at the top. With a text height of 14 the lamp starts at 14 + (40 - 14
    // - 17) / 2 = 18.
    const int centredTop = textHeight + (40 - textHeight - 17) / 2;
    EXPECT_EQ(test::Pixel(centred, lampLeft + 8, centredTop), clBlack);
    EXPECT_EQ(test::Pixel(centred, lampLeft + 8, centredTop - 1), test::kBackground);
}

TEST(OutputDisplay, ScalingRoundsLampAndSpacing)
{
    TqvOutputDisplay led;
    // 17 * 120 / 96 = 21.25 gives 21 and 3 * 120 / 96 = 3.75 gives 4, so values are rounded, not
    // cut.
    led.ChangeScale(120, 96);
    EXPECT_EQ(led.LedSize(), 21);
    EXPECT_EQ(led.Spacing(), 4);
    TqvOutputDisplay centred;
    // -1 is a mode and not a distance, so scaling must leave it.
    centred.SetSpacing(-1);
    centred.ChangeScale(120, 96);
    EXPECT_EQ(centred.Spacing(), -1);

    TqvOutputShape shape;
    shape.LedMargin().SetRight(0);
    // 3 * 144 / 96 = 4.5 rounds up to 5; a zero margin stays zero.
    shape.ChangeScale(144, 96);
    EXPECT_EQ(shape.LedMargin().Left(), 5);
    EXPECT_EQ(shape.LedMargin().Top(), 5);
    EXPECT_EQ(shape.LedMargin().Right(), 0);
}

TEST(OutputDisplay, LampChangesReachTheScreen)
{
    QWidget window;
    window.resize(100, 60);
    auto* led = new TqvOutputDisplay(&window);
    led->setParent(&window);
    led->move(10, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::Settle();
    // Reads the lamp's middle from the screen itself; a rendering would paint the control afresh
    // and hide a missing repaint. The 10 is the display's place in the window and the 8 the middle
    // of the 17-pixel lamp.
    auto lampCentre = [&] {
        const int x = 10 + (50 - 17) / 2 + 8;
        const int y = 10 + led->CaptionBottom() + 3 + 8;
        return window.screen()->grabWindow(window.winId()).toImage().pixelColor(x, y);
    };
    EXPECT_EQ(lampCentre(), clGray);
    led->SetLedStatus(TqvLedStatus::qvStatusOn);
    test::Settle();
    EXPECT_EQ(lampCentre(), clRed);
    led->SetLedStatus(TqvLedStatus::qvStatusInactive);
    test::Settle();
    EXPECT_EQ(lampCentre(), clSilver);
}
