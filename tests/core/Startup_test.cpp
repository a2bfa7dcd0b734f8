/*
 * Runs the tavrolviewer program as a child process and checks its start-up from outside: exit
 * code, printed text, the folders it makes, its limit of open files and the crash report it leaves
 * when it fails. A fixture points the child's settings and data at a folder of the test through
 * environment variables, so a test prepares that folder first and starts the program afterwards.
 * Most tests let the program end by itself and then look at what it left; the one about open files
 * keeps it running, because it reads the limits of the live process from /proc.
 */
#include "platform/Win1252.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The program run with its settings and data folders under a folder of the
// test: the machine-wide settings file is <root>/machine/Quorvel/TavrolViewer.conf.
struct ProgramRun {
    // Stays -1 when the program did not start, crashed or ran past the time limit, so a comparison
    // with 0 or 1 fails in those cases too.
    int exitCode = -1;
    QByteArray output;
    QByteArray error; // the standard error, or why the program did not run
};

// gtest builds a new fixture for each test, so settings and reports do not pass from one test to
// the next. Several runs inside one test do share the folder.
class StartupTest : public ::testing::Test {
protected:
    // Call it before the run that should see the value; a second call replaces the first. In the
    // INI file the first part of the key becomes the section [Software], and the rest the name of
    // the entry.
    void WriteLang(const QString& value)
    {
        QDir().mkpath(dir.Path() + QStringLiteral("/machine/Quorvel"));
        QSettings machine(dir.Path() + QStringLiteral("/machine/Quorvel/TavrolViewer.conf"), QSettings::IniFormat);
        machine.setValue(QStringLiteral("Software/Quorvel/Tavrol/Lang"), value);
        machine.sync();
    }
    // Starts from the test's own environment, so that the child still gets variables such as PATH,
    // and then redirects its folders. XDG_CONFIG_DIRS must name the folder that WriteLang() writes
    // to.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.Path() + QStringLiteral("/user"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.Path() + QStringLiteral("/machine"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.Path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
    // Waits for the program to end by itself, which is why the exit variable is set here. The test
    // of open files does not use this method, since it needs the program alive.
    ProgramRun Run(const QString& fault = {})
    {
        QProcess process;
        QProcessEnvironment environment = Environment();
        environment.insert(QStringLiteral("TAVROL_EXIT_AFTER_START"), QStringLiteral("1"));
        if (!fault.isEmpty())
            environment.insert(QStringLiteral("TAVROL_STARTUP_FAULT"), fault);
        process.setProcessEnvironment(environment);
        process.start(test::ToolPath(QStringLiteral("tavrolviewer")), {});
        ProgramRun run;
        // Also false when the program could not be started. One still running after the minute is
        // killed when the QProcess is destroyed.
        const bool finished = process.waitForFinished(60000);
        run.output = process.readAllStandardOutput();
        // The error string is added after a good run as well, so this text is for failure messages
        // and not for a test of success.
        run.error = process.readAllStandardError() + process.errorString().toUtf8();
        // A crash counts as finished too, and exitCode() is valid only after a normal exit.
        if (finished && process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        return run;
    }
    QString DataPath(const char* rest) const { return dir.Path() + QStringLiteral("/data/") + QString::fromLatin1(rest); }
    // A report that cannot be opened reads as an empty text, so the searches for expected lines
    // fail with a plain message.
    std::string Report() const
    {
        QFile file(DataPath("Quorvel/ErrorLog/bugreport.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().toStdString();
    }

    test::TempDir dir;
};

} // namespace

TEST_F(StartupTest, StartsWithItsFoldersAndTheMachineWideLanguage)
{
    WriteLang(QStringLiteral("2"));
    const ProgramRun run = Run();
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_TRUE(run.output.contains("global data module (language 2,")) << run.output.toStdString();
    EXPECT_TRUE(QFileInfo(DataPath("Quorvel/TavrolViewer")).isDir());
    EXPECT_TRUE(QFileInfo(DataPath("Quorvel/ErrorLog")).isDir());
    EXPECT_TRUE(run.output.contains(QFile::encodeName(DataPath("Quorvel/TavrolViewer/"))));
    EXPECT_FALSE(QFile::exists(DataPath("Quorvel/ErrorLog/bugreport.txt")));
    // It started behind its splash screen.
    EXPECT_FALSE(run.output.contains("- the splash screen")) << run.output.toStdString();
}

TEST_F(StartupTest, RaisesItsLimitOfOpenFilesToTheHardOne)
{
    rlimit own {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    // Below 256 the child could not set its soft limit to 256, and at exactly 256 nothing would be
    // left to raise.
    if (own.rlim_max <= 256)
        GTEST_SKIP() << "the hard limit of open files here is " << own.rlim_max;
    QProcess process;
    process.setProcessEnvironment(Environment());
    // Started as under `ulimit -Sn 256`.
    process.setChildProcessModifier([] {
        // Runs in the child before the program is loaded, so the test process keeps its own limit.
        // The hard limit is written back as it was read, which makes own.rlim_max the value to
        // expect.
        rlimit limit {};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    process.start(test::ToolPath(QStringLiteral("tavrolviewer")), {});
    ASSERT_TRUE(process.waitForStarted(20000));
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    // A loaded machine may keep it silent for a while: only its end or the
    // time limit stops the wait.
    while (!output.contains("global data module") && waited.elapsed() < 60000 &&
           process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1000);
        // Added up over the turns, because the text waited for may arrive split between two reads.
        output += process.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("global data module")) << process.readAllStandardError().toStdString();
    // Read before the kill, since the entry under /proc goes away with the process. In the row
    // matched below, the soft limit comes first and the hard one second.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(process.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(limits.readAll());
    process.kill();
    process.waitForFinished(10000);
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("Max open files\\s+(\\d+)\\s+(\\d+)")).match(text);
    ASSERT_TRUE(line.hasMatch()) << text.toStdString();
    EXPECT_EQ(line.captured(1).toULongLong(), static_cast<qulonglong>(own.rlim_max));
    EXPECT_EQ(line.captured(2).toULongLong(), static_cast<qulonglong>(own.rlim_max));
}

// No value, a word and the number 7 all end in language 1. The 4 at the end shows that the file is
// really read.
TEST_F(StartupTest, LanguageOneWithoutTheSettingOrWithABadOne)
{
    EXPECT_TRUE(Run().output.contains("(language 1,"));
    WriteLang(QStringLiteral("ingles"));
    EXPECT_TRUE(Run().output.contains("(language 1,"));
    WriteLang(QStringLiteral("7"));
    EXPECT_TRUE(Run().output.contains("(language 1,"));
    WriteLang(QStringLiteral("4"));
    EXPECT_TRUE(Run().output.contains("(language 4,"));
}

TEST_F(StartupTest, AFailedStartUpWritesACrashReportAndFails)
{
    struct Case {
        const char* fault;
        const char* message;
        bool withModule;
    };
    // The line break belongs to the text searched for: it proves that the message ends there, and
    // for "dmGlobal:other" that it is empty.
    const Case cases[] = {
        {"splash", "exception message  : Start-up fault injected at splash\n", false},
        {"dmGlobal", "exception message  : Start-up fault injected at dmGlobal\n", false},
        {"dmGlobal:other", "exception message  : \n", false}, // not an exception: an empty message
        {"Form1", "exception message  : Start-up fault injected at Form1\n", true},
        {"ManipulaModelos", "exception message  : Start-up fault injected at ManipulaModelos\n", true},
    };
    for (const Case& c : cases) {
        // The cases share one folder, so a report left by the case before could otherwise pass for
        // this one's.
        QFile::remove(DataPath("Quorvel/ErrorLog/bugreport.txt"));
        const ProgramRun run = Run(QString::fromLatin1(c.fault));
        EXPECT_EQ(run.exitCode, 1) << c.fault << "\n" << run.error.toStdString();
        // The line must be missing even where the module already exists, as in the Form1 case.
        EXPECT_FALSE(run.output.contains("global data module (language")) << c.fault;
        const std::string report = Report();
        EXPECT_NE(report.find(c.message), std::string::npos) << c.fault << "\n" << report;
        EXPECT_NE(report.find("exception class    : Exception\n"), std::string::npos) << c.fault;
        // The module's hooks add the data folder; without the module the
        // reporter's own English texts are used.
        EXPECT_EQ(report.find("Database Path      : ") != std::string::npos, c.withModule) << c.fault;
        // The bytes C3 AA are the letter ê in UTF-8, so the report is expected in that encoding.
        EXPECT_NE(report.find(c.withModule ? "Ocorr\xC3\xAAncia em Tavrol Viewer" : "Occurrence in Tavrol Viewer"),
                  std::string::npos)
            << c.fault;
        struct stat info {};
        const QByteArray path = QFile::encodeName(DataPath("Quorvel/ErrorLog/bugreport.txt"));
        ASSERT_EQ(::stat(path.constData(), &info), 0) << c.fault;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.fault;
    }
}
