/*
 * Helpers the tests share: they keep settings in a throwaway folder, run a program to its end, and
 * choose which tool or interpreter to run. The lookups ask the environment first, then fall back
 * to PATH or to the build's setting. RunProgram blocks without running the caller's event loop, so
 * a server living in that thread cannot answer the program meanwhile.
 */
#include "tests/support/TestSupport.h"
#include "tests/support/SimProcess.h"

#include "platform/QtText.h"
#include "platform/Registry.h"

#include <QProcess>
#include <QStandardPaths>

namespace test {

void RedirectSettingsForRun()
{
    // Static, so the folder outlasts this call and is removed only at exit.
    static QTemporaryDir folder;
    RedirectRegistry(folder.path());
    qputenv("XDG_CONFIG_HOME", (folder.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (folder.path() + QStringLiteral("/data")).toLocal8Bit());
}

TempDir::TempDir() = default;

std::string TempDir::File(const std::string& name) const
{
    return FromQString(m_dir.path()) + "/" + name;
}

int RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
               QByteArray* output, QByteArray* error, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return -1;
    if (!input.isEmpty())
        process.write(input);
    // Ends standard input once the pending bytes are written; a program that reads to the end
    // would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (error)
        *error = process.readAllStandardError();
    // A crash also gives -1, but with the outputs filled; after a timeout they are left untouched.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString ToolPath(const QString& name)
{
    const QByteArray dir = qgetenv("TAVROL_TOOLS_DIR");
    if (!dir.isEmpty()) {
        const QString candidate = QString::fromLocal8Bit(dir) + QLatin1Char('/') + name;
        if (QFile::exists(candidate))
            return candidate;
    }
    return QStandardPaths::findExecutable(name);
}

QString SimPython()
{
    const QByteArray named = qgetenv("TAVROL_PYTHON");
    // A variable set but empty counts as unset.
    return named.isEmpty() ? QStringLiteral(TAVROL_PYTHON) : QString::fromLocal8Bit(named);
}

} // namespace test
