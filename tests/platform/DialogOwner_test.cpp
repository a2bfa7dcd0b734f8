// The window a box or dialog belongs to, for the window manager's stacking.
#include "platform/DialogOwner.h"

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
