// Both gateway plug-ins, loaded as the host loads them, against
// tools/gateway-sim through real HTTPS on 127.0.0.1.
#include "platform/Win1252.h"
#include "tests/core/IsolatedFolders.h"
#include "tests/ui/PluginTestSupport.h"
#include "ui/PluginSms.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using plugintest::BuiltPlugin;
using plugintest::EncipherItem;

// Element texts of a request body by local name, and the namespace of each.
struct Parsed {
    // A name that occurs twice keeps its last text. The tests look names up with at(), which
    // throws when an element is missing.
    std::map<std::string, std::string> text;
    // Filled for the enclosing elements as well, which have no entry in text.
    std::map<std::string, std::string> ns;
    bool wellFormed = false;
};

// Walks the body with a pull reader. The enclosing elements named below are only entered, because
// readElementText raises an error on child elements; every other element is read as a leaf, up to
// its end tag.
Parsed Parse(const QString& body)
{
    Parsed parsed;
    QXmlStreamReader xml(body);
    // atEnd is also true after an error, so a malformed body ends the loop.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            // The name is copied because the reader's view of it does not last once reading moves
            // on.
            const std::string name = xml.name().toString().toStdString();
            parsed.ns[name] = xml.namespaceUri().toString().toStdString();
            if (name != "Envelope" && name != "Body" && name != "MPG_Send_SMS" && name != "sendSms" &&
                name != "sendSmsRequest")
                parsed.text[name] = xml.readElementText().toStdString();
        }
    }
    parsed.wellFormed = !xml.hasError();
    return parsed;
}

// Runs a simulator for each test and points the plug-ins to it through machine settings, which are
// in place before a test opens a plug-in.
class GatewayTest : public IsolatedFoldersTest {
protected:
    void SetUp() override
    {
        IsolatedFoldersTest::SetUp();
        sim = std::make_unique<plugintest::GatewaySim>(certs.Path());
        // A failure here keeps the test body from running, but TearDown still runs.
        ASSERT_GT(sim->port, 0);
        sim->PointGatewaysHere();
        plugintest::SetMachineSetting("SmsGatewayTimeoutMs", QStringLiteral("4000"));
    }
    void TearDown() override
    {
        // The plug-in goes first, while the simulator and the isolated folders still exist. This
        // also unloads one that a failed assertion left open.
        plugin.Unload();
        sim.reset();
        IsolatedFoldersTest::TearDown();
    }
    // ASSERT_TRUE returns from this helper only; the calling test records the failure and
    // continues.
    void Open(const char* file)
    {
        ASSERT_TRUE(plugin.Open(BuiltPlugin(QString::fromLatin1(file)).toStdString(), "pt-BR", 41));
    }
    // With no request recorded, the empty object makes the lookups yield empty strings, so the
    // expectations fail without a crash.
    QJsonObject LastRequest()
    {
        const auto requests = sim->Requests();
        return requests.empty() ? QJsonObject() : requests.back();
    }

    // Declared before the simulator, so the certificate folder is destroyed after it.
    test::TempDir certs;
    std::unique_ptr<plugintest::GatewaySim> sim;
    TPluginSMS plugin;
};

TEST_F(GatewayTest, LyrasendSendsTheItemsAndTheNumberUnchangedInADocumentStyleRequest)
{
    Open("Lyrasend.so");
    // This item is handed over enciphered and must arrive in clear. Its markup characters survive
    // parsing only if the plug-in escapes them.
    plugin.SetData("Credencial", EncipherItem("cred<&>"));
    plugin.SetData("UsuarioPrincipal", "Jo\xE3o \"chefe\"");
    plugin.SetData("UsuarioAuxiliar", "aux'1");
    ASSERT_TRUE(plugin.SendSMS("Acorde & conecte <j\xE1>", "+55 (11) 5555-0000")) << plugin.GetError();
    const QJsonObject request = LastRequest();
    EXPECT_EQ(request.value(QStringLiteral("path")).toString(), QStringLiteral("/lyra"));
    // The action is the namespace, a slash and the operation, sent with its quotation marks.
    EXPECT_EQ(request.value(QStringLiteral("soapaction")).toString(),
              QStringLiteral("\"urn:test-mpgateway/MPG_Send_SMS\""));
    EXPECT_TRUE(request.value(QStringLiteral("content_type")).toString().startsWith(QStringLiteral("text/xml")));
    const Parsed body = Parse(request.value(QStringLiteral("body")).toString());
    ASSERT_TRUE(body.wellFormed);
    EXPECT_EQ(body.ns.at("MPG_Send_SMS"), "urn:test-mpgateway");
    EXPECT_EQ(body.text.at("Credencial"), "cred<&>");
    // The host passes Windows-1252 and the request carries Unicode: the one byte E3 becomes the
    // two UTF-8 bytes C3 A3.
    EXPECT_EQ(body.text.at("Principal_User"), win1252::ToUtf8("Jo\xE3o \"chefe\""));
    EXPECT_EQ(body.text.at("Aux_User"), "aux'1");
    EXPECT_EQ(body.text.at("Mobile"), "+55 (11) 5555-0000");
    EXPECT_EQ(body.text.at("Send_Project"), "n");
    EXPECT_EQ(body.text.at("Message"), win1252::ToUtf8("Acorde & conecte <j\xE1>"));
}

TEST_F(GatewayTest, LyrasendResultCodesGiveTheirTexts)
{
    Open("Lyrasend.so");
    // The rows run in order on one loaded plug-in, since the second expects the text left by the
    // first. " 900" shows that a leading space is accepted, and "abc" that a reply without a
    // number fails and clears the text. The literals are split after \xE9 and \xE7 because a
    // following letter from a to f would be read as part of the escape.
    const struct {
        const char* reply;
        bool sent;
        std::string error;
    } cases[] = {
        {"9", false, "Sem cr\xE9" "dito para envio de SMS. Favor repor/Account without funds. Please purchase more "
                     "credits"},
        {"0", true, "Sem cr\xE9" "dito para envio de SMS. Favor repor/Account without funds. Please purchase more "
                    "credits"}, // a success leaves the earlier failure's text
        {"850", false, "Falha no MPGateway.Contate Lyra Send/Failure MPGateway.Call Lyrasend"},
        {" 900", false, "Erro de autentica\xE7\xE3o ou Limite de Seguran\xE7" "a excedido/Authentication Error or "
                        "Security Limitation"},
        {"abc", false, ""},
    };
    for (const auto& c : cases) {
        sim->Send(std::string("answer lyra ") + c.reply);
        EXPECT_EQ(plugin.SendSMS("m", "1"), c.sent) << c.reply;
        EXPECT_EQ(plugin.GetError(), c.error) << c.reply;
    }
}

TEST_F(GatewayTest, PellasendSendsTheDigitsAndKeepsTheWholeReply)
{
    Open("Pellasend.so");
    plugin.SetData("NomeUsuario", "conta&1");
    plugin.SetData("Senha", EncipherItem("p<w>"));
    sim->Send("answer pella 000 - Message Sent");
    ASSERT_TRUE(plugin.SendSMS("Ol\xE1 <mundo>", "+55 (11) 5555-0000 ramal")) << plugin.GetError();
    // Here GetError holds the gateway's reply after a success too, so a text in it does not by
    // itself mean failure.
    EXPECT_EQ(plugin.GetError(), "000 - Message Sent");
    const QJsonObject request = LastRequest();
    EXPECT_EQ(request.value(QStringLiteral("path")).toString(), QStringLiteral("/pella"));
    EXPECT_EQ(request.value(QStringLiteral("soapaction")).toString(), QStringLiteral("\"\""));
    const Parsed body = Parse(request.value(QStringLiteral("body")).toString());
    ASSERT_TRUE(body.wellFormed);
    EXPECT_EQ(body.ns.at("sendSms"), "urn:test-human");
    EXPECT_EQ(body.text.at("account"), "conta&1");
    EXPECT_EQ(body.text.at("code"), "p<w>");
    EXPECT_EQ(body.text.at("msg"), win1252::ToUtf8("Ol\xE1 <mundo>"));
    // Only the digits remain: 55, 11, 5555 and 0000 join to 551155550000, and "ramal" is dropped.
    EXPECT_EQ(body.text.at("mobile"), "551155550000");
    // The unused elements must still be sent, only empty; at() would throw if one were left out.
    EXPECT_EQ(body.text.at("from"), "");
    EXPECT_EQ(body.text.at("id"), "");
    EXPECT_EQ(body.text.at("callbackOption"), "0");
    EXPECT_TRUE(body.text.count("schedule"));

    // "000" alone is refused although the accepted reply starts with it, so the code without its
    // text does not count as sent.
    for (const char* reply : {"010 - Invalid mobile", "000", "-01 Account blocked"}) {
        sim->Send(std::string("answer pella ") + reply);
        EXPECT_FALSE(plugin.SendSMS("m", "1")) << reply;
        EXPECT_EQ(plugin.GetError(), reply);
    }
}

// Every way the call can fail is a false send with a text saying why; none
// escapes the plug-in.
TEST_F(GatewayTest, TransportFailuresAndFaultsBecomeAFailedSendWithItsReason)
{
    // Shortened before the plug-ins open, so that the slow reply runs past it; the expected text
    // quotes this figure.
    plugintest::SetMachineSetting("SmsGatewayTimeoutMs", QStringLiteral("1500"));
    // Each reason is only a part of the full text. The big reply of 300,000 bytes exceeds 256 KiB,
    // which is 262,144.
    const struct {
        const char* command;
        const char* reason;
    } cases[] = {
        {"fault Credencial bloqueada", "SOAP fault: Credencial bloqueada"},
        {"http 503", "HTTP status 503"},
        {"raw this is not xml", "not well-formed"},
        {"raw <?xml version=\"1.0\"?><other/>", "not a SOAP envelope"},
        {"big 300000", "larger than 256 KiB"},
        {"slow 4", "did not answer within 1500 ms"},
        {"drop", "could not be reached"},
    };
    // Both plug-ins must give the same reasons for the same failures.
    for (const char* file : {"Lyrasend.so", "Pellasend.so"}) {
        Open(file);
        for (const auto& c : cases) {
            sim->Send(c.command);
            EXPECT_FALSE(plugin.SendSMS("m", "1")) << file << " " << c.command;
            EXPECT_NE(plugin.GetError().find(c.reason), std::string::npos)
                << file << " " << c.command << ": " << plugin.GetError();
        }
        plugin.Unload();
    }
}

TEST_F(GatewayTest, AnUntrustedCertificateOrNoAddressRefusesTheSend)
{
    // A certificate of another authority than the one trusted.
    test::TempDir other;
    QByteArray out, err;
    // Makes a self-signed certificate for the simulator's own address, so a refusal comes from the
    // authority and not from a name mismatch. -nodes leaves the key without a passphrase, so
    // openssl does not stop to ask for one.
    ASSERT_EQ(test::RunProgram(QStringLiteral("openssl"),
                               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                                other.Path() + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                                other.Path() + QStringLiteral("/cert.pem"), QStringLiteral("-days"),
                                QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")},
                               {}, &out, &err),
              0)
        << err.toStdString();
    plugintest::SetMachineSetting("SmsGatewayCaFile", other.Path() + QStringLiteral("/cert.pem"));
    // The count must stay the same to the end: the connection is refused before any request, with
    // its credentials and message, is sent.
    const std::size_t before = sim->Requests().size();
    for (const char* file : {"Lyrasend.so", "Pellasend.so"}) {
        Open(file);
        EXPECT_FALSE(plugin.SendSMS("m", "1"));
        // A failed certificate check is told with the same words as a dropped connection.
        EXPECT_NE(plugin.GetError().find("could not be reached"), std::string::npos) << plugin.GetError();
        plugin.Unload();
    }
    EXPECT_EQ(sim->Requests().size(), before);

    // Without an address nothing is guessed.
    plugintest::SetMachineSetting("LyrasendEndpoint", QString());
    // Only the namespace is emptied for Pellasend, so a missing namespace is enough to refuse the
    // send.
    plugintest::SetMachineSetting("PellasendNamespace", QString());
    Open("Lyrasend.so");
    EXPECT_FALSE(plugin.SendSMS("m", "1"));
    // The other authority is still the trusted one, so this text instead of "could not be reached"
    // shows that the settings are checked before a connection is tried.
    EXPECT_NE(plugin.GetError().find("not configured (settings LyrasendEndpoint"), std::string::npos);
    plugin.Unload();
    Open("Pellasend.so");
    EXPECT_FALSE(plugin.SendSMS("m", "1"));
    EXPECT_NE(plugin.GetError().find("not configured"), std::string::npos);
    EXPECT_EQ(sim->Requests().size(), before);
}

} // namespace
