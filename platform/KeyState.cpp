#include "platform/KeyState.h"

#include <QGuiApplication>

#include <utility>

namespace {

std::function<bool()>& Probe()
{
    static std::function<bool()> probe;
    return probe;
}

} // namespace

bool CtrlKeyDown()
{
    if (Probe())
        return Probe()();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool ShiftKeyDown()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

std::function<bool()> SetCtrlKeyProbe(std::function<bool()> probe)
{
    return std::exchange(Probe(), std::move(probe));
}
