// A small program that fails on purpose, for the crash reporter's tests:
//   crash_probe notify     an event handler of a dialog throws; the program
//                          carries on and ends with 0
//   crash_probe terminate  an exception escapes a thread (std::terminate)
//   crash_probe signal     the program receives SIGSEGV
//   crash_probe restart FILE [unstartable]
//                          an event handler throws and the user restarts the
//                          program from the exception box; every box shown
//                          goes to standard output, one line each (its line
//                          feeds written as "\n"). The
//                          program started again writes its arguments into
//                          FILE and ends. With "unstartable" the program
//                          first takes its own file's run permission away.
// It runs the program's own application object, crash reporter and global
// data module, so its reports are those the viewer writes.
#include "core/Application.h"
#include "core/CrashReporter.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"

#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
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

// The restarted program: says with what it was started.
constexpr const char* kRestartedVariable = "CRASH_PROBE_RESTARTED";

int Restarted(int argc, char** argv)
{
    // Whole or not at all: the test reads the file once it is there.
    const QString path = QString::fromLocal8Bit(argv[2]);
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 1; i < argc; ++i)
        file.write(QByteArray(argv[i]) + '\n');
    file.close();
    return file.rename(path) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "restart") == 0 && argc > 2 && qEnvironmentVariableIsSet(kRestartedVariable))
        return Restarted(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    app.SetTitle("Crash Probe");
    CrashReporter().Install();
    dmGlobal = new TdmGlobal(&app);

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
    if (std::strcmp(mode, "restart") == 0 && argc > 2) {
        TMessageScript boxes;
        boxes.Answer(TCrashReporter::actRestart);
        boxes.OnBox = [](const TMessageBox& box) {
            std::string text;
            for (const char c : box.Text)
                text += c == '\n' ? std::string("\\n") : std::string(1, c);
            std::printf("BOX %s | %s\n", box.Title.c_str(), text.c_str());
            std::fflush(stdout);
        };
        if (argc > 3 && std::strcmp(argv[3], "unstartable") == 0)
            QFile::setPermissions(QCoreApplication::applicationFilePath(), QFile::ReadOwner | QFile::WriteOwner);
        qputenv(kRestartedVariable, "1");
        ThrowingDialog dialog;
        QCoreApplication::postEvent(&dialog, new QEvent(QEvent::User));
        QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(0); });
        const int code = app.exec();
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
    std::fprintf(stderr, "usage: crash_probe notify|terminate|signal|restart FILE [unstartable]\n");
    return 2;
}
