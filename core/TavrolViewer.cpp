// The program entry: brings the viewer up in a fixed order behind the splash
// screen and runs the event loop until the main window closes.
//
// The splash screen, the main window and the model registry come with their
// own libraries; the build defines TAVROL_HAS_SPLASH, TAVROL_HAS_MAIN_WINDOW
// and TAVROL_HAS_MODEL_REGISTRY once their headers exist, and the entry
// expects of them:
//   ui/Splash.h                  class TfrmSplash : public QWidget, public ISplashProgress
//                                (core/SplashProgress.h), TfrmSplash(QWidget* owner),
//                                QProgressBar* ProgressBar, global TfrmSplash* frmSplash;
//   ui/InterfaceUsuario.h        class TForm1 : public QWidget (a QMainWindow), TForm1(QWidget* owner),
//                                global TForm1* Form1;
//   viewers/ManipulaModelosVwr.h class TManipulaModelos : public QObject,
//                                TManipulaModelos(QObject* owner), global TManipulaModelos* ManipulaModelos.
// The main window's and the model registry's constructors each advance the
// splash screen once (StepSplashProgress). A global is set when its
// constructor has returned.
//
// For tests, TAVROL_STARTUP_FAULT=<step> makes a step fail with an exception
// before it runs (step: splash, dmGlobal, Form1, ManipulaModelos); with
// "<step>:other" the step throws an object that is not an exception.
#include "core/Application.h"
#include "core/CrashReporter.h"
#include "core/SkinMessage.h"
#include "core/SplashProgress.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/Win1252.h"
#include "ui/AlarmesVirtuais.h"

#if defined(TAVROL_HAS_SPLASH)
#include "ui/Splash.h"
#include <QProgressBar>
#endif
#if defined(TAVROL_HAS_MAIN_WINDOW)
#include "ui/InterfaceUsuario.h"
#endif
#if defined(TAVROL_HAS_MODEL_REGISTRY)
#include "viewers/ManipulaModelosVwr.h"
#endif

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

// What this build does not start yet, said plainly.
void TellWhatIsMissing()
{
    std::string missing;
#if !defined(TAVROL_HAS_SPLASH)
    missing += "\n- the splash screen";
#endif
#if !defined(TAVROL_HAS_MAIN_WINDOW)
    missing += "\n- the main window: it cannot open data files, connect to monitoring servers or GPRS modules, "
               "or show instruments and alarms";
#endif
#if !defined(TAVROL_HAS_MODEL_REGISTRY)
    missing += "\n- the instrument viewers (model registry)";
#endif
    std::string text = "Tavrol Viewer started its global data module (language " +
                       std::to_string(dmGlobal->CurrentLanguage) + ", data folder " + dmGlobal->DataFolder +
                       ", crash reports in " + dmGlobal->CrashFolder + ").";
    if (!missing.empty())
        text += "\nThis build does not have yet:" + missing;
#if !defined(TAVROL_HAS_MAIN_WINDOW)
    text += "\nWithout a main window there is nothing to run: the program ends here.";
#endif
    std::fprintf(stdout, "%s\n", win1252::ToUtf8(text).c_str());
    std::fflush(stdout);
    if (!missing.empty() && TMessageService::DisplayAvailable())
        dmGlobal->SkinMsg->MessageDlg(text, "Tavrol Viewer", mtInformation, {mbOK});
}

int StartUp(TApplication& app)
{
#if defined(TAVROL_HAS_SPLASH)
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
#endif

    InjectedFault("dmGlobal");
    dmGlobal = new TdmGlobal(&app);
    // The viewers' virtual-alarm edit shows the real dialog.
    TfrmAlarmesVirtuais::Install();

    InjectedFault("Form1");
#if defined(TAVROL_HAS_MAIN_WINDOW)
    Form1 = new TForm1(nullptr);
#endif
    InjectedFault("ManipulaModelos");
#if defined(TAVROL_HAS_MODEL_REGISTRY)
    ManipulaModelos = new TManipulaModelos(&app);
#endif

#if defined(TAVROL_HAS_SPLASH)
    // A position past the maximum shows the bar filled.
    frmSplash->ProgressBar->setValue(frmSplash->ProgressBar->maximum());
    frmSplash->hide();
    splash.reset();
#endif

    TellWhatIsMissing();
#if defined(TAVROL_HAS_MAIN_WINDOW)
    Form1->show();
    return app.exec();
#else
    return 0;
#endif
}

// Frees what start-up made, the last made first.
void ShutDown()
{
    SetVirtualAlarmDialogFactory({});
#if defined(TAVROL_HAS_MODEL_REGISTRY)
    delete ManipulaModelos;
    ManipulaModelos = nullptr;
#endif
#if defined(TAVROL_HAS_MAIN_WINDOW)
    delete Form1;
    Form1 = nullptr;
#endif
    delete dmGlobal;
    dmGlobal = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display the program still starts, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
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
