// Where the dialogs go: centred on their owner's window, the whole frame on
// the screen's available area.
#include "core/Geral.h"
#include "tests/support/WindowPlacement.h"

#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

TEST(CentreOnOwner, CentredWithinMovesARectangleTheLeastThatKeepsItInTheArea)
{
    // The area spans x 0 to 799 and y 30 to 599, as QRect counts the last pixel in.
    const QRect area(0, 30, 800, 570); // a panel above
    const struct {
        const char* name;
        QPoint centre;
        QSize size;
        QRect expected;
    } cases[] = {
        {"in the middle, odd sizes", QPoint(400, 300), QSize(201, 101), QRect(300, 250, 201, 101)},
        {"in the middle, even sizes", QPoint(400, 300), QSize(200, 100), QRect(301, 251, 200, 100)},
        {"past the left edge", QPoint(50, 300), QSize(200, 100), QRect(0, 251, 200, 100)},
        {"past the top edge, under the panel", QPoint(400, 40), QSize(200, 100), QRect(301, 30, 200, 100)},
        {"past the right edge", QPoint(780, 300), QSize(200, 100), QRect(600, 251, 200, 100)},
        {"past the bottom edge", QPoint(400, 590), QSize(200, 100), QRect(301, 500, 200, 100)},
        {"past the top-left corner, far", QPoint(-900, -900), QSize(200, 100), QRect(0, 30, 200, 100)},
        {"past the bottom-right corner", QPoint(790, 595), QSize(200, 100), QRect(600, 500, 200, 100)},
        {"wider and taller than the area: its top-left corner inside", QPoint(400, 300), QSize(1000, 700),
         QRect(0, 30, 1000, 700)},
        {"the area's own size", QPoint(10, 10), QSize(800, 570), area},
    };
    // A width of 201 centred on 400 starts at 400 - 100 = 300. A width of 200 has no middle pixel,
    // and QRect rounds its centre down, so it starts at 400 - 99 = 301. At the right edge, a
    // centre of 780 would give 681 to 880, so the left moves back to 800 - 200 = 600. When the
    // size exceeds the area, the top-left corner wins and the rest hangs out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CentredWithin(c.centre, c.size, area), c.expected);
    }
    // Without an area, only centred.
    EXPECT_EQ(CentredWithin(QPoint(-50, -50), QSize(21, 11), QRect()), QRect(-60, -55, 21, 11));
    // An empty area means no limits, so negative positions stand: a width of 21 runs from -60 to
    // -40, with its centre at -50.
    EXPECT_EQ(CentredWithin(QPoint(-50, -50), QSize(21, 11), QRect()).center(), QPoint(-50, -50));
}

namespace {

// A dialog that places itself as the program's dialogs do.
class CentredDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        // Runs at every showing, so a dialog that is hidden and shown again is placed anew for its
        // present size and owner.
        CentreOnOwner(this);
        QDialog::showEvent(event);
    }
};

using test::Settled;

class CentreOnOwnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        owner.setGeometry(150, 120, 500, 360);
        owner.show();
        // The window manager adds the frame when the window appears, so the owner's frame can be
        // relied on only after this. A failure here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    QRect Area() const { return owner.screen()->availableGeometry(); }
    // Returns a centre for the tests to compare with, since the window manager may not put the
    // owner exactly where it was asked to go.
    QPoint CentreOwnerNear(QPoint centre) { return test::CentreWindowNear(owner, centre); }

    QWidget owner;
};

} // namespace

// The whole frame, title bar included, is centred on the owner's frame, and
// gives way at the screen's edges only as far as it must.
TEST_F(CentreOnOwnerTest, ADialogsFrameIsCentredOnItsOwnersAndWhollyOnTheScreen)
{
    const QRect area = Area();
    // Each case has its own check, as an edge changes only the direction in which the dialog would
    // stick out. Below the screen, for instance, the bottom edges meet while x stays centred on
    // the owner.
    const struct {
        const char* name;
        QPoint ownerCentre;
        std::function<void(const QRect& frame, QPoint centre)> expect;
    } cases[] = {
        {"owner in the middle", area.center(),
         [](const QRect& frame, QPoint centre) { EXPECT_EQ(frame.center(), centre); }},
        {"owner centred near the top-left corner", area.topLeft() + QPoint(30, 20),
         [&](const QRect& frame, QPoint) { EXPECT_EQ(frame.topLeft(), area.topLeft()); }},
        {"owner mostly below the screen", QPoint(area.center().x() - 40, area.bottom() + 120),
         [&](const QRect& frame, QPoint centre) {
             EXPECT_EQ(frame.bottom(), area.bottom());
             EXPECT_EQ(frame.center().x(), centre.x());
         }},
        {"owner mostly left of the screen", QPoint(area.left() - 150, area.center().y() + 25),
         [&](const QRect& frame, QPoint centre) {
             EXPECT_EQ(frame.left(), area.left());
             EXPECT_EQ(frame.center().y(), centre.y());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint centre = CentreOwnerNear(c.ownerCentre);
        // A new dialog for each case, so no position is carried over from the one before.
        CentredDialog dialog(&owner);
        dialog.resize(260, 150);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Being exposed does not mean that the final position and frame have arrived, so the
        // geometry is read only once it has settled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Settled(&dialog); }));
        const QRect frame = WindowFrame(&dialog);
        // The size is that of the contents without the frame, and placing the dialog must not
        // change it.
        EXPECT_EQ(dialog.size(), QSize(260, 150));
        EXPECT_TRUE(area.contains(frame));
        c.expect(frame, centre);
    }
}

// CentreOnOwner only moves a dialog: one sized by its layout still takes the
// size its contents ask for each time it shows.
TEST_F(CentreOnOwnerTest, ADialogSizedByItsLayoutStillFollowsItsContents)
{
    CentredDialog dialog(&owner);
    auto* text = new QLabel(QStringLiteral("Short"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(text);
    // The second text is much longer, so a dialog that kept its first size would no longer match
    // its size hint.
    for (const QString& shown : {QStringLiteral("Short"),
                                 QStringLiteral("A text of a good many more words than the first one was")}) {
        SCOPED_TRACE(shown.toStdString());
        text->setText(shown);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.size(), dialog.sizeHint());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Settled(&dialog); }));
        EXPECT_EQ(WindowFrame(&dialog).center(), WindowFrame(&owner).center());
        // Hidden so that the next pass is a real showing, with a new show event and a new size.
        dialog.hide();
    }
    // Qt sets this attribute once a widget is given an explicit size, and from then on no longer
    // fits it to its layout on showing. Placing the dialog by resize or setGeometry instead of a
    // move would set it.
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_Resized));
}
