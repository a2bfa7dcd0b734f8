#pragma once

// tools/monitor-sim run as a child process on an ephemeral port, with what
// it reports (one line per event) readable by the test.
#include "tests/support/SimProcess.h"

#include <string>
#include <vector>

namespace test {

class MonitorSim : public SimProcess {
public:
    // Arguments after the defaults (user "operador", password "segredo").
    explicit MonitorSim(const QStringList& arguments = {})
        : SimProcess(QStringLiteral("tools/monitor-sim/monitor_sim.py"),
                     QStringList {QStringLiteral("--user"), QStringLiteral("operador"), QStringLiteral("--password"),
                                  QStringLiteral("segredo")} +
                         arguments)
    {
        for (const std::string& line : With("PORT "))
            m_ports.push_back(std::stoi(line));
    }

    int Port() const { return m_ports.empty() ? 0 : m_ports.front(); }
    const std::vector<int>& Ports() const { return m_ports; }

private:
    std::vector<int> m_ports;
};

} // namespace test
