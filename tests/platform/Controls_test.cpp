/*
 * Tests the platform's controls as live Qt widgets: docking, ownership and lookup by name, the
 * timer, and the skin's panel, bevel, list view, check box and edit, with the scroll box. Painting
 * is checked by rendering a widget onto a green image and reading single pixels, where green means
 * that nothing was painted. Many changes of layout reach the widgets as events, so the tests show
 * a widget and process events before they read sizes or scroll positions. The widgets need a
 * QApplication that exists before the tests run.
 */
#include "platform/Align.h"
#include "platform/Component.h"
#include "platform/Label.h"
#include "platform/ScrollBox.h"
#include "platform/Timer.h"
#include "platform/bsSkinBevel.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinListView.h"
#include "platform/bsSkinPanel.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <random>

namespace {

QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(QColor(0, 255, 0));
    // DrawChildren alone leaves out the window background that the default flags would paint,
    // which would cover the green in places the widget does not paint itself.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The parent owns the child and deletes it, so a test with its parent on the stack has nothing to
// free.
QWidget* Child(QWidget* parent, const QRect& geometry)
{
    auto* child = new QWidget(parent);
    child->setGeometry(geometry);
    return child;
}

} // namespace

TEST(Align, ChildrenDockToTheSidesInOrder)
{
    QWidget parent;
    parent.resize(300, 200);
    QWidget* top1 = Child(&parent, QRect(0, 0, 10, 40));
    QWidget* top2 = Child(&parent, QRect(0, 1000, 10, 30)); // lands below the existing rows
    QWidget* bottom = Child(&parent, QRect(0, 0, 10, 5));
    QWidget* right = Child(&parent, QRect(0, 0, 200, 10));
    QWidget* client = Child(&parent, QRect(0, 0, 1, 1));
    // top2 is aligned before top1 and still has to end below it: the order of these calls does not
    // decide the order of the rows.
    SetAlign(top2, TAlign::alTop);
    SetAlign(top1, TAlign::alTop);
    SetAlign(bottom, TAlign::alBottom);
    SetAlign(right, TAlign::alRight);
    SetAlign(client, TAlign::alClient);
    // The two top rows take 40 + 30 = 70 and the bottom one 5, which leaves 200 - 75 = 125 in
    // height for the right child. That one keeps its width of 200, so the client gets the
    // remaining 100.
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 300, 40));
    EXPECT_EQ(top2->geometry(), QRect(0, 40, 300, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 195, 300, 5));
    EXPECT_EQ(right->geometry(), QRect(100, 70, 200, 125));
    EXPECT_EQ(client->geometry(), QRect(0, 70, 100, 125));

    parent.show();
    // A hidden child gives up its room: top2 moves up to 0, and the right child then starts at 30
    // with a height of 200 - 30 - 5 = 165.
    top1->hide();
    QApplication::processEvents();
    EXPECT_EQ(top2->geometry(), QRect(0, 0, 300, 30));
    parent.resize(400, 200);
    QApplication::processEvents();
    EXPECT_EQ(right->geometry(), QRect(200, 30, 200, 165));
}

TEST(Align, LeftAlignedChildrenLineUpInCreationOrder)
{
    QWidget parent;
    parent.resize(300, 40);
    std::vector<QWidget*> leds;
    for (int i = 0; i < 4; ++i) {
        auto* led = new QWidget;
        led->setGeometry(200, 0, 40, 10);
        // Set before the child has a parent, so the alignment has to be remembered and applied
        // once setParent() puts the child into one.
        SetAlign(led, TAlign::alLeft);
        led->setParent(&parent);
        leds.push_back(led);
    }
    // The children all ask for x 200 but end at 0, 40, 80 and 120. They keep their width and take
    // the parent's full height of 40.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(leds[i]->geometry(), QRect(40 * i, 0, 40, 40)) << i;
}

TEST(Component, OwnerFindsAndFreesItsComponents)
{
    auto owner = std::make_unique<QWidget>();
    auto* placed = new TLabel(owner.get());
    placed->setObjectName(QStringLiteral("Caption"));
    auto* elsewhere = new TLabel(owner.get());
    elsewhere->setObjectName(QStringLiteral("Unit"));
    QWidget other;
    // Parent and owner are separate: the label moves into another widget but still belongs to its
    // first owner, which is why the lookups and the count of 2 below include it.
    elsewhere->setParent(&other);
    EXPECT_EQ(GetOwner(placed), owner.get());
    // Names are compared without regard to case.
    EXPECT_EQ(FindComponent(owner.get(), "caption"), placed);
    EXPECT_EQ(FindComponent(owner.get(), "UNIT"), elsewhere);
    EXPECT_EQ(FindComponent(owner.get(), "none"), nullptr);
    EXPECT_EQ(OwnedComponents(owner.get()).size(), 2u);
    // A name asked again follows renames and changes of owner.
    elsewhere->setObjectName(QStringLiteral("Label2"));
    EXPECT_EQ(FindComponent(owner.get(), "Unit"), nullptr);
    EXPECT_EQ(FindComponent(owner.get(), "label2"), elsewhere);
    QObject otherOwner;
    SetOwner(elsewhere, &otherOwner);
    EXPECT_EQ(FindComponent(owner.get(), "Label2"), nullptr);
    EXPECT_EQ(FindComponent(&otherOwner, "Label2"), elsewhere);
    SetOwner(elsewhere, owner.get());
    EXPECT_EQ(FindComponent(owner.get(), "Label2"), elsewhere);
    delete placed;
    EXPECT_EQ(FindComponent(owner.get(), "Caption"), nullptr);
    // The QPointer turns null when the label is deleted. This shows that freeing the owner frees
    // the label too, although its Qt parent is another widget that still lives.
    QPointer<TLabel> watch = elsewhere;
    owner.reset();
    EXPECT_TRUE(watch.isNull());
}

// An owner that outlives its components (the page that shows the panels of
// every connection) keeps no entry for those freed, widgets or not, nor for
// one freed after it moved to another owner.
TEST(Component, AnOwnerHoldsNoEntryForComponentsFreedBeforeIt)
{
    QWidget owner;
    QObject otherOwner;
    for (int i = 0; i < 20; ++i) {
        delete new TLabel(&owner);
        auto* plain = new QObject;
        // The plain object has no Qt parent, so its owner comes from this call alone, and deleting
        // it must still remove the entry.
        SetOwner(plain, &owner);
        delete plain;
        auto* moved = new TLabel(&owner);
        SetOwner(moved, &otherOwner);
        delete moved;
    }
    // One entry left behind per round would add up to 20 here.
    EXPECT_EQ(ComponentListLength(&owner), 0u);
    EXPECT_EQ(ComponentListLength(&otherOwner), 0u);
    auto* kept = new TLabel(&owner);
    kept->setObjectName(QStringLiteral("Kept"));
    EXPECT_EQ(ComponentListLength(&owner), 1u);
    EXPECT_EQ(FindComponent(&owner, "kept"), kept);
}

TEST(Timer, IntervalZeroNeverTicks)
{
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    // Unlike a QTimer, where 0 fires on each pass of the event loop, an interval of 0 means no
    // ticks. The timer still counts as enabled, so the later SetInterval(10) sets it going without
    // another SetEnabled().
    timer.SetInterval(0);
    timer.SetEnabled(true);
    QTest::qWait(60);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.Enabled());
    timer.SetInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 5000));
    timer.SetEnabled(false);
    // Taken after the stop and compared after a wait of several intervals, so a tick that still
    // came would show.
    const int stopped = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, stopped);
}

TEST(SkinPanel, ClickBorderAndTransparency)
{
    TbsSkinPanel panel;
    panel.resize(100, 40);
    const TbsSkinElement& e = TbsSkinData::BuiltIn().Element("panel");
    QImage image = Render(panel);
    // The frame is one pixel wide: it covers x 0, and the contents shrink from 100 x 40 to 98 x
    // 38.
    EXPECT_EQ(image.pixelColor(0, 20), e.Frame);
    EXPECT_EQ(image.pixelColor(50, 20), e.Face);
    EXPECT_EQ(panel.contentsRect(), QRect(1, 1, 98, 38));
    panel.SetBorderStyle(TbsSkinBorderStyle::bvNone);
    EXPECT_EQ(panel.contentsRect(), QRect(0, 0, 100, 40));
    panel.SetTransparentMode(true);
    image = Render(panel);
    // Green is the fill of the image, so the transparent panel painted nothing here.
    EXPECT_EQ(image.pixelColor(50, 20), QColor(0, 255, 0));

    panel.show();
    QApplication::processEvents();
    QObject* sender = nullptr;
    panel.OnClick = [&](QObject* s) { sender = s; };
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(sender, &panel);
}

TEST(SkinBevel, BottomLineIsShadowOverLight)
{
    TbsSkinBevel bevel;
    bevel.resize(50, 5);
    bevel.SetShape(TBevelShape::bsBottomLine);
    const QImage image = Render(bevel);
    const TbsSkinElement& e = TbsSkinData::BuiltIn().Element("bevel");
    // At a height of 5 the line takes the last two rows, 3 for the shadow and 4 for the light, and
    // row 1 stays unpainted.
    EXPECT_EQ(image.pixelColor(20, 3), e.Shadow);
    EXPECT_EQ(image.pixelColor(20, 4), e.Light);
    EXPECT_EQ(image.pixelColor(20, 1), QColor(0, 255, 0));
}

TEST(SkinListView, SortStaysInsideTheRowsWhateverTheHandlerSays)
{
    TbsSkinListView list;
    list.AddColumn(TListColumn{"A"});
    for (int i = 0; i < 200; ++i)
        list.AddItem()->SetCaption(std::to_string(i));
    // The fixed seed gives the same answers on each run. Random answers of -1, 0 or 1 are no
    // consistent order, which std::sort requires and without which it may step outside its range.
    std::mt19937 random(7);
    list.OnCompare = [&](QObject*, TListItem*, TListItem*, int, int& result) {
        result = static_cast<int>(random() % 3) - 1;
    };
    list.AlphaSort();
    EXPECT_EQ(list.ItemCount(), 200);
    // One mark per caption: 200 marks in 200 rows mean that no row was lost or doubled.
    std::vector<bool> seen(200);
    for (int i = 0; i < 200; ++i)
        seen[static_cast<std::size_t>(std::stoi(list.Item(i)->Caption()))] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 200);

    // Rows that compare equal keep their order.
    list.ClearItems();
    for (int i = 0; i < 200; ++i)
        list.AddItem()->SetCaption(std::to_string(i));
    // Compares only even with odd, so rows of the same kind are equal. The result is 0, 2 up to
    // 198 and then 1, 3 up to 199; row 100, for example, holds 2 * 0 + 1 = 1.
    list.OnCompare = [](QObject*, TListItem* a, TListItem* b, int, int& result) {
        result = (std::stoi(a->Caption()) % 2) - (std::stoi(b->Caption()) % 2);
    };
    list.AlphaSort();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(std::stoi(list.Item(i)->Caption()), i < 100 ? 2 * i : 2 * (i - 100) + 1) << i;
}

TEST(SkinListView, SortKeepsTheScrollPositionAndTheSelection)
{
    TbsSkinListView list;
    list.AddColumn(TListColumn{"A"});
    list.resize(200, 120);
    // Captions from 1000 to 1099 have equal length, so their order as text is also their order as
    // numbers.
    for (int i = 0; i < 100; ++i)
        list.AddItem()->SetCaption(std::to_string(1000 + i));
    list.show();
    QCoreApplication::processEvents();
    list.Item(40)->setSelected(true);
    // NoUpdate makes the item current without touching the selection set above.
    list.setCurrentItem(list.Item(40), 0, QItemSelectionModel::NoUpdate);
    // Has to follow show() and the events: before the layout the scroll bar has no range, and the
    // value would be cut back.
    list.verticalScrollBar()->setValue(30);
    int compared = 0;
    bool descending = false;
    list.OnCompare = [&](QObject*, TListItem* a, TListItem* b, int, int& result) {
        ++compared;
        result = a->Caption().compare(b->Caption());
        if (descending)
            result = -result;
    };
    // Already in order: nothing moves.
    list.AlphaSort();
    EXPECT_GT(compared, 0);
    EXPECT_EQ(list.verticalScrollBar()->value(), 30);
    EXPECT_EQ(list.Item(40)->Caption(), "1040");
    // A new order: the view stays where it was scrolled to, with its selection.
    descending = true;
    list.AlphaSort();
    EXPECT_EQ(list.Item(0)->Caption(), "1099");
    // The selected row is now at index 1099 - 1040 = 59, but the view must not follow it.
    EXPECT_EQ(list.verticalScrollBar()->value(), 30);
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(static_cast<TListItem*>(list.selectedItems()[0])->Caption(), "1040");
    EXPECT_EQ(static_cast<TListItem*>(list.currentItem())->Caption(), "1040");
}

TEST(ScrollBox, ColourFillsTheBoxButNotItsControls)
{
    QWidget window;
    window.resize(200, 150);
    auto* box = new TScrollBox(&window);
    box->setGeometry(0, 0, 200, 150);
    box->SetColor(Qt::white);
    // Controls go into Content() and not into the box itself.
    auto* control = new QWidget(box->Content());
    control->setGeometry(10, 10, 50, 20);
    // Lets the control paint its own background; otherwise the white behind it would show at its
    // pixel.
    control->setAutoFillBackground(true);
    window.show();
    QCoreApplication::processEvents();
    const QColor controlColour = control->palette().color(QPalette::Window);
    // If the box passed its white on to the control, the two pixel checks below could not tell
    // them apart.
    EXPECT_NE(controlColour, QColor(Qt::white));
    const QImage image = Render(window);
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 15), controlColour);
}

// An auto-size column takes the width the other columns leave, whatever
// changes it: the list's width, a column the user widens, a scroll bar.
TEST(SkinListView, AnAutoSizeColumnTakesTheWidthTheOtherColumnsLeave)
{
    TbsSkinListView list;
    TListColumn first{"A"};
    first.Width = 80;
    TListColumn message{"B"};
    message.Width = 260;
    message.AutoSize = true;
    TListColumn last{"C"};
    last.Width = 100;
    for (const TListColumn& column : {first, message, last})
        list.AddColumn(column);
    list.resize(700, 150);
    list.show();
    QCoreApplication::processEvents();
    // Worked out anew at each call, and from the viewport, so the list's frame and a visible
    // vertical scroll bar are already taken off.
    const auto left = [&list] { return list.viewport()->width() - list.columnWidth(0) - list.columnWidth(2); };
    EXPECT_EQ(list.columnWidth(0), 80);
    EXPECT_EQ(list.columnWidth(2), 100);
    EXPECT_EQ(list.columnWidth(1), left());

    list.resize(1400, 150);
    QCoreApplication::processEvents();
    // The fixed columns take 80 + 100 = 180 of 1400, so the column must have grown far beyond its
    // given 260.
    EXPECT_GT(list.columnWidth(1), 1000);
    EXPECT_EQ(list.columnWidth(1), left());
    EXPECT_EQ(list.columnWidth(2), 100);

    list.header()->resizeSection(0, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.columnWidth(0), 200);
    EXPECT_EQ(list.columnWidth(1), left());

    // Rows enough for a vertical scroll bar: the viewport narrows, no
    // horizontal scroll bar comes.
    for (int i = 0; i < 50; ++i)
        list.AddItem()->SetCaption(std::to_string(i));
    // The scroll bar comes with a later layout, so the test waits for it, two seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&list] { return list.verticalScrollBar()->isVisible(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.columnWidth(1), left());
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());

    // Captions and widths shown again keep it filling the list.
    list.RefreshColumns();
    QCoreApplication::processEvents();
    EXPECT_EQ(list.columnWidth(1), left());
}

TEST(SkinListView, ItemsKeepTheirSubItemsAndChecks)
{
    TbsSkinListView list;
    list.SetCheckBoxes(true);
    TListItem* item = list.AddItem();
    item->SetCaption("row");
    // Writing at index 2 of an item without sub-items fills 0 and 1 with empty texts, hence the
    // count of 3.
    item->SetSubItem(2, "third");
    EXPECT_EQ(item->SubItemCount(), 3);
    EXPECT_EQ(item->SubItems()[0], "");
    EXPECT_FALSE(item->Checked());
    item->SetChecked(true);
    EXPECT_TRUE(item->Checked());
    int data = 5;
    // The item hands back the same pointer. Here it points to a local variable, so the item must
    // not free it.
    item->SetData(&data);
    EXPECT_EQ(item->Data(), &data);
    // The new row pushes the first one down, and Index() follows the position it has now.
    EXPECT_EQ(list.InsertItem(0)->Index(), 0);
    EXPECT_EQ(item->Index(), 1);
}

TEST(SkinControls, CheckBoxClicksOnEverySettingAndEditsFilterKeys)
{
    TbsSkinCheckRadioBox box;
    int clicks = 0;
    box.OnClick = [&](QObject*) { ++clicks; };
    box.SetChecked(false);
    // Sets the value the box already has and still counts as a click, so a handler must not take
    // OnClick as a sign of change.
    box.SetChecked(false);
    EXPECT_EQ(clicks, 2);

    TbsSkinEdit edit;
    edit.show();
    edit.activateWindow();
    (void)QTest::qWaitForWindowActive(&edit);
    // The handler gets the key by reference before it goes into the text: 0 drops it and another
    // character replaces it. So the x goes, the comma becomes a point, and 1x,5 ends as 1.5.
    edit.OnKeyPress = [](QObject*, char& key) {
        if (key == 'x')
            key = 0;
        else if (key == ',')
            key = '.';
    };
    QTest::keyClicks(&edit, QStringLiteral("1x,5"));
    EXPECT_EQ(edit.Text(), "1.5");
}
