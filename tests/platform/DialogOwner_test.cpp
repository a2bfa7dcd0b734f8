// The window a box or dialog belongs to, for the window manager's stacking.
#include "platform/DialogOwner.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

TEST(DialogOwner, AWindowHeldElsewhereStandsAboveTheActiveWindowWithoutBeingTakenOver)
{
    auto main = std::make_unique<QMainWindow>();
    main->showMaximized();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QDialog held;
    StandAboveDialogOwner(&held);
    held.show();
    EXPECT_EQ(held.parentWidget(), nullptr);
    ASSERT_NE(held.windowHandle(), nullptr);
    EXPECT_EQ(held.windowHandle()->transientParent(), main->windowHandle());
    // The window it stood above may go first: the held one stays its
    // holder's to free.
    main.reset();
    EXPECT_TRUE(held.isVisible());
    EXPECT_EQ(held.windowHandle()->transientParent(), nullptr);
}

// Just after a modal window shows, the window system may still report the
// window under it active: the modal window is the one in use.
TEST(DialogOwner, AModalWindowStandsForTheWindowItBlocks)
{
    QMainWindow main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QDialog modal(&main);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::setActiveWindow(&main);
    ASSERT_EQ(QApplication::activeWindow(), &main);
    EXPECT_EQ(DialogOwner(), &modal);
    // A window shown above it, as a box is, stays the one in use.
    QDialog above;
    StandAboveDialogOwner(&above);
    above.show();
    QApplication::setActiveWindow(&above);
    EXPECT_EQ(DialogOwner(), &above);
}
