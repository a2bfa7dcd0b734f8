// The job count the building scripts take (scripts/jobs.sh): TAVROL_JOBS
// caps it, one job per processor unless set, and anything but a whole
// number from 1 stops the script before it builds.
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Sources the script as the building scripts do, then prints the jobs.
Outcome Jobs(const char* value)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TAVROL_JOBS"));
    if (value)
        environment.insert(QStringLiteral("TAVROL_JOBS"), QString::fromUtf8(value));
    QProcess bash;
    bash.setProcessEnvironment(environment);
    bash.setWorkingDirectory(QString::fromLocal8Bit(qgetenv("TAVROL_SOURCE_DIR")));
    bash.start(QStringLiteral("/bin/bash"),
               {QStringLiteral("-c"), QStringLiteral("set -euo pipefail; source scripts/jobs.sh; echo \"$jobs\"")});
    EXPECT_TRUE(bash.waitForFinished(20000));
    return {bash.exitCode(), bash.readAllStandardOutput().trimmed().toStdString(),
            bash.readAllStandardError().toStdString()};
}

TEST(BuildJobsTest, TavrolJobsCapsTheJobsAndAnythingButAWholeNumberStops)
{
    const std::string processors = std::to_string(QThread::idealThreadCount());
    const struct {
        const char* value; // nullptr: unset
        int exitCode;
        std::string jobs;
    } cases[] = {
        {nullptr, 0, processors}, {"", 0, processors}, {"1", 0, "1"},  {"4", 0, "4"},   {"12", 0, "12"},
        {"0", 2, ""},             {"-3", 2, ""},       {"two", 2, ""}, {"4 8", 2, ""}, {"04", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const Outcome outcome = Jobs(c.value);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out, c.jobs);
        EXPECT_EQ(outcome.err.find("TAVROL_JOBS") != std::string::npos, c.exitCode != 0) << outcome.err;
    }
}

} // namespace
