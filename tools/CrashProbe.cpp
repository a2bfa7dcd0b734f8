// A small program that fails on purpose, for the crash reporter's tests:
//   crash_probe notify     an event handler of a dialog throws; the program
//                          carries on and ends with 0
//   crash_probe terminate  an exception escapes a thread (std::terminate)
//   crash_probe signal     the program receives SIGSEGV
// It runs the program's own application object, crash reporter and global
// data module, so its reports are those the viewer writes.
#include "core/Application.h"
#include "core/CrashReporter.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

class ThrowingDialog : public QDialog {
public:
    ThrowingDialog() { setObjectName(QStringLiteral("frmProbe")); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw Exception("thrown by an event handler");
        return QDialog::event(e);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.SetTitle("Crash Probe");
    CrashReporter().Install();
    dmGlobal = new TdmGlobal(&app);
    const char* mode = argc > 1 ? argv[1] : "";

    if (std::strcmp(mode, "notify") == 0) {
        ThrowingDialog dialog;
        QCoreApplication::postEvent(&dialog, new QEvent(QEvent::User));
        QTimer::singleShot(100, &app, [] { QCoreApplication::exit(0); });
        const int code = app.exec();
        std::printf("continued after the exception\n");
        delete dmGlobal;
        CrashReporter().Uninstall();
        return code;
    }
    if (std::strcmp(mode, "terminate") == 0) {
        std::thread([] { throw Exception("escaped from a thread"); }).join();
        return 0;
    }
    if (std::strcmp(mode, "signal") == 0) {
        std::raise(SIGSEGV);
        return 0;
    }
    std::fprintf(stderr, "usage: crash_probe notify|terminate|signal\n");
    return 2;
}
