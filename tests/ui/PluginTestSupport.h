#pragma once

// A plug-in folder of a test's own, filled with copies of the built plug-ins
// (bin/Plugins) and the misbehaving ones (bin/TestPlugins), and the
// machine-wide settings the gateways read.
#include "cipher/LbClass.h"
#include "platform/Registry.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <string>

namespace plugintest {

inline QString BuiltPlugin(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("TAVROL_TOOLS_DIR")) + QStringLiteral("/Plugins/") + name;
}

inline QString TestPlugin(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("TAVROL_TOOLS_DIR")) + QStringLiteral("/TestPlugins/") + name;
}

// Copies a library into the folder under the name given.
inline void Place(const test::TempDir& dir, const QString& from, const QString& as)
{
    ASSERT_TRUE(QFile::copy(from, dir.Path() + QLatin1Char('/') + as)) << from.toStdString();
}

inline void WriteText(const test::TempDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.Path() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline void SetMachineSetting(const std::string& name, const QString& value)
{
    auto settings = OpenRegistry(RegistryRoot::LocalMachine);
    settings->setValue(RegistryGroupPath(std::string(kViewerKey) + "\\" + name), value);
    settings->sync();
}

// The secret item as the gateways encipher it under the default item key,
// pinned here: settings stored by one version must be read by the next.
inline std::string EncipherItem(const std::string& plain)
{
    const std::uint8_t key[16] = {0x5A, 0x17, 0xC3, 0xE9, 0x8B, 0x24, 0x0F, 0x6D,
                                  0x71, 0xAE, 0x39, 0xC5, 0x8D, 0x02, 0xB6, 0x4F};
    TLbRijndael cipher;
    cipher.SetCipherMode(cmECB);
    cipher.SetKeySize(ks128);
    cipher.SetKey(key);
    return cipher.EncryptString(plain);
}

// tools/gateway-sim on 127.0.0.1 with a certificate made for this run, and
// the machine-wide settings that point both gateways at it and trust it.
class GatewaySim : public test::SimProcess {
public:
    explicit GatewaySim(const QString& certDir)
        : test::SimProcess(QStringLiteral("tools/gateway-sim/gateway_sim.py"),
                           {QStringLiteral("--cert-dir"), certDir})
    {
        const auto ports = With("PORT ");
        if (!ports.empty())
            port = std::stoi(ports.front());
        const auto certs = With("CERT ");
        if (!certs.empty())
            certificate = certs.front();
    }
    void PointGatewaysHere()
    {
        const QString base = QStringLiteral("https://127.0.0.1:%1/").arg(port);
        SetMachineSetting("LyrasendEndpoint", base + QStringLiteral("lyra"));
        SetMachineSetting("LyrasendNamespace", QStringLiteral("urn:test-mpgateway"));
        SetMachineSetting("PellasendEndpoint", base + QStringLiteral("pella"));
        SetMachineSetting("PellasendNamespace", QStringLiteral("urn:test-human"));
        SetMachineSetting("PellasendRequestNamespace", QStringLiteral("urn:test-human-types"));
        SetMachineSetting("SmsGatewayCaFile", QString::fromStdString(certificate));
    }
    // Sends a command and waits for its acknowledgement.
    void Send(const std::string& command)
    {
        const int acks = Count("ACK ");
        Command(command);
        EXPECT_TRUE(WaitForCount("ACK ", acks + 1)) << command;
    }
    // The requests received so far, each a JSON object.
    std::vector<QJsonObject> Requests()
    {
        std::vector<QJsonObject> requests;
        for (const std::string& line : With("REQUEST "))
            requests.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
        return requests;
    }

    int port = 0;
    std::string certificate;
};

} // namespace plugintest
