/*
 * Asks the keyboard for Ctrl and Shift at the moment of the call; a probe, when set, answers for
 * Ctrl alone.
 */
#include "platform/KeyState.h"

#include <QGuiApplication>

#include <utility>

namespace {

std::function<bool()>& Probe()
{
    static std::function<bool()> probe;
    return probe;
}

// Whether the keyboard holds the modifier now; never without a GUI application.
bool ModifierDown(Qt::KeyboardModifier modifier)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}

} // namespace

bool CtrlKeyDown()
{
    if (Probe())
        return Probe()();
    return ModifierDown(Qt::ControlModifier);
}

bool ShiftKeyDown()
{
    return ModifierDown(Qt::ShiftModifier);
}

std::function<bool()> SetCtrlKeyProbe(std::function<bool()> probe)
{
    // The old probe is handed back so that the caller can put it in place again.
    return std::exchange(Probe(), std::move(probe));
}
