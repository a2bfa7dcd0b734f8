#pragma once

// A peer simulator from tools/ run as a child process: it prints one event
// per line on standard output and takes commands on standard input, one per
// line. The tests read its lines while they run the main thread's events.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

// The interpreter the simulators run with, as for the scripts: the
// environment's TAVROL_PYTHON, else the build's (Debian's python3 unless
// configured), never whichever python3 comes first on PATH.
QString SimPython();

// Runs the main thread's events until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class SimProcess {
public:
    // Starts the simulators' interpreter (SimPython) on the script (a path
    // under the source tree) and waits until it prints READY.
    SimProcess(const QString& script, const QStringList& arguments)
    {
        QStringList all = {QStringLiteral("-u"),
                           QString::fromLocal8Bit(qgetenv("TAVROL_SOURCE_DIR")) + QLatin1Char('/') + script};
        all += arguments;
        m_process.start(SimPython(), all);
        const bool ready = WaitUntil([this] { return Has("READY"); }, 15000);
        EXPECT_TRUE(ready) << m_process.readAllStandardError().toStdString();
    }
    ~SimProcess() { Kill(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    void Command(const std::string& line)
    {
        m_process.write((line + "\n").c_str());
        m_process.waitForBytesWritten(1000);
    }

    // Every line printed so far.
    const std::vector<std::string>& Lines()
    {
        Read();
        return m_lines;
    }
    bool Has(const std::string& line)
    {
        for (const std::string& l : Lines())
            if (l == line)
                return true;
        return false;
    }
    // How many lines begin with the prefix.
    int Count(const std::string& prefix)
    {
        int n = 0;
        for (const std::string& line : Lines())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    // The lines that begin with the prefix, without it.
    std::vector<std::string> With(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : Lines())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line.substr(prefix.size()));
        return found;
    }
    bool WaitFor(const std::string& line, int timeoutMs = 20000)
    {
        return WaitUntil([&] { return Has(line); }, timeoutMs);
    }
    bool WaitForCount(const std::string& prefix, int count, int timeoutMs = 20000)
    {
        return WaitUntil([&] { return Count(prefix) >= count; }, timeoutMs);
    }

    void Kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    void Read()
    {
        m_process.waitForReadyRead(0);
        m_pending += m_process.readAllStandardOutput().toStdString();
        std::size_t end;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            m_lines.push_back(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
    }

    QProcess m_process;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

} // namespace test
