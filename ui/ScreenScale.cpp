/*
 * Converts lengths designed for 96 pixels per inch to the primary screen's density, which a
 * positive test value overrides.
 */
#include "ui/ScreenScale.h"

#include "platform/Vcl.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace {
int g_pixelsPerInchForTests = 0;
}

int ScreenPixelsPerInch()
{
    if (g_pixelsPerInchForTests > 0)
        return g_pixelsPerInchForTests;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

int ScaledToScreen(int designPixels)
{
    // At 120 pixels per inch a design length of 100 becomes 100 * 120 / 96 = 125.
    return MulDiv(designPixels, ScreenPixelsPerInch(), 96);
}

void SetScreenPixelsPerInchForTests(int pixelsPerInch)
{
    g_pixelsPerInchForTests = pixelsPerInch;
}
