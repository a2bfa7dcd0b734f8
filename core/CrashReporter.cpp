/*
 * Turns exceptions, fatal signals and main-thread freezes into text reports appended to one
 * size-limited file. Caught exceptions go through Handle, which fills a TCrashException, lets the
 * registered handlers change it, formats and saves the report, and on the main thread may show a
 * box with send, restart and close choices. Signals and freezes cannot rely on that path, so they
 * use a FatalTemplate that PrepareFatalReport formats in advance and publishes through g_fatal.
 * Install sets up the signal handlers, the terminate handler and the freeze watch, and Uninstall
 * undoes them. Settings has to be filled in before Install, because the template and the watch
 * take their values from it there.
 */
#include "core/CrashReporter.h"

#include "core/Application.h"
#include "core/CrashAssistant.h"
#include "core/Geral.h"
#include "core/Languages.h"
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "platform/ProgramLauncher.h"
#include "platform/QtText.h"
#include "platform/Win1252.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

namespace {

// Every report begins with this line, which is where an over-long file is
// cut when its oldest reports are dropped.
const std::string kSeparator(79, '-');

// The box's own results besides the actions.
constexpr int kBoxSend = 20;
// These two results are dealt with inside the loop of ShowBox and never reach its caller, so they
// must stay different from every act value offered in the same box.
constexpr int kBoxDetails = 21;

// Uses the steady clock, so setting the system time can neither fake a freeze nor hide one. The
// values only make sense as differences.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Built once on first use. The TCrashException constructor looks up its default texts here under
// "EXP_" plus the name.
const Language& EnglishCrashTexts()
{
    static const Language english(CrashTextTable, CrashTextTableRows, 2);
    return english;
}

// __cxa_demangle allocates its result with malloc, hence the free, which also accepts the null of
// a failed call. On failure the raw type name is returned.
std::string Demangle(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
}

// The class and message of a thrown object.
void Describe(std::exception_ptr error, std::string& className, std::string& message)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        className = Demangle(typeid(e).name());
        message = e.what();
    } catch (...) {
        // The current exception's type can be asked for only inside a catch block. It gives a
        // class name even for objects not derived from std::exception: a thrown int is reported as
        // "int" with an empty message.
        const std::type_info* type = abi::__cxa_current_exception_type();
        className = type ? Demangle(type->name()) : "unknown";
        message.clear();
    }
}

std::string AppName()
{
    const std::string title = TApplication::Title();
    return title.empty() ? "Tavrol Viewer" : title;
}

// The search resumes behind the inserted text, so a replacement may contain the searched text;
// Field depends on this when it replaces "\n" by "\n" plus spaces. The searched text must not be
// empty, as it would then match at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The crash texts' line that names a program that could not be started.
std::string StartFailureText(const TCrashException& e, const std::string& program)
{
    return ReplaceAll(e.Text("StartFailureMsg"), "%program%", program);
}

// One header line: the name in a column of its own, continuation lines of
// the value indented under it.
std::string Field(const std::string& name, const std::string& value)
{
    // The name is padded to 19 characters and ": " makes 21, which is why continuation lines get
    // 21 spaces. The literal labels in WriteFatalReport are padded by hand to the same width.
    std::string line = name;
    if (line.size() < 19)
        line.append(19 - line.size(), ' ');
    line += ": ";
    line += ReplaceAll(value, "\n", "\n" + std::string(21, ' '));
    return line + "\n";
}

// The lines about the program and the machine, the same in every report.
std::string SystemLines()
{
    std::string user;
    passwd account{};
    passwd* found = nullptr;
    char buffer[1024];
    // found stays null when the user id has no account entry, and the name is then left empty. The
    // strings of the entry live in buffer, so the name is copied before the function returns.
    if (::getpwuid_r(::geteuid(), &account, buffer, sizeof buffer, &found) == 0 && found)
        user = found->pw_name;
    return Field("computer name", FromQString(QSysInfo::machineHostName())) + Field("user name", user) +
           Field("operating system",
                 FromQString(QSysInfo::prettyProductName() + QStringLiteral(" ") + QSysInfo::currentCpuArchitecture())) +
           Field("executable", FromQString(QCoreApplication::applicationFilePath())) +
           Field("version", GetFileVersionValue("FileVersion")) +
           Field("process id", std::to_string(static_cast<long long>(::getpid())));
}

std::string NowText()
{
    return FromQString(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss 'UTC'")));
}

// Drops the oldest whole reports until the text fits in budget bytes.
std::string DropOldestReports(std::string text, std::size_t budget)
{
    while (text.size() > budget) {
        // Starting at 1 skips the current report's own beginning. Erasing up to next + 1 removes
        // the newline too, so the remaining text starts with a separator again. If no further
        // report follows, nothing fits and the result is empty.
        const std::size_t next = text.find("\n" + kSeparator, 1);
        if (next == std::string::npos)
            return {};
        text.erase(0, next + 1);
    }
    return text;
}

// Continues after partial writes and after interruption by a signal. It allocates nothing and
// calls only write, so the signal handler can share it with the ordinary path.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// ---- the fatal-signal path -------------------------------------------------
// Everything a signal-time report needs is formatted beforehand; the handler
// only opens, writes and closes, which are async-signal-safe.

struct FatalTemplate {
    // Already in the file system's encoding, so that the handler can pass it to open unchanged.
    std::string path;
    std::string head;      // separator and title line
    std::string system;    // the machine and program lines
    std::string fields;    // the program's extra fields
    std::string exceptMsg; // the box's message before the signal's name
    std::string frozenMsg;
    std::int64_t maxSize = 0;
};

// Null while no reporter is installed; the handler and the freeze watch then write nothing. A
// published template is not changed any more: new texts mean a new template and a swap of this
// pointer.
std::atomic<const FatalTemplate*> g_fatal{nullptr};
// Templates replaced while a signal might be reading them stay alive.
std::vector<std::unique_ptr<FatalTemplate>>& RetiredTemplates()
{
    static std::vector<std::unique_ptr<FatalTemplate>> retired;
    return retired;
}

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Runs parallel to kFatalSignals: entry i holds the action that Install replaced for signal i and
// that Uninstall puts back.
struct sigaction g_previousActions[std::size(kFatalSignals)];
std::terminate_handler g_previousTerminate = nullptr;
// A handler needs a stack of its own to run after a stack overflow, when the normal one has no
// room left.
alignas(16) char g_alternateStack[64 * 1024];

// Returns string literals, so the signal handler can use it without allocating.
const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "fatal signal";
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, std::strlen(text));
}

void WriteText(int fd, const std::string& text)
{
    WriteAll(fd, text.data(), text.size());
}

// "YYYY-MM-DD HH:MM:SS UTC" from the clock, with integer arithmetic only.
void WriteUtcNow(int fd)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = now.tv_sec;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
    days += 719468;
    // The shifted count starts at 1 March of year 0, and 146097 days make one 400-year cycle. For
    // 2000-03-01, 11017 days after 1970-01-01, the sum is 730485, which is exactly era 5 with day
    // 0.
    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // cycle. The last day, 146096, becomes 146096 - 100 + 4 - 1 = 145999 and yields year 399, not
    // 400.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, which puts the leap day at the end of the year. Day 31 gives
    // (155 + 2) / 153 = 1, so April, and its day is 31 - 155 / 5 + 1 = 1. January and February are
    // 10 and 11 and belong to the next calendar year.
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[] = "0000-00-00 00:00:00 UTC";
    // Fills in the digits from right to left, which gives leading zeros without any formatting
    // call: put(5, 3, 2) turns the month into "03".
    auto put = [&text](int at, long long value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
    put(11, rest / 3600, 2);
    put(14, rest / 60 % 60, 2);
    put(17, rest % 60, 2);
    WriteText(fd, text);
}

// Writes the same layout as FormatReport, but piece by piece straight to the file. Keep the two in
// step, starting with the separator in head, which DropOldestReports relies on to find where a
// report begins.
void WriteFatalReport(int sig)
{
    const FatalTemplate* t = g_fatal.load();
    if (!t)
        return;
    const int fd = ::open(t->path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat info {};
    // The 8192 bytes allow for the parts whose size is not known yet, mainly the call stack.
    const std::int64_t estimate =
        static_cast<std::int64_t>(t->head.size() + t->system.size() + t->fields.size() + t->exceptMsg.size()) + 8192;
    // Dropping single old reports needs memory and a second file, which a signal handler cannot
    // afford. When the estimate does not fit, the whole file is emptied to make room for this
    // report.
    if (::fstat(fd, &info) == 0 && info.st_size + estimate > t->maxSize)
        (void)::ftruncate(fd, 0);
    WriteText(fd, t->head);
    WriteText(fd, "date/time          : ");
    WriteUtcNow(fd);
    WriteText(fd, "\n");
    WriteText(fd, t->system);
    WriteText(fd, "exception class    : signal\nexception message  : ");
    WriteText(fd, SignalName(sig));
    WriteText(fd, "\n");
    WriteText(fd, t->fields);
    WriteText(fd, "\n");
    WriteText(fd, t->exceptMsg);
    WriteText(fd, SignalName(sig));
    WriteText(fd, "\n\ncall stack:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    // This variant writes directly to the descriptor, whereas backtrace_symbols would call malloc,
    // which may be locked or damaged at this moment.
    backtrace_symbols_fd(frames, count, fd);
    WriteText(fd, "\n");
    ::close(fd);
}

void OnFatalSignal(int sig, siginfo_t*, void*)
{
    // Only the first fatal signal is reported. A different one raised while that report is being
    // written, such as SIGABRT during SIGSEGV, goes straight to raise and cannot start a second
    // report.
    static std::atomic<bool> busy{false};
    if (!busy.exchange(true))
        WriteFatalReport(sig);
    // The handler was reset on entry (SA_RESETHAND): the signal now ends the
    // process the default way, with its status and core file.
    ::raise(sig);
}

// Runs for uncaught exceptions and direct calls of std::terminate. The flag stops a failure during
// reporting from starting over, and the catch-all makes sure that abort is reached even if the
// report throws.
[[noreturn]] void OnTerminate()
{
    static std::atomic<bool> busy{false};
    if (!busy.exchange(true)) {
        try {
            std::exception_ptr error = std::current_exception();
            if (!error)
                error = std::make_exception_ptr(Exception("std::terminate was called without an active exception"));
            CrashReporter().ReportFatalException(error);
        } catch (...) {
        }
    }
    // Reported: the abort below must not write a second report.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

// The keys of TCrashException::Texts. A new name also needs a row "EXP_" plus the name in the
// crash text table, from which the constructor takes its default.
const std::vector<std::string>& CrashBoxTextNames()
{
    static const std::vector<std::string> names = {
        "TitleBar",          "FrozenMsg",         "BitFaultMsg",        "SendBtnCaption",    "SaveBtnCaption",
        "PrintBtnCaption",   "ShowBtnCaption",    "ContinueBtnCaption", "RestartBtnCaption", "CloseBtnCaption",
        "DetailsBtnCaption", "PleaseWaitTitle",   "PleaseWaitText",     "MailSubject",       "MailBody",
        "SendBoxTitle",      "PrepareAttachMsg",  "MxLookupMsg",        "ConnectMsg",        "SendMailMsg",
        "FieldsMsg",         "SendAttachMsg",     "SendFinalizeMsg",    "SendFailureMsg",    "ExceptMsg",
        "StartFailureMsg"};
    return names;
}

TCrashException::TCrashException()
{
    for (const std::string& name : CrashBoxTextNames())
        Texts[name] = EnglishCrashTexts().Text("EXP_" + name);
}

TCrashException::~TCrashException() = default;

// An unknown name gives an empty text, so callers need no check.
std::string TCrashException::Text(const std::string& name) const
{
    const auto it = Texts.find(name);
    return it == Texts.end() ? std::string() : it->second;
}

// The returned assistant stays owned by this exception object and must not be kept beyond it. Null
// when there is none of that name.
TCrashAssistant* TCrashException::GetAssistant(const std::string& name) const
{
    for (const auto& assistant : Assistants) {
        if (assistant->Name() == name)
            return assistant.get();
    }
    return nullptr;
}

TCrashReporter::TCrashReporter()
{
    Settings.BugRepFile = DefaultBugRepFile();
}

TCrashReporter::~TCrashReporter()
{
    Uninstall();
}

std::string TCrashReporter::DefaultBugRepFile()
{
    return FromQString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           "/Quorvel/ErrorLog/bugreport.txt";
}

// All three kinds of handler share one list and one sequence of ids, so RemoveHandler needs only
// the id. Each entry has a single callable set, and the loops that call handlers skip entries
// whose slot for that kind is empty.
int TCrashReporter::AddExceptionHandler(ExceptionHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers.push_back({m_nextId, std::move(handler), {}, {}});
    return m_nextId++;
}

int TCrashReporter::AddAssistantCreatedHandler(AssistantCreatedHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers.push_back({m_nextId, {}, std::move(handler), {}});
    return m_nextId++;
}

int TCrashReporter::AddActionHandler(ActionHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers.push_back({m_nextId, {}, {}, std::move(handler)});
    return m_nextId++;
}

void TCrashReporter::RemoveHandler(int id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_handlers, [id](const Handler& h) { return h.id == id; });
}

// Handlers are called from this copy, without the lock, so they may add or remove handlers
// themselves. A handler removed during such a round can still be called once from the copy.
std::vector<TCrashReporter::Handler> TCrashReporter::HandlersCopy()
{
    std::lock_guard lock(m_mutex);
    return m_handlers;
}

int TCrashReporter::HandleException(std::exception_ptr error, QObject* related)
{
    return Handle(error, related, true);
}

void TCrashReporter::ReportFatalException(std::exception_ptr error)
{
    Handle(error, nullptr, false);
}

// The common path for caught and fatal exceptions. Returns the user's choice, or actContinue
// whenever no box is shown. The order matters: handlers run before the report is formatted, and
// the report is saved before the box waits for the user.
int TCrashReporter::Handle(std::exception_ptr error, QObject* related, bool mayShowBox)
{
    if (!error)
        return actContinue;
    {
        std::lock_guard lock(m_mutex);
        // exception_ptr compares object identity: the same exception caught and passed on at
        // several levels is reported once, while a new one with an equal message is reported
        // again. Keeping m_lastReported also keeps that object alive, so a later exception cannot
        // be mistaken for it by reusing its address.
        if (Settings.SuppressRepeats && error == m_lastReported)
            return actContinue;
        m_lastReported = error;
    }
    TCrashException e;
    Describe(error, e.ExceptClass, e.ExceptMessage);
    e.RelatedObject = related;
    e.MainThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // Appended before the handlers run, so they see the complete text and can still replace it.
    e.Texts["ExceptMsg"] += e.ExceptMessage;
    if (!Settings.Enabled) {
        std::fprintf(stderr, "%s: %s\n", e.ExceptClass.c_str(), e.ExceptMessage.c_str());
        return actContinue;
    }
    for (const Handler& handler : HandlersCopy()) {
        if (handler.exception)
            handler.exception(e);
    }
    const std::string report = FormatReport(e);
    if (Settings.AutoSave && WriteReport(report))
        std::fprintf(stderr, "Crash report written to %s\n", Settings.BugRepFile.c_str());
    // Boxes belong to the main thread. Once closing has begun, further exceptions are still saved
    // but no longer interrupt the exit with a box.
    if (!mayShowBox || !e.MainThread || m_closing)
        return actContinue;

    const int action = ShowBox(e, report);
    FireAction(action, e);
    if (action == actRestart || action == actClose) {
        // Set before Restart, which may itself show a message: an exception arriving meanwhile
        // must not open another crash box.
        m_closing = true;
        if (action == actRestart)
            Restart(e);
        // Only asks the event loop to end; control still returns to the caller with the action.
        QCoreApplication::exit(1);
    }
    return action;
}

void TCrashReporter::Restart(const TCrashException& e)
{
    const QString program = QCoreApplication::applicationFilePath();
    // The first argument is the program itself and is left out, so the new instance gets just the
    // user's arguments.
    if (StartProgram(program, QCoreApplication::arguments().mid(1)))
        return;
    // The program still closes, as the user chose; the box says that it
    // will not come back by itself.
    TMessageBox failure;
    failure.Type = mtError;
    failure.Title = ReplaceAll(e.Text("TitleBar"), "%appname%", AppName());
    failure.Text = StartFailureText(e, FromQString(program));
    failure.Buttons = {{mrOk, "OK"}};
    MessageService().Show(failure);
}

// Begins with kSeparator, by which old reports are later told apart. A frozen report takes
// FrozenMsg in place of the exception's class and message.
std::string TCrashReporter::FormatReport(const TCrashException& e) const
{
    std::string report = kSeparator + "\n" + ReplaceAll(e.Text("TitleBar"), "%appname%", AppName()) + "\n";
    report += Field("date/time", NowText());
    report += SystemLines();
    report += Field("thread", e.MainThread ? "main thread" : "other thread");
    report += Field("exception class", e.Frozen ? "freeze" : e.ExceptClass);
    report += Field("exception message", e.Frozen ? e.Text("FrozenMsg") : e.ExceptMessage);
    for (const auto& [name, value] : e.BugReportHeader)
        report += Field(name, value);
    report += "\n" + (e.Frozen ? e.Text("FrozenMsg") : e.Text("ExceptMsg")) + "\n\n";
    return report;
}

bool TCrashReporter::WriteReport(const std::string& report)
{
    return WriteReportTo(Settings.BugRepFile, Settings.BugRepFileMaxSize, win1252::ToUtf8(report));
}

// Expects UTF-8 text. The file mutex keeps the freeze watch and the ordinary path from mixing
// their reports. A report that fits is appended; otherwise the file is rebuilt without its oldest
// reports.
bool TCrashReporter::WriteReportTo(const std::string& path, std::int64_t maxFileSize, const std::string& report)
{
    std::lock_guard lock(m_fileMutex);
    // A negative limit becomes 0, as converting it directly to an unsigned size would make it
    // enormous.
    const std::size_t maxSize = static_cast<std::size_t>(std::max<std::int64_t>(maxFileSize, 0));
    QDir().mkpath(QFileInfo(ToQString(path)).absolutePath());
    const QByteArray native = QFile::encodeName(ToQString(path));
    // Reports may carry paths, names and statements: owner only.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    (void)::fchmod(fd, 0600);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return false;
    }
    const std::size_t existing = static_cast<std::size_t>(info.st_size);
    if (existing + report.size() <= maxSize) {
        const bool written = WriteAll(fd, report.data(), report.size());
        ::close(fd);
        return written;
    }
    std::string old(existing, '\0');
    const bool read = ::pread(fd, old.data(), existing, 0) == static_cast<ssize_t>(existing);
    ::close(fd);
    // With a limit of 1000, old reports of 400, 300 and 200 bytes and a new one of 250, the budget
    // is 750; dropping the first leaves 500, and the file ends at 750. If the old file cannot be
    // read, the new report is still kept, alone.
    std::string text = report.size() >= maxSize ? std::string() : DropOldestReports(read ? old : std::string(),
                                                                                    maxSize - report.size());
    text += report.substr(0, maxSize);
    // The new content goes to a file in the same directory and is then renamed over the old one,
    // so a failed write leaves the previous reports untouched.
    const QByteArray temporary = native + ".new";
    const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    const bool written = WriteAll(out, text.data(), text.size());
    ::close(out);
    return written && ::rename(temporary.constData(), native.constData()) == 0;
}

// Shows the box again after details or sending, until the user picks an action that ends it. The
// details button is there whatever the settings, so the box is never without a button.
int TCrashReporter::ShowBox(TCrashException& e, const std::string& report)
{
    bool canSend = Settings.ShowSendButton && !Settings.MailAddress.empty();
    const std::string title = ReplaceAll(e.Text("TitleBar"), "%appname%", AppName());
    for (;;) {
        TMessageBox box;
        box.Type = mtError;
        box.Title = title;
        box.Text = e.Frozen ? e.Text("FrozenMsg") : e.Text("ExceptMsg");
        box.EscapeResult = actContinue;
        if (canSend)
            box.Buttons.push_back({kBoxSend, e.Text("SendBtnCaption")});
        if (Settings.ShowContinueButton)
            box.Buttons.push_back({actContinue, e.Text("ContinueBtnCaption")});
        if (Settings.ShowRestartButton)
            box.Buttons.push_back({actRestart, e.Text("RestartBtnCaption")});
        if (Settings.ShowCloseButton)
            box.Buttons.push_back({actClose, e.Text("CloseBtnCaption")});
        box.Buttons.push_back({kBoxDetails, e.Text("DetailsBtnCaption")});
        const int answer = MessageService().Show(box).Result;
        if (answer == kBoxDetails) {
            TMessageBox details;
            details.Type = mtInformation;
            details.Title = title;
            details.Text = report;
            details.Buttons = {{mrOk, "OK"}};
            MessageService().Show(details);
            continue;
        }
        if (answer == kBoxSend) {
            // After a successful hand-over the send button disappears; after a cancelled or failed
            // one it stays for another try.
            if (Send(e, report))
                canSend = false;
            continue;
        }
        if (answer == actRestart || answer == actClose)
            return answer;
        return actContinue;
    }
}

bool TCrashReporter::Send(TCrashException& e, const std::string& report)
{
    auto owned = std::make_unique<TCrashAssistant>("SendAssistant", Settings.SendAssistantPages);
    TCrashAssistant& assistant = *owned;
    // The exception owns the assistant, so action handlers can reach it through GetAssistant. The
    // reference stays valid because the object itself does not move.
    e.Assistants.push_back(std::move(owned));
    QPixmap screenshot;
    // Taken before the assistant opens, so that its window does not cover what the user saw.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screenshot = screen->grabWindow(0);
    if (TCrashAssistantForm* page = assistant.FormByName("ScrShotForm")) {
        if (auto* picture = page->findChild<QLabel*>(QStringLiteral("ScrShotImage")))
            picture->setPixmap(screenshot);
    }
    for (const Handler& handler : HandlersCopy()) {
        if (handler.assistantCreated)
            handler.assistantCreated(assistant, e);
    }
    // A set AssistantRunner replaces the dialog. Without one, a missing display counts as
    // cancelled.
    const bool completed = AssistantRunner ? AssistantRunner(assistant)
                                           : TMessageService::DisplayAvailable() && assistant.Run();
    if (!completed)
        return false;
    // Fired before the body is put together, so a handler can still change the mail texts or the
    // contents of the pages.
    FireAction(actSendAssistantDone, e);

    std::string body = e.Text("MailBody") + "\n\n";
    if (const TCrashAssistantForm* contact = assistant.FormByName("ContactForm"); contact && !assistant.Skipped(contact)) {
        for (const char* edit : {"NameEdit", "MailEdit", "CompanyEdit", "LocalEdit", "FoneEdit"})
            body += contact->ChildText(edit) + "\n";
        body += "\n";
    }
    if (const TCrashAssistantForm* details = assistant.FormByName("DetailsForm"); details && !assistant.Skipped(details))
        body += details->ChildText("DetailsMemo") + "\n\n";
    body += Settings.BugRepFile + "\n";
    const TCrashAssistantForm* shotPage = assistant.FormByName("ScrShotForm");
    // A mailto link carries only text, so the picture is saved beside the report file and the body
    // names its path. That needs a page that was not skipped, a ticked box and a screenshot that
    // was really obtained.
    if (shotPage && !assistant.Skipped(shotPage) && shotPage->Checked("AttachCheck") && !screenshot.isNull()) {
        const QString shotPath = QFileInfo(ToQString(Settings.BugRepFile)).absolutePath() + QLatin1Char('/') +
                                 ToQString(Settings.ScreenShotName);
        if (screenshot.toImage().convertToFormat(QImage::Format_Indexed8).save(shotPath, "PNG")) {
            QFile::setPermissions(shotPath, QFile::ReadOwner | QFile::WriteOwner);
            body += FromQString(shotPath) + "\n";
        }
    }
    body += "\n" + report;

    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(ToQString(Settings.MailAddress));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), ToQString(e.Text("MailSubject")));
    query.addQueryItem(QStringLiteral("body"), ToQString(body));
    mail.setQuery(query);
    // True means that the mail program was started, not that the mail was sent.
    if (OpenMail ? OpenMail(mail) : OpenWithDesktop(mail))
        return true;
    TMessageBox failure;
    failure.Type = mtWarning;
    failure.Title = e.Text("SendBoxTitle");
    failure.Text = e.Text("SendFailureMsg") + "\n\n" + StartFailureText(e, kDesktopOpener);
    failure.Buttons = {{mrOk, "OK"}};
    MessageService().Show(failure);
    return false;
}

void TCrashReporter::FireAction(int action, TCrashException& e)
{
    for (const Handler& handler : HandlersCopy()) {
        if (handler.action)
            handler.action(action, e);
    }
}

// Before Install the texts are just stored; afterwards a new template is built at once, so that
// the next signal or freeze uses them.
void TCrashReporter::SetFatalTexts(const std::string& titleBar, const std::string& exceptMsg,
                                   const std::string& frozenMsg,
                                   const std::vector<std::pair<std::string, std::string>>& fields)
{
    m_fatalTitle = titleBar;
    m_fatalExceptMsg = exceptMsg;
    m_fatalFrozenMsg = frozenMsg;
    m_fatalFields = fields;
    if (m_installed)
        PrepareFatalReport();
}

// Does everything in advance that a signal handler must not do: allocating, converting to UTF-8,
// querying the system and creating the directory. Later changes to Settings or the application
// title need another call to show up in fatal reports.
void TCrashReporter::PrepareFatalReport()
{
    auto t = std::make_unique<FatalTemplate>();
    t->path = QFile::encodeName(ToQString(Settings.BugRepFile)).toStdString();
    t->head = win1252::ToUtf8(kSeparator + "\n" + ReplaceAll(m_fatalTitle, "%appname%", AppName()) + "\n");
    t->system = win1252::ToUtf8(SystemLines());
    for (const auto& [name, value] : m_fatalFields)
        t->fields += win1252::ToUtf8(Field(name, value));
    t->exceptMsg = win1252::ToUtf8(m_fatalExceptMsg);
    t->frozenMsg = win1252::ToUtf8(m_fatalFrozenMsg);
    t->maxSize = Settings.BugRepFileMaxSize;
    QDir().mkpath(QFileInfo(ToQString(Settings.BugRepFile)).absolutePath());
    // Published only once it is completely filled. Moving the unique_ptr into the list afterwards
    // does not move the template, so the stored pointer remains valid.
    g_fatal.store(t.get());
    RetiredTemplates().push_back(std::move(t));
}

void TCrashReporter::Install()
{
    if (m_installed)
        return;
    m_installed = true;
    // Must come before the signal handlers are set, as they write nothing without a template.
    PrepareFatalReport();

    // The first backtrace loads the unwinder; a signal handler must not.
    void* frames[4];
    (void)backtrace(frames, 4);
    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK selects the alternate stack set above, which belongs to the thread calling
    // Install. SA_RESETHAND restores the default action on entry, which the raise in OnFatalSignal
    // needs to end the process.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &g_previousActions[i]);
    g_previousTerminate = std::set_terminate(OnTerminate);

    // The heartbeat is a timer in the application's event loop, so the freeze watch starts only if
    // the application object already exists.
    if (Settings.FreezeTimeoutMs > 0 && QCoreApplication::instance()) {
        // Four beats per timeout, kept between 10 ms and 1 s: a timeout of 2000 gives 500, 60000
        // gives 1000 and 20 gives 10. WatchFreezes computes the same period.
        const int period = std::clamp(Settings.FreezeTimeoutMs / 4, 10, 1000);
        // Set before the thread starts, so that its first check does not compare with an old beat.
        m_lastBeatMs = NowMs();
        m_heartbeat = new QTimer(QCoreApplication::instance());
        m_heartbeat->setInterval(period);
        QObject::connect(m_heartbeat, &QTimer::timeout, m_heartbeat, [this] { m_lastBeatMs = NowMs(); });
        m_heartbeat->start();
        m_watchStop = false;
        m_watch = std::thread([this] { WatchFreezes(); });
    }
}

void TCrashReporter::Uninstall()
{
    if (!m_installed)
        return;
    m_installed = false;
    // The stop flag is set under the mutex so that the watch cannot miss it between its check and
    // its wait. The join also waits for a freeze report in progress, which still needs the
    // template.
    if (m_watch.joinable()) {
        {
            std::lock_guard lock(m_watchMutex);
            m_watchStop = true;
        }
        m_watchWake.notify_all();
        m_watch.join();
    }
    delete m_heartbeat;
    m_heartbeat = nullptr;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &g_previousActions[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_fatal.store(nullptr);
}

// Runs on its own thread. With a timeout of 2000 ms it looks about every 500 ms, so a freeze is
// noticed roughly 2 to 2.5 seconds after the last beat. An early wake-up does no harm, as both
// conditions are checked again.
void TCrashReporter::WatchFreezes()
{
    const int timeout = Settings.FreezeTimeoutMs;
    const auto period = std::chrono::milliseconds(std::clamp(timeout / 4, 10, 1000));
    bool reported = false;
    std::unique_lock lock(m_watchMutex);
    while (!m_watchStop) {
        m_watchWake.wait_for(lock, period);
        if (m_watchStop)
            break;
        if (NowMs() - m_lastBeatMs.load() < timeout) {
            // A fresh beat ends the freeze and arms the watch again; until then, one freeze gives
            // one report.
            reported = false;
            continue;
        }
        if (reported)
            continue;
        reported = true;
        // Released while the file is written, so that Uninstall can set the stop flag in the
        // meantime.
        lock.unlock();
        ReportFreeze();
        lock.lock();
    }
}

void TCrashReporter::ReportFreeze()
{
    // The main thread is stuck, maybe inside the program's own code: no
    // handler runs, the report is made of what was prepared for this case.
    const FatalTemplate* t = g_fatal.load();
    if (!t)
        return;
    // The prepared pieces are UTF-8 already, the fixed lines ASCII.
    std::string report = t->head + Field("date/time", NowText()) + t->system + Field("thread", "main thread") +
                         Field("exception class", "freeze") + Field("exception message", t->frozenMsg) + t->fields +
                         "\n" + t->frozenMsg + "\n\n";
    if (WriteReportTo(FromQString(QFile::decodeName(t->path.c_str())), t->maxSize, report))
        std::fprintf(stderr, "Crash report written to %s\n", t->path.c_str());
}

// The one shared reporter, created on first use; OnTerminate reports through it as well.
TCrashReporter& CrashReporter()
{
    static TCrashReporter reporter;
    return reporter;
}
