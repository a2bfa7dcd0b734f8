#pragma once

// What the placement tests of the program's windows share: whether the
// window system holds a window where Qt put it, and a window moved about
// onto a point.
#include "core/Geral.h"

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace test {

// Whether the window system has the window where the widget is.
inline bool Settled(QWidget* window)
{
    return window->windowHandle() && window->windowHandle()->geometry() == window->geometry();
}

// Moves a top-level window so that its frame is centred on the point, as
// near as the window system puts it; returns where its frame's centre is.
inline QPoint CentreWindowNear(QWidget& window, QPoint centre)
{
    window.move(window.pos() + centre - WindowFrame(&window).center());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Settled(&window) && (WindowFrame(&window).center() - centre).manhattanLength() <= 4; },
        20000));
    return WindowFrame(&window).center();
}

} // namespace test
