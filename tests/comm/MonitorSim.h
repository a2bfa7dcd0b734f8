#pragma once

// tools/monitor-sim run as a child process on an ephemeral port, with what
// it reports (one line per event) readable by the test.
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

class MonitorSim {
public:
    // Arguments after the defaults (user "operador", password "segredo").
    explicit MonitorSim(const QStringList& arguments = {})
    {
        const QString script = QString::fromLocal8Bit(qgetenv("TAVROL_SOURCE_DIR"))
            + QStringLiteral("/tools/monitor-sim/monitor_sim.py");
        QStringList all = {QStringLiteral("-u"), script, QStringLiteral("--user"), QStringLiteral("operador"),
                           QStringLiteral("--password"), QStringLiteral("segredo")};
        all += arguments;
        m_process.start(QStringLiteral("python3"), all);
        const bool ready = WaitUntil(
            [this] {
                Read();
                return !m_lines.empty() && m_lines.back() == "READY";
            },
            15000);
        EXPECT_TRUE(ready) << m_process.readAllStandardError().toStdString();
        for (const std::string& line : m_lines)
            if (line.rfind("PORT ", 0) == 0)
                m_ports.push_back(std::stoi(line.substr(5)));
    }
    ~MonitorSim() { Kill(); }
    MonitorSim(const MonitorSim&) = delete;
    MonitorSim& operator=(const MonitorSim&) = delete;

    int Port() const { return m_ports.empty() ? 0 : m_ports.front(); }
    const std::vector<int>& Ports() const { return m_ports; }

    // Every line printed so far.
    const std::vector<std::string>& Lines()
    {
        Read();
        return m_lines;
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
    std::vector<int> m_ports;
};

} // namespace test
