/*
 * Sounds the installed handler if there is one, otherwise the application's beep, and stays silent
 * when the running application object is no QApplication.
 */
#include "platform/Beep.h"

#include <QApplication>

#include <utility>

namespace {

std::function<void()>& Handler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void Beep()
{
    if (Handler()) {
        Handler()();
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

std::function<void()> SetBeepHandler(std::function<void()> handler)
{
    return std::exchange(Handler(), std::move(handler));
}
