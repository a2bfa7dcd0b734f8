#include "platform/ProgramLauncher.h"

#include "platform/DescriptorLimit.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kDesktopSchemes[] = {"file", "http", "https", "mailto"};

QString ExecutablePath(const QString& program)
{
    if (program.isEmpty())
        return {};
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).absoluteFilePath();
    return QStandardPaths::findExecutable(program);
}

// The code between fork and exec. The viewer runs many threads, and a fork
// copies only the calling one: the child makes nothing and takes no lock,
// only system calls that are safe there (getrlimit and setrlimit included,
// each one call). What fails reaches the parent as the error number on the
// report pipe, which closes without a word when the program runs.
[[noreturn]] void Fail(int report)
{
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void RunChild(int report, const char* path, char* const* argv, const char* folder, const rlimit* limit)
{
    // A session of its own, and a grandchild that init adopts: the program
    // outlives the viewer, which never waits for it.
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0)
        Fail(report);
    if (grandchild > 0)
        ::_exit(0);
    // What the viewer's threads block or ignore is not the program's concern.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    if (limit)
        (void)::setrlimit(RLIMIT_NOFILE, limit);
    if (folder && ::chdir(folder) != 0)
        Fail(report);
    ::execve(path, argv, environ);
    Fail(report);
}

} // namespace

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    const QString path = ExecutablePath(program);
    if (path.isEmpty())
        return false;
    // Everything the child uses is made before the fork.
    const QByteArray file = QFile::encodeName(path);
    std::vector<QByteArray> texts {QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(workingFolder);
    rlimit limit {};
    const std::int64_t starting = StartingDescriptorLimit();
    const bool lower = starting >= 0 && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
                       static_cast<rlim_t>(starting) < limit.rlim_cur;
    if (lower)
        limit.rlim_cur = static_cast<rlim_t>(starting);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        RunChild(report[1], file.constData(), argv.data(), folder.isEmpty() ? nullptr : folder.constData(),
                 lower ? &limit : nullptr);
    }
    ::close(report[1]);
    bool started = false;
    if (child > 0) {
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got;
        while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        // The child ends at once, with 0 unless it could not fork (a process
        // that ignores SIGCHLD cannot wait for it: the pipe says it all).
        started = got == 0 && (waited != child || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    }
    ::close(report[0]);
    return started;
}

bool OpenWithDesktop(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return StartProgram(QString::fromLatin1(kDesktopOpener), {url.toString(QUrl::FullyEncoded)});
}

TDesktopOpening::TDesktopOpening(std::function<void(const QUrl&)> notOpened) : m_notOpened(std::move(notOpened))
{
    for (const char* scheme : kDesktopSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

TDesktopOpening::~TDesktopOpening()
{
    for (const char* scheme : kDesktopSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TDesktopOpening::Open(const QUrl& url)
{
    if (OpenWithDesktop(url))
        return;
    // The address itself may be a whole crash report: only its kind is logged.
    qWarning("The desktop's opener (%s) did not start for a %s address", kDesktopOpener, qPrintable(url.scheme()));
    if (m_notOpened)
        m_notOpened(url);
}
