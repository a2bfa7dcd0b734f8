#pragma once

#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QObject;
class QTimer;
class QUrl;
class TCrashAssistant;

// How the crash reporter behaves. Nothing is sent anywhere unless a report
// address is set: without one the exception box offers no send button.
struct TCrashSettings {
    bool Enabled = true;
    // A main thread that has not run its event loop for this long is
    // reported as frozen (once per freeze); 0 switches the watch off.
    int FreezeTimeoutMs = 90000;
    // The crash-report file; reports are appended and the file is kept under
    // BugRepFileMaxSize bytes by dropping the oldest reports.
    std::string BugRepFile;
    std::int64_t BugRepFileMaxSize = 1024000;
    bool AutoSave = true;
    bool AutoSend = false;
    // Kept as the program sets it; this reporter takes no timed action.
    int AutoDelay = 0;
    bool ShowSendButton = true;
    bool ShowContinueButton = true;
    bool ShowRestartButton = true;
    bool ShowCloseButton = true;
    // The pages of the send assistant "SendAssistant", in order.
    std::vector<std::string> SendAssistantPages = {"ContactForm", "DetailsForm", "ScrShotForm"};
    // Where the send button mails a report (through the desktop's mail
    // program); empty: sending is not offered.
    std::string MailAddress;
    std::string ScreenShotName = "screenshot.png";
    // The same exception object is reported once.
    bool SuppressRepeats = true;
};

// One exception (or freeze) as the reporter handles it: what the handlers
// read and change before the report is written and the box shown.
class TCrashException {
public:
    TCrashException();
    ~TCrashException();
    TCrashException(const TCrashException&) = delete;
    TCrashException& operator=(const TCrashException&) = delete;

    std::string ExceptClass;
    std::string ExceptMessage; // the exception's own message
    QPointer<QObject> RelatedObject;
    bool Frozen = false;
    bool MainThread = true;
    // Extra report header fields, in order (name, value).
    std::vector<std::pair<std::string, std::string>> BugReportHeader;
    // The texts of the exception box and of sending, by name: "TitleBar",
    // "FrozenMsg", "BitFaultMsg", "SendBtnCaption", "SaveBtnCaption",
    // "PrintBtnCaption", "ShowBtnCaption", "ContinueBtnCaption",
    // "RestartBtnCaption", "CloseBtnCaption", "DetailsBtnCaption",
    // "PleaseWaitTitle", "PleaseWaitText", "MailSubject", "MailBody",
    // "SendBoxTitle", "PrepareAttachMsg", "MxLookupMsg", "ConnectMsg",
    // "SendMailMsg", "FieldsMsg", "SendAttachMsg", "SendFinalizeMsg",
    // "SendFailureMsg", "ExceptMsg" (the box's message) and "StartFailureMsg"
    // (a program that could not be started, named at its "%program%"). They start
    // as the built-in English texts.
    std::map<std::string, std::string> Texts;
    std::string Text(const std::string& name) const;

    // The assistants made for this exception so far (owned), by name.
    TCrashAssistant* GetAssistant(const std::string& name) const;
    std::vector<std::unique_ptr<TCrashAssistant>> Assistants;
};

// The names of the box and sending texts of TCrashException::Texts.
const std::vector<std::string>& CrashBoxTextNames();

// The program's crash reporter: writes a report of every unhandled exception
// (event loop, start-up, std::terminate), of fatal signals and of a frozen
// main thread into the crash-report file (readable by its owner only), and
// shows its exception box on the main thread when a person can see it.
class TCrashReporter {
public:
    // The user's actions in the reporter's dialogs, as the action handlers
    // see them: 0 after the send assistant was completed (contact data are
    // then pending), 11 continue, 12 restart and 13 close the application.
    static constexpr int actSendAssistantDone = 0;
    static constexpr int actContinue = 11;
    static constexpr int actRestart = 12;
    static constexpr int actClose = 13;

    using ExceptionHandler = std::function<void(TCrashException&)>;
    using AssistantCreatedHandler = std::function<void(TCrashAssistant&, TCrashException&)>;
    using ActionHandler = std::function<void(int action, TCrashException&)>;

    TCrashReporter();
    ~TCrashReporter();
    TCrashReporter(const TCrashReporter&) = delete;
    TCrashReporter& operator=(const TCrashReporter&) = delete;

    // Read and changed on the main thread; the fatal-signal path works from
    // the copy PrepareFatalReport makes.
    TCrashSettings Settings;

    // Handlers run in the order they were added; each returns an id for
    // RemoveHandler.
    int AddExceptionHandler(ExceptionHandler handler);
    int AddAssistantCreatedHandler(AssistantCreatedHandler handler);
    int AddActionHandler(ActionHandler handler);
    void RemoveHandler(int id);

    // The application's exception display: reports the exception and, on the
    // main thread, shows the exception box. Returns the action taken
    // (actContinue when no box was shown).
    int HandleException(std::exception_ptr error, QObject* related = nullptr);
    // Reports an exception that ends the program (std::terminate): the
    // report only, no box.
    void ReportFatalException(std::exception_ptr error);

    // Runs an assistant modally; true when completed. Tests replace it.
    std::function<bool(TCrashAssistant&)> AssistantRunner;
    // Hands a "mailto:" address to the desktop's mail program; true when one
    // took it. Tests replace it; by default OpenWithDesktop.
    std::function<bool(const QUrl&)> OpenMail;

    // Hooks std::terminate and the fatal signals and starts the freeze watch.
    // Main thread, after the application object exists; once per process.
    void Install();
    void Uninstall();
    bool Installed() const { return m_installed; }

    // The texts and extra fields that reports written where no handler may
    // run (fatal signals, a frozen main thread) carry. Pre-formatted here.
    void SetFatalTexts(const std::string& titleBar, const std::string& exceptMsg, const std::string& frozenMsg,
                       const std::vector<std::pair<std::string, std::string>>& fields);

    // The report text of an exception after its handlers ran.
    std::string FormatReport(const TCrashException& e) const;
    // Appends a report to the crash-report file (created 0600), which holds
    // UTF-8 text for the people who read it.
    bool WriteReport(const std::string& report);

    // The default crash-report file: the per-user data folder followed by
    // "Quorvel/ErrorLog/bugreport.txt".
    static std::string DefaultBugRepFile();

private:
    struct Handler {
        int id;
        ExceptionHandler exception;
        AssistantCreatedHandler assistantCreated;
        ActionHandler action;
    };

    int Handle(std::exception_ptr error, QObject* related, bool mayShowBox);
    int ShowBox(TCrashException& e, const std::string& report);
    // Starts the program again with its arguments; says so when it cannot.
    void Restart(const TCrashException& e);
    bool Send(TCrashException& e, const std::string& report);
    void FireAction(int action, TCrashException& e);
    bool WriteReportTo(const std::string& path, std::int64_t maxFileSize, const std::string& report);
    void PrepareFatalReport();
    void WatchFreezes();
    void ReportFreeze();

    std::vector<Handler> HandlersCopy();

    std::recursive_mutex m_mutex; // handlers, last report; never held while a box shows
    std::mutex m_fileMutex;       // writes of the crash-report file
    std::vector<Handler> m_handlers;
    int m_nextId = 1;
    std::exception_ptr m_lastReported;
    bool m_closing = false;
    bool m_installed = false;

    std::string m_fatalTitle = "Occurrence in %appname%";
    std::string m_fatalExceptMsg = "There was an unexpected occurrence:\n";
    std::string m_fatalFrozenMsg = "The application seems to be frozen.";
    std::vector<std::pair<std::string, std::string>> m_fatalFields;

    QPointer<QTimer> m_heartbeat;
    std::atomic<std::int64_t> m_lastBeatMs{0};
    std::thread m_watch;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchStop = false;
};

// The process-wide crash reporter.
TCrashReporter& CrashReporter();
