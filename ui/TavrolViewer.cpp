// The program entry: brings the viewer up in a fixed order behind the splash
// screen (the splash screen, the global data module, the main window, the
// model registry; the window and the registry each advance the splash once)
// and runs the event loop until the main window closes.
//
// For tests, TAVROL_STARTUP_FAULT=<step> makes a step fail with an exception
// before it runs (step: splash, dmGlobal, Form1, ManipulaModelos); with
// "<step>:other" the step throws an object that is not an exception, and
// TAVROL_EXIT_AFTER_START=1 ends the event loop as soon as it runs.
#include "core/Application.h"
#include "core/CrashReporter.h"
#include "core/SplashProgress.h"
#include "core/UdmGlobal.h"
#include "platform/DescriptorLimit.h"
#include "platform/Exception.h"
#include "platform/HeapPolicy.h"
#include "platform/ProgramLauncher.h"
#include "platform/Win1252.h"
#include "ui/AlarmesVirtuais.h"
#include "ui/InterfaceUsuario.h"
#include "ui/Splash.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VirtualAlarmDialog.h"

#include <QProgressBar>
#include <QString>

#include <cstdio>

#include <memory>
#include <string>

namespace {

// Fails the step named by TAVROL_STARTUP_FAULT (tests of the failure path).
void InjectedFault(const char* step)
{
    const QString fault = qEnvironmentVariable("TAVROL_STARTUP_FAULT");
    if (fault == QString::fromLatin1(step))
        throw Exception(std::string("Start-up fault injected at ") + step);
    if (fault == QString::fromLatin1(step) + QStringLiteral(":other"))
        throw 42;
}

int StartUp(TApplication& app)
{
    InjectedFault("splash");
    std::unique_ptr<TfrmSplash> splash(new TfrmSplash(nullptr));
    frmSplash = splash.get();
    SplashProgress = splash.get();
    struct SplashGone {
        ~SplashGone()
        {
            frmSplash = nullptr;
            SplashProgress = nullptr;
        }
    } splashGone;
    frmSplash->ProgressBar->setMaximum(3);
    frmSplash->show();
    frmSplash->repaint();
    frmSplash->StepProgress();

    InjectedFault("dmGlobal");
    dmGlobal = new TdmGlobal(&app);
    // The viewers' virtual-alarm edit shows the real dialog.
    TfrmAlarmesVirtuais::Install();

    InjectedFault("Form1");
    Form1 = new TForm1(nullptr);
    InjectedFault("ManipulaModelos");
    ManipulaModelos = new TManipulaModelos(&app);

    // A position past the maximum shows the bar filled.
    frmSplash->ProgressBar->setValue(frmSplash->ProgressBar->maximum());
    frmSplash->hide();
    splash.reset();

    // One line for whoever started the program: where it keeps its data.
    const std::string started = "Tavrol Viewer started its global data module (language " +
                                std::to_string(dmGlobal->CurrentLanguage) + ", data folder " + dmGlobal->DataFolder +
                                ", crash reports in " + dmGlobal->CrashFolder + ").";
    std::fprintf(stdout, "%s\n", win1252::ToUtf8(started).c_str());
    std::fflush(stdout);

    Form1->show();
    if (qEnvironmentVariable("TAVROL_EXIT_AFTER_START") == QStringLiteral("1"))
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return app.exec();
}

// Frees what start-up made, the last made first.
void ShutDown()
{
    SetVirtualAlarmDialogFactory({});
    delete ManipulaModelos;
    ManipulaModelos = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete dmGlobal;
    dmGlobal = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything is open: every GPRS module connection takes a socket
    // and a thread's wake-up descriptor, and the usual soft limit of 1024
    // would run out at about 500 of them (the module server keeps a reserve
    // of its own below whatever limit there is). The programs the viewer
    // starts get the limit it found (ProgramLauncher).
    if (!RaiseDescriptorLimit())
        std::fprintf(stderr, "The limit of open files could not be raised to the system's hard limit.\n");
    // Before any thread runs: memory that a large reply took goes back to
    // the system once the reply is done with (platform/HeapPolicy.h).
    FixAllocatorThresholds();
    // Without a display the program still starts, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    // Addresses opened on the desktop, the plug-ins' included, start the
    // opener through the launcher; one whose opener did not start is told
    // in the main window's box.
    const TDesktopOpening desktopOpening(&TForm1::TellAddressNotOpened);
    app.SetTitle("Tavrol Viewer");
    app.HelpFile = "Tavrol.chm";
    CrashReporter().Install();

    int exitCode = 0;
    try {
        exitCode = StartUp(app);
    } catch (...) {
        // A failed start-up is reported like any unhandled exception and
        // ends the program with a failure code, without an event loop.
        TApplication::ShowException(std::current_exception());
        exitCode = 1;
    }
    ShutDown();
    CrashReporter().Uninstall();
    return exitCode;
}
