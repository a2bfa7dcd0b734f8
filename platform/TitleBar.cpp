/*
 * Adds five bar heights to the measured bold title, so a 200 pixel title and a 30 pixel bar give
 * 350, uncapped when the window has no screen.
 */
#include "platform/TitleBar.h"

#include <QFont>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

int TitleBarWidth(const QWidget* window)
{
    QFont font = window->font();
    font.setBold(true);
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int width = QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 5 * bar;
    const QScreen* screen = window->screen();
    return screen ? std::min(width, screen->availableGeometry().width()) : width;
}
