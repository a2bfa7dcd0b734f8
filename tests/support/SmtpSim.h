#pragma once

// tools/smtp-sim as a child process: its port, the CA its STARTTLS
// certificate is signed with, and the commands and messages it saw.
#include "tests/support/SimProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

class SmtpSim : public SimProcess {
public:
    explicit SmtpSim(const QStringList& arguments = {})
        : SimProcess(QStringLiteral("tools/smtp-sim/smtp_sim.py"), arguments)
    {
        for (const std::string& line : With("PORT "))
            m_port = static_cast<std::uint16_t>(std::stoi(line));
        for (const std::string& line : With("CA "))
            m_caFile = QString::fromStdString(line);
    }

    std::uint16_t Port() const { return m_port; }
    // Empty without --tls.
    QList<QSslCertificate> Ca() const
    {
        return m_caFile.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(m_caFile);
    }

    // The messages accepted, as the simulator reports them.
    std::vector<QJsonObject> Messages()
    {
        std::vector<QJsonObject> messages;
        for (const std::string& line : With("MESSAGE "))
            messages.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
        return messages;
    }
    std::vector<std::string> Commands() { return With("COMMAND "); }

private:
    std::uint16_t m_port = 0;
    QString m_caFile;
};

} // namespace test
