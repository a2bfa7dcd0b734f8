// The GPRS module server's SMS wake-up through the real plug-in host and a
// gateway plug-in, reaching tools/gateway-sim.
#include "core/qvSqliteStorage.h"
#include "platform/Secrets.h"
#include "tests/comm/GprsServerFixture.h"
#include "tests/ui/PluginTestSupport.h"
#include "ui/PluginManager.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace {

std::string ElementText(const QString& body, const char* name)
{
    QXmlStreamReader xml(body);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String(name))
            return xml.readElementText().toStdString();
    return "<missing>";
}

class GprsWakeUpTest : public gprs::GprsServerTest {
protected:
    void SetUp() override
    {
        RedirectRegistry(settings.Path());
        gprs::GprsServerTest::SetUp();
    }
    void TearDown() override
    {
        gprs::GprsServerTest::TearDown();
        test::RedirectSettingsForRun();
    }
    test::TempDir settings, certs, folder;
};

TEST_F(GprsWakeUpTest, AServerSetToAGatewayPluginWakesItsModuleThroughTheGateway)
{
    plugintest::GatewaySim sim(certs.Path());
    sim.PointGatewaysHere();
    plugintest::Place(folder, plugintest::BuiltPlugin(QStringLiteral("Lyrasend.so")), QStringLiteral("Lyrasend.so"));
    plugintest::Place(folder, plugintest::BuiltPlugin(QStringLiteral("Nullsend.so")), QStringLiteral("Nullsend.so"));
    TPluginManager host(nullptr, folder.Path().toStdString(), 5);
    host.ScanFolder();
    manager->SetPluginHost(&host);

    // The user configured the gateway's items once; they are in the store.
    TqvSqliteStorage store;
    store.SetDatabaseName(dir.File("cfViewer.db"));
    store.SetSubPath("Configs");
    TPluginSMS* lyra = host.FindById("sms.lyrasend");
    ASSERT_TRUE(lyra && lyra->Load());
    lyra->SetData("Credencial", plugintest::EncipherItem("credencial-da-loja"));
    lyra->SetData("UsuarioPrincipal", "viewer");
    ASSERT_TRUE(host.SavePluginSettings(lyra, &store));
    lyra->Unload();
    window.settingsStore = &store;
    window.defaultPlugin = "sms.fake_to_test";

    TServidorGprs* server = AddServer("Loja 1", "111", "+55 (11) 5555-0101");
    server->PluginId = "sms.lyrasend";
    ASSERT_TRUE(server->Connect());
    ASSERT_EQ(sim.Requests().size(), 1u);
    const QString body = sim.Requests().front().value(QStringLiteral("body")).toString();
    EXPECT_EQ(ElementText(body, "Message"), GprsWakeText());
    EXPECT_EQ(ElementText(body, "Mobile"), "+55 (11) 5555-0101");
    EXPECT_EQ(ElementText(body, "Credencial"), "credencial-da-loja");
    EXPECT_EQ(ElementText(body, "Principal_User"), "viewer");
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_EQ(server->CurrentOperation(), 1);
    EXPECT_FALSE(lyra->IsLoaded());

    // A refused message is shown with the gateway's reason.
    // Connected again while it waits for its module: the module is asked again.
    sim.Send("answer lyra 9");
    ASSERT_TRUE(server->Connect());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_NE(boxes.Boxes[0].Text.find("Account without funds"), std::string::npos);

    // The test plug-in, the preferences' default, answers without sending.
    server->PluginId = "";
    ASSERT_TRUE(server->Connect());
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(sim.Requests().size(), 2u);
}

} // namespace
