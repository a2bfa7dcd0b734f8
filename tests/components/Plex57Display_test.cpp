/*
 * Builds a display row in its default state for each test, drives it through its public setters or
 * synthetic events, and compares the geometry, colours and font of its parts with literal pixel
 * values. Most checks read the child widgets straight from the row, and one also renders it to an
 * image. The resize and click tests show the row and settle the event loop first, because they
 * depend on delivered events.
 */
#include "components/qvPlex57Display.h"
#include "platform/Label.h"
#include "platform/Shape.h"
#include "platform/StaticText.h"
#include "tests/components/ComponentTestSupport.h"

#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

TEST(Plex57Display, NewRowHasItsParts)
{
    TqvPlex57Display row;
    EXPECT_EQ(row.size(), QSize(207, 23));
    EXPECT_EQ(row.GetCaption(), "IN 1");
    EXPECT_EQ(row.GetValue(), "00.0");
    EXPECT_EQ(row.GetUnity(), "");
    EXPECT_EQ(row.Text(), "");
    EXPECT_EQ(row.ValueField()->geometry(), QRect(137, 1, 45, 21));
    EXPECT_EQ(row.UnitLabel()->geometry(), QRect(182, 4, 20, 15));
    // Shown: the lamp stands 2 pixels left of the value field.
    EXPECT_EQ(row.AlarmLamp()->geometry(), QRect(137 - 25 - 2, 3, 25, 17));
    // Grey is the idle colour: the row starts enabled and without an alarm.
    EXPECT_EQ(row.AlarmLamp()->Brush().Color, clGray);
    // The caption may reach to one pixel short of the lamp, whose left edge is 137 - 25 - 2 = 110,
    // so it gets 109.
    EXPECT_EQ(row.CaptionLabel()->maximumWidth(), 110 - 1);
    EXPECT_EQ(row.CaptionLabel()->y(), (23 - row.CaptionLabel()->height()) / 2);
}

TEST(Plex57Display, HiddenDisplayPutsTheLampAtTheValuesRightEnd)
{
    TqvPlex57Display row;
    row.SetShowDisplay(false);
    // isHidden reports the part's own hidden state, so it can be tested although the row itself is
    // not on screen.
    EXPECT_TRUE(row.ValueField()->isHidden());
    EXPECT_TRUE(row.UnitLabel()->isHidden());
    // With the value at x 137 and 45 wide, both right edges fall on pixel 181, because
    // QRect::right() is x + width - 1.
    EXPECT_EQ(row.AlarmLamp()->geometry().right(), row.ValueField()->geometry().right());
    // The caption gains the room the value field gave up, since its limit follows the lamp's new
    // position.
    EXPECT_EQ(row.CaptionLabel()->maximumWidth(), row.AlarmLamp()->x() - 1);
}

TEST(Plex57Display, LampColourFollowsAlarmAndEnabledState)
{
    TqvPlex57Display row;
    row.SetAlarmStatus(true);
    EXPECT_EQ(row.AlarmLamp()->Brush().Color, clRed);
    const QImage image = test::Render(row);
    const QRect lamp = row.AlarmLamp()->geometry();
    EXPECT_EQ(test::Pixel(image, lamp.center().x(), lamp.center().y()), clRed);
    row.setEnabled(false);
    EXPECT_EQ(row.AlarmLamp()->Brush().Color, clSilver);
    // An alarm raised while the row is disabled leaves no trace: enabling it again gives grey, and
    // the earlier alarm is gone too.
    row.SetAlarmStatus(true);
    EXPECT_EQ(row.AlarmLamp()->Brush().Color, clSilver);
    row.setEnabled(true);
    EXPECT_EQ(row.AlarmLamp()->Brush().Color, clGray);
    EXPECT_FALSE(row.AlarmStatus());
}

TEST(Plex57Display, RightPartsKeepTheirDistanceWhenResized)
{
    TqvPlex57Display row;
    row.resize(307, 23);
    row.show();
    // Qt delivers the resize event of a hidden widget when it is shown, so the positions are read
    // only after that.
    test::Settle();
    // The row grew by 100 pixels, so the value moves from 137 to 237 and the lamp from 110 to 210;
    // the unit label moves by 100 and also widens from 20 to 120.
    EXPECT_EQ(row.ValueField()->x(), 237);
    EXPECT_EQ(row.AlarmLamp()->x(), 210);
    EXPECT_EQ(row.UnitLabel()->geometry(), QRect(282, 4, 120, 15));
}

TEST(Plex57Display, CaptionClickAndHover)
{
    TqvPlex57Display row;
    row.SetCaption("Entrada");
    row.show();
    test::Settle();
    QObject* sender = nullptr;
    row.OnCaptionClick = [&](QObject* s) { sender = s; };
    QTest::mouseClick(row.CaptionLabel(), Qt::LeftButton);
    EXPECT_EQ(sender, &row);

    // The hover events are sent straight to the label, so the result does not depend on where the
    // real mouse pointer is.
    auto enter = [&] {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(row.CaptionLabel(), &event);
    };
    auto leave = [&] {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(row.CaptionLabel(), &event);
    };
    enter();
    EXPECT_FALSE(row.CaptionLabel()->Font().Styles() & TFont::fsUnderline);
    row.SetCaptionMouseHover(true);
    EXPECT_EQ(row.CaptionLabel()->cursor().shape(), Qt::PointingHandCursor);
    enter();
    EXPECT_TRUE(row.CaptionLabel()->Font().Styles() & TFont::fsUnderline);
    EXPECT_TRUE(row.CaptionLabel()->Font().Bold());
    leave();
    EXPECT_FALSE(row.CaptionLabel()->Font().Styles() & TFont::fsUnderline);
    // Switching hover off must restore the arrow cursor as well as stop the underline.
    row.SetCaptionMouseHover(false);
    enter();
    EXPECT_FALSE(row.CaptionLabel()->Font().Styles() & TFont::fsUnderline);
    EXPECT_EQ(row.CaptionLabel()->cursor().shape(), Qt::ArrowCursor);
}
