/*
 * Checks the choose button's layout, drawing and input by building one on the stack in each test
 * and reading back its caption label, note label, arrow and click surface. Layout tests compare
 * label positions with arithmetic on the default 400 by 57 size, so they hold for whatever height
 * the font gives. Colour tests render the button to an image and look for colours in it. Tests
 * that click, hover or render show the button and let it settle first.
 */
#include "components/Resources.h"
#include "components/qvVistaChooseButton.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/bsSkinTextLabel.h"
#include "tests/components/ComponentTestSupport.h"

#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Delivers the event straight to the widget without moving the real pointer. sendEvent returns
// only after the widget has handled it and does not take ownership, so an event on the stack is
// enough.
void Enter(QWidget* widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(ChooseButton, PicturesAreInTheResources)
{
    for (const char* name : {"IMGSETA", "IMGSETA_UNABLED", "IMGSETAUP", "IMGSETADOWN"}) {
        const QPixmap picture = ComponentPicture(name);
        EXPECT_EQ(picture.size(), QSize(16, 16)) << name;
        // The bottom left pixel must be fully transparent, so the arrow's background does not show
        // as a square over the button.
        EXPECT_EQ(picture.toImage().pixelColor(0, 15).alpha(), 0) << name;
    }
    EXPECT_TRUE(ComponentPicture("NOSUCH").isNull());
}

TEST(ChooseButton, CaptionWithoutNoteIsCentredWithTheArrow)
{
    TqvVistaChooseButton button;
    EXPECT_EQ(button.size(), QSize(400, 57));
    EXPECT_EQ(button.BorderStyle(), TbsSkinBorderStyle::bvNone);
    EXPECT_TRUE(button.TransparentMode());
    button.SetCaption("Local server");
    button.AdjustTextPosition();
    TLabel* caption = button.CaptionLabel();
    EXPECT_EQ(caption->x(), 30);
    EXPECT_EQ(caption->width(), 400 - 30 - 20);
    // Integer division: a caption 20 high would start at (57 - 20) / 2 = 18, and the 16 pixel
    // arrow, centred on the caption, at 18 + 2 = 20.
    EXPECT_EQ(caption->y(), (57 - caption->height()) / 2);
    EXPECT_EQ(button.Arrow()->size(), QSize(16, 16));
    EXPECT_EQ(button.Arrow()->pos(), QPoint(7, caption->y() + (caption->height() - 16) / 2));
    EXPECT_EQ(caption->Font().Color(), clHotLight);
    EXPECT_TRUE(caption->Font().Bold());
}

TEST(ChooseButton, CaptionAndNoteAreCentredTogetherOrStartAtTheTop)
{
    TqvVistaChooseButton button;
    button.SetCaption("GPRS module");
    button.SetLines({"A module that connects to this computer."});
    TLabel* caption = button.CaptionLabel();
    TbsSkinTextLabel* note = button.NoteLabel();
    // The height of caption, 3 pixel gap and note as one block. With heights of 16 and 14 it is
    // 33, so the caption would start at (57 - 33) / 2 = 12 and the note at 31.
    const int block = note->y() + note->height() - caption->y();
    EXPECT_EQ(note->y(), caption->y() + caption->height() + 3);
    EXPECT_EQ(caption->y(), (57 - block) / 2);
    EXPECT_EQ(button.GetLines(), std::vector<std::string>{"A module that connects to this computer."});

    // Five lines make the block taller than the button; centring would give a negative top, so the
    // caption stays at 0 and the overflow goes off the bottom.
    button.SetLines({"one", "two", "three", "four", "five"});
    EXPECT_EQ(caption->y(), 0);
    EXPECT_EQ(note->y(), caption->height() + 3);
}

TEST(ChooseButton, ClickAnywhereIsTheButtonsClick)
{
    TqvVistaChooseButton button;
    button.SetCaption("Local");
    button.SetLines({"note"});
    button.show();
    test::Settle();
    QObject* sender = nullptr;
    int clicks = 0;
    int doubles = 0;
    button.OnClick = [&](QObject* s) {
        sender = s;
        ++clicks;
    };
    button.OnDblClick = [&](QObject*) { ++doubles; };
    const QPoint onNote = button.NoteLabel()->geometry().center();
    QTest::mouseClick(&button, Qt::LeftButton, {}, onNote);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &button);
    // This point is right of the caption, which ends at x = 380, so the bare margin must count as
    // a click too.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(390, 5));
    EXPECT_EQ(clicks, 2);
    // Qt simulates a double click with ordinary presses and releases as well, so only the double
    // count is read afterwards.
    QTest::mouseDClick(&button, Qt::LeftButton, {}, QPoint(200, 30));
    EXPECT_EQ(doubles, 1);
}

TEST(ChooseButton, DisabledButtonTakesNoClickAndShowsTheGreyArrow)
{
    TqvVistaChooseButton button;
    button.SetCaption("WWWW");
    button.SetLines({"WWWW"});
    button.show();
    test::Settle();
    int clicks = 0;
    button.OnClick = [&](QObject*) { ++clicks; };
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(200, 30));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.Arrow()->Picture().toImage(), ComponentPicture("IMGSETA_UNABLED").toImage());
    const QImage image = test::Render(button);
    const QRect caption = button.CaptionLabel()->geometry();
    const QRect note = button.NoteLabel()->geometry();
    EXPECT_TRUE(test::HasColour(image, caption, clBtnShadow));
    EXPECT_FALSE(test::HasColour(image, caption, clHotLight));
    // Only the caption turns grey when disabled: the note must still be drawn, but not in the
    // shadow colour.
    EXPECT_FALSE(test::HasColour(image, note, clBtnShadow));
    EXPECT_TRUE(test::HasInk(image, note));

    button.setEnabled(true);
    EXPECT_EQ(button.Arrow()->Picture().toImage(), ComponentPicture("IMGSETA").toImage());
}

TEST(ChooseButton, HoverFramesTheButtonInSkyBlue)
{
    TqvVistaChooseButton button;
    button.SetCaption("Local");
    button.show();
    test::Settle();
    QWidget* surface = button.ClickSurface();
    EXPECT_EQ(surface->geometry(), QRect(0, 0, 400, 57));
    // The test pointer may have been left over the new window.
    Leave(surface);
    EXPECT_FALSE(test::HasColour(test::Render(button), QRect(0, 0, 400, 57), clSkyBlue));
    Enter(surface);
    QImage image = test::Render(button);
    EXPECT_EQ(test::Pixel(image, 200, 0), clSkyBlue);
    EXPECT_EQ(test::Pixel(image, 200, 56), clSkyBlue);
    EXPECT_EQ(test::Pixel(image, 0, 28), clSkyBlue);
    EXPECT_EQ(test::Pixel(image, 399, 28), clSkyBlue);
    // The frame is one pixel thick, and the corner checked next is left out of it.
    EXPECT_NE(test::Pixel(image, 200, 1), clSkyBlue);
    EXPECT_NE(test::Pixel(image, 0, 0), clSkyBlue);
    Leave(surface);
    image = test::Render(button);
    EXPECT_FALSE(test::HasColour(image, QRect(0, 0, 400, 57), clSkyBlue));
}

TEST(ChooseButton, ControlTextSplitsIntoCaptionAndNote)
{
    TqvVistaChooseButton button;
    button.SetText("Local\nserver");
    EXPECT_EQ(button.GetCaption(), "Local");
    EXPECT_EQ(button.GetLines(), std::vector<std::string>{"server"});
    // Text without a line break replaces the caption alone; the earlier note stays.
    button.SetText("Only a caption");
    EXPECT_EQ(button.GetCaption(), "Only a caption");
    EXPECT_EQ(button.GetLines(), std::vector<std::string>{"server"});
    // A caption is cut to 254 characters, so 46 of these 300 are dropped.
    button.SetText(std::string(300, 'c'));
    EXPECT_EQ(button.GetCaption(), std::string(254, 'c'));
}
