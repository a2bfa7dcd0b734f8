/*
 * Sends exceptions from event handlers and from outside the event loop to the crash reporter, and
 * stores the program's title.
 */
#include "core/Application.h"

#include "core/CrashReporter.h"
#include "platform/Exception.h"

#include <clocale>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    std::setlocale(LC_NUMERIC, "C");
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Caught here because Qt does not support exceptions passing through its event loop. The
        // false below reports the event as not handled.
        CrashReporter().HandleException(std::current_exception(), receiver);
        return false;
    }
}

namespace {

// Set once by start-up, before any other thread runs.
std::string& StoredTitle()
{
    static std::string title;
    return title;
}

} // namespace

void TApplication::SetTitle(const std::string& title)
{
    StoredTitle() = title;
}

std::string TApplication::Title()
{
    return StoredTitle();
}

void TApplication::ShowException(std::exception_ptr error, QObject* related)
{
    try {
        // Throwing it again is how the type behind the pointer is found; the pointer must not be
        // null.
        std::rethrow_exception(error);
    } catch (const std::exception&) {
        CrashReporter().HandleException(error, related);
    } catch (...) {
        CrashReporter().HandleException(std::make_exception_ptr(Exception("")), related);
    }
}
