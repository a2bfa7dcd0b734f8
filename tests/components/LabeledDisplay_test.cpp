/*
 * Checks how a display keeps two caption labels beside it. The labels are created with the display
 * but become its siblings on the parent widget, so the display has to move, show, reparent and
 * free them itself. A change of bounds, spacing or position, or a new text in a label that sizes
 * itself, places them anew. The placement tests work from one fixed layout, in the parent's
 * coordinates. The covering rectangles count a label when it has a caption.
 */
#include "components/qvLabeledDisplay.h"
#include "tests/components/ComponentTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A parent with a display at (100, 50), 76 x 45, whose sub-labels are 40 x 16.
struct Fixture {
    // Self-sizing goes off before the resize, so that a later caption can't change the 40 x 16,
    // and SetBounds comes last to place the labels at that size.
    Fixture()
    {
        parent.resize(400, 200);
        display = new TqvLabeledDisplay(&parent);
        display->setParent(&parent);
        for (TqvBoundLabel* label : {display->DisplayLabel(), display->DisplayLabel2()}) {
            label->SetAutoSize(false);
            label->resize(40, 16);
        }
        display->SetBounds(100, 50, 76, 45);
    }
    QWidget parent;
    TqvLabeledDisplay* display;
};

} // namespace

TEST(LabeledDisplay, NewDisplayHasTwoEmptySubLabelsAroundIt)
{
    TqvLabeledDisplay display;
    ASSERT_NE(display.DisplayLabel(), nullptr);
    ASSERT_NE(display.DisplayLabel2(), nullptr);
    EXPECT_EQ(display.DisplayLabel()->objectName(), QStringLiteral("SubLabel1"));
    EXPECT_EQ(display.DisplayLabel2()->objectName(), QStringLiteral("SubLabel2"));
    EXPECT_EQ(display.LabelPosition(), TqvLabelPosition::lpQvAbove);
    EXPECT_EQ(display.LabelPosition2(), TqvLabelPosition::lpQvRightBottom);
    EXPECT_EQ(display.LabelSpacing(), 2);
    EXPECT_TRUE(display.DisplayLabel()->Caption().empty());
    EXPECT_TRUE(display.DisplayLabel()->Transparent());
    EXPECT_EQ(display.DisplayLabel()->Font().Name(), "Arial");
    EXPECT_EQ(display.DisplayLabel()->Font().Height(), 14);
    EXPECT_LE(display.DisplayLabel()->Font().Metrics().height(), 14);
    // No parent until the display has one.
    EXPECT_EQ(display.DisplayLabel()->parentWidget(), nullptr);
}

TEST(LabeledDisplay, PlacesASubLabelByItsPosition)
{
    // The display spans 100 to 176 across and 50 to 95 down. A centred label starts at x 100 + (76
    // - 40) / 2 = 118 or, at the side, at y 50 + (45 - 16) / 2 = 64, the half dropped. Above gives
    // y 50 - 2 - 16 = 32. The right-bottom label stays inside the lower edge by the spacing: 95 -
    // 16 - 2 = 77.
    struct Case {
        TqvLabelPosition position;
        int spacing;
        int x;
        int y;
    } cases[] = {
        {TqvLabelPosition::lpQvAbove, 2, 118, 32},        {TqvLabelPosition::lpQvBelow, 2, 118, 97},
        {TqvLabelPosition::lpQvLeft, 2, 58, 64},          {TqvLabelPosition::lpQvRight, 2, 178, 64},
        {TqvLabelPosition::lpQvRightTop, 2, 178, 52},     {TqvLabelPosition::lpQvRightBottom, 2, 178, 77},
        {TqvLabelPosition::lpQvRightBottom, 0, 176, 79},  {TqvLabelPosition::lpQvAbove, 0, 118, 34},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.display->SetLabelSpacing(c.spacing);
        f.display->SetLabelPosition(0, c.position);
        EXPECT_EQ(f.display->DisplayLabel()->pos(), QPoint(c.x, c.y)) << static_cast<int>(c.position);
        EXPECT_EQ(f.display->DisplayLabel()->size(), QSize(40, 16));
    }
    // With no spacing a right-bottom label ends at the display's bottom edge.
    Fixture f;
    f.display->SetLabelSpacing(0);
    EXPECT_EQ(f.display->DisplayLabel2()->geometry().bottom(), f.display->geometry().bottom());
}

TEST(LabeledDisplay, LeftLabelWiderThanTheRoomStandsOutside)
{
    Fixture f;
    f.display->DisplayLabel()->resize(150, 16);
    f.display->SetLabelPosition(0, TqvLabelPosition::lpQvLeft);
    // The result is -52: the label may leave the parent rather than be held at 0 or laid over the
    // display.
    EXPECT_EQ(f.display->DisplayLabel()->x(), 100 - 150 - 2);
}

TEST(LabeledDisplay, SubLabelsFollowMovesTextsAndSpacing)
{
    Fixture f;
    f.display->SetBounds(10, 60, 76, 23);
    EXPECT_EQ(f.display->DisplayLabel()->pos(), QPoint(28, 42));
    EXPECT_EQ(f.display->DisplayLabel2()->pos(), QPoint(88, 65));
    f.display->SetLabelSpacing(0);
    EXPECT_EQ(f.display->DisplayLabel()->pos(), QPoint(28, 44));
    // A sub-label that sizes itself to a new text is placed again.
    TqvBoundLabel* caption = f.display->DisplayLabel();
    caption->SetAutoSize(true);
    caption->SetCaption("Temperatura");
    EXPECT_EQ(caption->x(), 10 + (76 - caption->width()) / 2);
    EXPECT_EQ(caption->y(), 60 - caption->height());
}

TEST(LabeledDisplay, CoveringRectanglesSkipLabelsWithoutText)
{
    Fixture f;
    EXPECT_EQ(f.display->GetGlobalClientRect(), (TRect{0, 0, 76, 45}));
    EXPECT_EQ(f.display->GetGlobalPosition(), (TRect{100, 50, 176, 95}));

    f.display->DisplayLabel()->SetCaption("T");
    f.display->DisplayLabel2()->SetCaption("C");
    // Above: the height grows by the label and the gap; right-bottom: the width.
    EXPECT_EQ(f.display->GetGlobalClientRect(), (TRect{0, 0, 40 + 76 + 2, 16 + 45 + 2}));
    // Right and bottom are exclusive, and the rectangle is in the parent's coordinates: 100 to 218
    // across and 32 to 95 down.
    EXPECT_EQ(f.display->GetGlobalPosition(), (TRect{100, 50 - 2 - 16, 100 + 76 + 2 + 40, 95}));

    // A label wider than the display widens the rectangle to it.
    f.display->DisplayLabel()->resize(100, 16);
    f.display->SetLabelPosition(0, TqvLabelPosition::lpQvBelow);
    f.display->SetLabelPosition(1, TqvLabelPosition::lpQvLeft);
    EXPECT_EQ(f.display->GetGlobalClientRect(), (TRect{0, 0, 40 + 76 + 2, 16 + 45 + 2}));
    // The 100-wide label below is centred at x 100 + (76 - 100) / 2 = 88 and reaches 188, past the
    // display's 176, so it sets the right edge; the left label sets the other at 58.
    EXPECT_EQ(f.display->GetGlobalPosition(), (TRect{100 - 2 - 40, 50, 88 + 100, 95 + 2 + 16}));
}

TEST(LabeledDisplay, ForgetsASubLabelDestroyedElsewhere)
{
    Fixture f;
    // Were the label still counted after its deletion, this caption would widen the rectangle
    // checked below from 76 to 118.
    f.display->DisplayLabel2()->SetCaption("C");
    delete f.display->DisplayLabel2();
    EXPECT_EQ(f.display->DisplayLabel2(), nullptr);
    // Without a label to place, the call leaves the stored position as it was.
    f.display->SetLabelPosition(1, TqvLabelPosition::lpQvAbove);
    EXPECT_EQ(f.display->LabelPosition2(), TqvLabelPosition::lpQvRightBottom);
    EXPECT_EQ(f.display->GetGlobalClientRect(), (TRect{0, 0, 76, 45}));
    // Nothing is expected of this call but that it gets through without the deleted label.
    f.display->SetBounds(0, 0, 50, 20);
}

TEST(LabeledDisplay, SubLabelsGoWithTheDisplay)
{
    QWidget parent;
    auto* display = new TqvLabeledDisplay(&parent);
    // QPointer turns null when its object is destroyed, which lets the test look after the delete.
    QPointer<TqvBoundLabel> label = display->DisplayLabel();
    display->setParent(&parent);
    EXPECT_EQ(label->parentWidget(), &parent);
    delete display;
    EXPECT_TRUE(label.isNull());

    // Owned but never placed: the owner frees both.
    auto owner = std::make_unique<QObject>();
    // The owner is a plain QObject, so there is no parent widget to free the labels.
    auto* unplaced = new TqvLabeledDisplay(owner.get());
    QPointer<TqvBoundLabel> unplacedLabel = unplaced->DisplayLabel2();
    owner.reset();
    EXPECT_TRUE(unplacedLabel.isNull());
}

TEST(LabeledDisplay, SubLabelsFollowParentVisibilityAndEnabledState)
{
    QWidget first;
    QWidget second;
    // isVisible() also needs the ancestors shown, so both windows are opened first.
    first.show();
    second.show();
    auto* display = new TqvLabeledDisplay(&first);
    display->setParent(&first);
    display->show();
    EXPECT_TRUE(display->DisplayLabel()->isVisible());
    EXPECT_TRUE(display->DisplayLabel2()->isVisible());

    display->hide();
    EXPECT_FALSE(display->DisplayLabel()->isVisible());
    EXPECT_FALSE(display->DisplayLabel2()->isVisible());
    display->show();
    EXPECT_TRUE(display->DisplayLabel2()->isVisible());

    display->setParent(&second);
    EXPECT_EQ(display->DisplayLabel()->parentWidget(), &second);
    EXPECT_EQ(display->DisplayLabel2()->parentWidget(), &second);
    // Qt hides a widget whose parent changes, so the label must have been shown again.
    EXPECT_TRUE(display->DisplayLabel()->isVisible());

    display->setEnabled(false);
    EXPECT_FALSE(display->DisplayLabel()->isEnabled());
    EXPECT_TRUE(display->DisplayLabel2()->isEnabled());
    display->setEnabled(true);
    EXPECT_TRUE(display->DisplayLabel()->isEnabled());
    delete display;
}

TEST(LabeledDisplay, DisabledCaptionLabelIsGreyed)
{
    QWidget parent;
    parent.resize(200, 100);
    auto* display = new TqvLabeledDisplay(&parent);
    display->setParent(&parent);
    display->SetBounds(50, 40, 76, 23);
    display->DisplayLabel()->SetCaption("WWWW");
    display->DisplayLabel2()->SetCaption("WWWW");
    display->setEnabled(false);
    // The labels are siblings of the display, so rendering the display would leave them out.
    QImage caption = test::Render(*display->DisplayLabel());
    QImage unit = test::Render(*display->DisplayLabel2());
    const QRect all1(QPoint(0, 0), caption.size());
    const QRect all2(QPoint(0, 0), unit.size());
    EXPECT_TRUE(test::HasColour(caption, all1, clBtnShadow));
    EXPECT_FALSE(test::HasColour(unit, all2, clBtnShadow));
    EXPECT_TRUE(test::HasColour(unit, all2, clBlack));
}
