// The mail sender through real sockets against tools/smtp-sim: the four
// conversations, every refusal, the message as it arrives, and what is
// refused before anything is sent.
#include "components/qvSendMail.h"
#include "platform/QtText.h"
#include "platform/SmtpClient.h"
#include "tests/support/SimProcess.h"
#include "tests/support/SmtpSim.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using test::SmtpSim;
using test::WaitUntil;

namespace {

// Everything a sender reports.
struct Recorder {
    // The handlers capture this, so a recorder must stay where it is while its sender can still
    // report. Creating one replaces the sender's four handlers.
    explicit Recorder(TqvSendMail& mail)
    {
        mail.OnStep = [this](TqvSendMail*, TqvStep step) { steps.push_back(step); };
        mail.OnError = [this](TqvSendMail*, int code, const std::string& text) { errors.emplace_back(code, text); };
        mail.OnLogMessage = [this](TqvSendMail*, const std::string& line) { log.push_back(line); };
        mail.OnSendFinished = [this](TqvSendMail*) { ++finished; };
    }
    // Success and failure end differently: success raises OnSendFinished, failure only writes a
    // closing log line. Testing for either one lets a wait stop promptly in both cases.
    bool Ended() const { return finished > 0 || (!log.empty() && log.back() == "Error. Send progress finished."); }
    // Compares whole lines, so a longer line that merely contains the text does not count.
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The "RequestDone" lines, less that prefix.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> done;
        // The search from position 0 accepts the text only as a prefix. The prefix has 15
        // characters, so "RequestDone Rq=HELO Error=0" becomes "HELO Error=0".
        for (const std::string& line : log)
            if (line.rfind("RequestDone Rq=", 0) == 0)
                done.push_back(line.substr(15));
        return done;
    }
    std::string AllLog() const
    {
        // Every line gets its own line break, which lets a search for text plus "\n" prove that a
        // line ends there.
        std::string all;
        for (const std::string& line : log)
            all += line + "\n";
        return all;
    }

    std::vector<TqvStep> steps;
    std::vector<std::pair<int, std::string>> errors;
    std::vector<std::string> log;
    // A counter and not a flag, so that a second finished event would be noticed.
    int finished = 0;
};

// A sender ready for the simulator.
void Prepare(TqvSendMail& mail, const SmtpSim& sim)
{
    // NeedLogin and UseTLS are left alone here; a test that needs them sets them after this call.
    mail.SMTPInfo().Host = "127.0.0.1";
    mail.SMTPInfo().Port = sim.Port();
    mail.SMTPInfo().Username = "usuario";
    mail.SMTPInfo().Password = "segredo";
    mail.SetFrom("operador@tavrol.test");
    mail.SetTo({"admin@tavrol.test"});
    mail.SetSubject("Teste");
    mail.SetBody({"Mensagem de teste", "do visualizador."});
    // The simulator signs with its own authority, which the sender must be told to trust before a
    // TLS exchange can succeed.
    mail.SetCaCertificates(sim.Ca());
}

// Shortens the reply time-out for one test.
class ShortTimeout {
public:
    // The old value is saved in the initializer, before the body overwrites the shared setting.
    explicit ShortTimeout(std::chrono::milliseconds timeout) : m_saved(SmtpTimings().ReplyTimeout)
    {
        SmtpTimings().ReplyTimeout = timeout;
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT, so
    // later tests get the normal time-out back.
    ~ShortTimeout() { SmtpTimings().ReplyTimeout = m_saved; }

private:
    std::chrono::milliseconds m_saved;
};

std::string Base64(const std::string& text)
{
    // The conversion goes by length, so zero bytes inside the text are encoded too.
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

TEST(ListToString, JoinsWithTheSeparatorAndABlank)
{
    // The separator stands between entries only: no trailing one after the last, and nothing at
    // all for an empty list.
    EXPECT_EQ(ListToString({"one", "two"}, ','), "one, two");
    EXPECT_EQ(ListToString({"a@x", "b@x", "c@x"}, ';'), "a@x; b@x; c@x");
    EXPECT_EQ(ListToString({"one"}, ','), "one");
    EXPECT_EQ(ListToString({}, ','), "");
}

// One combination of login and TLS with what it must produce, seen from the server, from the
// sender's log and from its step events.
struct Conversation {
    const char* name;
    bool needLogin;
    bool useTls;
    std::vector<std::string> commands; // as the server sees them
    // Request names alone; the test appends " Error=0" to each before comparing.
    std::vector<std::string> requests;
    std::vector<TqvStep> steps;
};

class SendMailConversation : public testing::TestWithParam<Conversation> {};

TEST_P(SendMailConversation, GoesThroughInTheOrderOfItsSettings)
{
    const Conversation& c = GetParam();
    // The simulator is started with TLS only where the case uses it.
    SmtpSim sim(c.useTls ? QStringList {QStringLiteral("--tls")} : QStringList {});
    TqvSendMail mail;
    Prepare(mail, sim);
    mail.SMTPInfo().NeedLogin = c.needLogin;
    mail.SMTPInfo().UseTLS = c.useTls;
    Recorder recorder(mail);

    mail.Send();
    // Send only starts the exchange. When it returns, at most the connecting step and one log line
    // may have been reported; the rest follows from the event loop.
    EXPECT_TRUE(recorder.steps.empty() || recorder.steps == std::vector<TqvStep> {stConnecting});
    EXPECT_TRUE(recorder.log.size() <= 1) << "Send returns before the exchange";
    // The whole log is printed on failure, as it shows how far the conversation got.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); })) << recorder.AllLog();
    // The simulator reports separately from the sender, so its message record is awaited and not
    // assumed to be there already.
    ASSERT_TRUE(sim.WaitForCount("MESSAGE ", 1));

    EXPECT_EQ(recorder.finished, 1) << recorder.AllLog();
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_EQ(recorder.steps, c.steps);
    std::vector<std::string> expected;
    for (const std::string& request : c.requests)
        expected.push_back(request + " Error=0");
    EXPECT_EQ(recorder.Requests(), expected);
    // Waiting for the close makes sure that the final QUIT is in the command list before it is
    // compared.
    ASSERT_TRUE(sim.WaitFor("CLOSED"));
    EXPECT_EQ(sim.Commands(), c.commands);

    const QJsonObject message = sim.Messages().front();
    EXPECT_EQ(message.value(QStringLiteral("tls")).toBool(), c.useTls);
    // Without a login the server has no user name to report, so an empty text is expected.
    EXPECT_EQ(message.value(QStringLiteral("login")).toString(),
              c.needLogin ? QStringLiteral("usuario") : QString());
    // Each body line is ended by CR LF, the last one included.
    EXPECT_TRUE(message.value(QStringLiteral("content")).toString().contains(QStringLiteral("Mensagem de teste\r\ndo visualizador.\r\n")));

    // The secret never reaches the log, plain or encoded.
    const std::string log = recorder.AllLog();
    for (const std::string& secret : {std::string("segredo"), Base64("segredo"), Base64(std::string("\0usuario\0segredo", 17))})
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
    // The masked line must be present, which shows that the command was logged with its argument
    // hidden and not just left out.
    if (c.needLogin) {
        EXPECT_TRUE(recorder.Logged("> AUTH PLAIN ********")) << log;
    }
}

// With neither login nor TLS the sender greets with HELO; otherwise it needs EHLO, whose reply
// lists the extensions. After STARTTLS it greets again, because what was learned before encryption
// no longer holds. The tls mark shows the switch: STARTTLS itself arrives with tls=0, the second
// EHLO with tls=1. "Connect" is a request of the sender but not a command, so it is missing from
// the server's list.
INSTANTIATE_TEST_SUITE_P(
    FourWays, SendMailConversation,
    testing::Values(
        Conversation {"Plain", false, false,
                      {"HELO tls=0", "MAIL tls=0", "RCPT tls=0", "DATA tls=0", "QUIT tls=0"},
                      {"Connect", "HELO", "MailFrom", "RcptTo", "Data", "Quit"},
                      {stConnecting, stSending, stFinished}},
        Conversation {"PlainLogin", true, false,
                      {"EHLO tls=0", "AUTH tls=0", "MAIL tls=0", "RCPT tls=0", "DATA tls=0", "QUIT tls=0"},
                      {"Connect", "EHLO", "Auth", "MailFrom", "RcptTo", "Data", "Quit"},
                      {stConnecting, stAuthenticating, stSending, stFinished}},
        Conversation {"Tls", false, true,
                      {"EHLO tls=0", "STARTTLS tls=0", "EHLO tls=1", "MAIL tls=1", "RCPT tls=1", "DATA tls=1",
                       "QUIT tls=1"},
                      {"Connect", "EHLO", "StartTLS", "EHLO", "MailFrom", "RcptTo", "Data", "Quit"},
                      {stConnecting, stStartingTLS, stSending, stFinished}},
        Conversation {"TlsLogin", true, true,
                      {"EHLO tls=0", "STARTTLS tls=0", "EHLO tls=1", "AUTH tls=1", "MAIL tls=1", "RCPT tls=1",
                       "DATA tls=1", "QUIT tls=1"},
                      {"Connect", "EHLO", "StartTLS", "EHLO", "Auth", "MailFrom", "RcptTo", "Data", "Quit"},
                      {stConnecting, stStartingTLS, stAuthenticating, stSending, stFinished}}),
    [](const testing::TestParamInfo<Conversation>& info) { return std::string(info.param.name); });

TEST(SendMail, LogsInWithLoginWhenThatIsAllTheServerOffersAndLogsNoSecret)
{
    // Offering LOGIN alone forces the sender off AUTH PLAIN, which it uses in the conversations
    // above.
    SmtpSim sim({QStringLiteral("--auth-only"), QStringLiteral("LOGIN")});
    TqvSendMail mail;
    Prepare(mail, sim);
    mail.SMTPInfo().NeedLogin = true;
    Recorder recorder(mail);
    mail.Send();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); }));
    EXPECT_EQ(recorder.finished, 1) << recorder.AllLog();
    // The server's own record confirms that the name arrived and the password was accepted.
    EXPECT_TRUE(sim.Has("AUTH LOGIN usuario ok"));
    const std::string log = recorder.AllLog();
    // The line break right after the mechanism shows that nothing else was logged on that line.
    EXPECT_NE(log.find("> AUTH LOGIN\n"), std::string::npos) << log;
    // With LOGIN the user name travels as a separate encoded answer, so that form is searched for
    // as well.
    for (const std::string& secret : {std::string("segredo"), Base64("segredo"), Base64("usuario")})
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

TEST(SendMail, MessageKeepsBlindCopiesOutOfTheHeadersStuffsDotsAndCutsLongLines)
{
    SmtpSim sim;
    test::TempDir dir;
    const std::string attachment = dir.File("relatorio.txt");
    {
        // The inner block closes the file, which writes its content to disk before the sender
        // reads it.
        QFile file(QString::fromStdString(attachment));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("conteudo do anexo");
    }
    TqvSendMail mail;
    Prepare(mail, sim);
    mail.SetTo({"a@tavrol.test", "Beto <b@tavrol.test>"});
    // The comma inside the quoted name must not split this entry into two recipients.
    mail.SetCC({"c@tavrol.test", "\"Silva, Ana\" <ana@tavrol.test>"});
    mail.SetBCC({"oculto@tavrol.test", "secreto@tavrol.test"});
    mail.SetSubject("Relat\xF3rio");
    mail.SetPriority(smtpPriorityHigh);
    mail.SetAttachments({attachment});
    const std::string longLine(2000, 'x');
    // The lines cover a leading dot, a dot alone (which ends a message in SMTP), line breaks and a
    // mail command inside one entry, and a line longer than the sender's buffer.
    mail.SetBody({".comeca com ponto", ".", "evil\r\n.\r\nMAIL FROM:<x@y>", longLine, "fim"});
    Recorder recorder(mail);
    mail.Send();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); }));
    ASSERT_EQ(recorder.finished, 1) << recorder.AllLog();
    ASSERT_TRUE(sim.WaitFor("CLOSED"));

    const std::vector<QJsonObject> messages = sim.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // A second MAIL would mean that the dot inside the body had ended the message and the
    // following text was read as a command.
    EXPECT_EQ(sim.Count("COMMAND MAIL"), 1) << "a body line never becomes a command";
    const QJsonObject& message = messages.front();
    EXPECT_EQ(message.value(QStringLiteral("mail_from")).toString(), QStringLiteral("operador@tavrol.test"));
    QStringList recipients;
    // These are the envelope recipients, which is the only place where the blind copies may
    // appear.
    for (const auto& value : message.value(QStringLiteral("rcpt_tos")).toArray())
        recipients << value.toString();
    EXPECT_EQ(recipients, (QStringList {QStringLiteral("a@tavrol.test"), QStringLiteral("b@tavrol.test"),
                                        QStringLiteral("c@tavrol.test"), QStringLiteral("ana@tavrol.test"),
                                        QStringLiteral("oculto@tavrol.test"),
                                        QStringLiteral("secreto@tavrol.test")}));

    // toLatin1 turns each character of the reported text back into one byte.
    const std::string content = message.value(QStringLiteral("content")).toString().toLatin1().toStdString();
    // The headers end at the first empty line. The searches below include the line breaks on both
    // sides, so a header must match as a complete line.
    const std::string headers = content.substr(0, content.find("\r\n\r\n"));
    EXPECT_NE(headers.find("\r\nTo: a@tavrol.test, Beto <b@tavrol.test>\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("\r\nCc: c@tavrol.test, \"Silva, Ana\" <ana@tavrol.test>\r\n"), std::string::npos)
        << headers;
    EXPECT_NE(headers.find("\r\nFrom: operador@tavrol.test\r\n"), std::string::npos) << headers;
    // The encoded word holds the Windows-1252 bytes in groups of three: "Rel" gives UmVs, "at"
    // with F3 gives YXTz, "rio" gives cmlv.
    EXPECT_NE(headers.find("\r\nSubject: =?windows-1252?B?UmVsYXTzcmlv?=\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("\r\nX-Priority: 2 (High)\r\n"), std::string::npos) << headers;
    // The whole content is searched, not just the headers, so a blind copy cannot show up in any
    // part.
    EXPECT_EQ(content.find("oculto"), std::string::npos);
    EXPECT_EQ(content.find("secreto"), std::string::npos);
    EXPECT_EQ(content.find("Bcc"), std::string::npos);

    // The dots arrive single because the server takes off the extra one added for transport. The
    // 2000-character line is cut at one less than the buffer length and its rest is dropped, since
    // "fim" follows directly.
    EXPECT_NE(content.find("\r\n.comeca com ponto\r\n.\r\nevil\r\n.\r\nMAIL FROM:<x@y>\r\n" +
                           std::string(kSmtpLineBufferLength - 1, 'x') + "\r\nfim\r\n"),
              std::string::npos)
        << content;
    EXPECT_NE(content.find("filename=\"relatorio.txt\""), std::string::npos);
    // The 17 bytes encode to 24 characters, short enough to stand on one line, so a plain search
    // finds them.
    EXPECT_NE(content.find(QByteArray("conteudo do anexo").toBase64().toStdString()), std::string::npos);
}

// ---- 8-bit texts (Windows-1252) and the servers that do or do not take them

// A message's content cut into its lines.
std::vector<std::string> ContentLines(const QJsonObject& message)
{
    // Latin-1 maps each character to one byte, so the line lengths measured later are byte counts.
    const std::string content = message.value(QStringLiteral("content")).toString().toLatin1().toStdString();
    std::vector<std::string> lines;
    // A final CR LF adds no empty line: "a\r\n\r\nb\r\n" gives "a", "" and "b". Empty content
    // gives no lines.
    for (std::size_t from = 0; from < content.size();) {
        std::size_t end = content.find("\r\n", from);
        if (end == std::string::npos)
            end = content.size();
        lines.push_back(content.substr(from, end - from));
        // Skips the CR LF. For a last line without one this passes the end of the text, which
        // stops the loop.
        from = end + 2;
    }
    return lines;
}

bool IsSevenBit(const std::string& text)
{
    // Where char is signed, a byte such as F3 is negative and would pass the comparison; the cast
    // prevents that.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The lines as the RFCs bound them: none past 998 characters; in the
// headers, a line that holds encoded words within 76, as is every body line
// when the body is quoted-printable; nothing 8-bit in the headers, nor
// anywhere unless the body went as declared 8-bit.
void ExpectWireLimits(const QJsonObject& message, bool eightBitBody, bool quotedPrintable)
{
    // The first empty line ends the message headers. The headers of parts inside a multipart come
    // later and are held to the body's rules.
    bool inHeaders = true;
    for (const std::string& line : ContentLines(message)) {
        // Adds the line in question to the failure message.
        SCOPED_TRACE(line);
        if (line.empty())
            inHeaders = false;
        EXPECT_LE(line.size(), 998u);
        if ((inHeaders && line.find("=?") != std::string::npos) || (!inHeaders && quotedPrintable)) {
            EXPECT_LE(line.size(), 76u);
        }
        if (inHeaders || !eightBitBody) {
            EXPECT_TRUE(IsSevenBit(line));
        }
    }
}

// What Python's email package read of a message, as the simulator reports it.
QJsonObject Decoded(const QJsonObject& message)
{
    // An absent entry gives an empty object, so the comparisons that follow fail without a crash.
    return message.value(QStringLiteral("decoded")).toObject();
}

// The mailboxes of one address header as "display name <address>" texts
// in Windows-1252, one a line.
std::string Addresses(const QJsonObject& decoded, const char* header)
{
    std::string mailboxes;
    for (const auto& mailbox :
         decoded.value(QStringLiteral("addresses")).toObject().value(QString::fromLatin1(header)).toArray())
        mailboxes += FromQString(mailbox.toArray().at(0).toString()) + " <" +
                     FromQString(mailbox.toArray().at(1).toString()) + ">\n";
    return mailboxes;
}

// A decoded text as Windows-1252 bytes, readable where a test fails.
std::string Text(const QJsonValue& value)
{
    return FromQString(value.toString());
}

// Lines joined as a mail body holds them.
std::string Joined(const std::vector<std::string>& lines)
{
    // The last line gets its line break as well, so {"a", ""} becomes "a\r\n\r\n".
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The provisional-password mail in Portuguese as the main window writes it
// (the blanks before the line breaks are the language table's), and lines
// that test the transparency dot, "=" and a line longer than 76 characters.
const std::vector<std::string> kAccentedBody = {
    "Sua senha provis\xF3ria:", "", "k7Qm2xZp", "", "Essa senha expirar\xE1 ap\xF3s o primeiro acesso. ", "",
    "Atencionsamete, ", "Quorvel Controls", "", ".in\xED" "cio com ponto", ".", "a = b\t",
    std::string(40, '\xE9') + std::string(60, 'x') + " fim"};

// A setup of server and sender, with the form in which the body is then expected to travel.
struct EightBitCase {
    const char* name;
    QStringList simArguments;
    bool needLogin; // EHLO; without login or TLS the sender greets with HELO
    bool useTls;
    bool declared;  // the server offered 8BITMIME to the EHLO: the body goes 8-bit
    // The default lets the cases without an attachment leave this value out.
    bool attached = false; // a file with 8-bit text goes along: the message is a multipart
};

class SendMailEightBit : public testing::TestWithParam<EightBitCase> {};

// The message is judged by what an independent parser reads from it, so the test fixes the words
// and the declared encoding but not each encoded byte.
TEST_P(SendMailEightBit, TextsDecodeToTheirExactWordsInTheFormTheServerTakes)
{
    const EightBitCase& c = GetParam();
    SmtpSim sim(c.simArguments);
    TqvSendMail mail;
    Prepare(mail, sim);
    mail.SMTPInfo().NeedLogin = c.needLogin;
    mail.SMTPInfo().UseTLS = c.useTls;
    mail.SetFrom("TavrolViewer <operador@tavrol.test>");
    // Accents in an address may stand only in the display name, which must be encoded while the
    // address stays readable.
    mail.SetTo({"Jos\xE9 da Silva <admin@tavrol.test>"});
    // The quotes belong to the header syntax, so the decoded name is expected without them.
    mail.SetCC({"\"Concei\xE7\xE3o Maria\" <maria@tavrol.test>"});
    mail.SetSubject("Senha provis\xF3ria");
    mail.SetBody(kAccentedBody);
    test::TempDir dir;
    // The attachment holds an 8-bit byte of its own, so it too must be brought into a form that a
    // 7-bit server takes.
    const QByteArray attached("Press\xE3o alta\r\n");
    if (c.attached) {
        const std::string path = dir.File("leituras.txt");
        QFile file(ToQString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(attached);
        mail.SetAttachments({path});
    }
    Recorder recorder(mail);
    mail.Send();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); })) << recorder.AllLog();
    ASSERT_EQ(recorder.finished, 1) << recorder.AllLog();
    EXPECT_TRUE(recorder.errors.empty());
    // The server must have had no reason to turn anything down, such as 8-bit data it did not
    // offer to take.
    ASSERT_EQ(sim.Count("REFUSED"), 0);
    const std::vector<QJsonObject> messages = sim.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& message = messages.front();

    // The 8-bit body must be announced on the MAIL command when the server offers it, and the
    // option must be absent otherwise.
    EXPECT_EQ(message.value(QStringLiteral("mail_options")).toArray(),
              c.declared ? QJsonArray {QStringLiteral("BODY=8BITMIME")} : QJsonArray {});
    // The two forms exclude each other: a declared message may hold 8-bit body lines, any other
    // must be quoted-printable and keep to 76 characters a line.
    ExpectWireLimits(message, c.declared, !c.declared);

    const QJsonObject decoded = Decoded(message);
    // An empty list means that the parser found nothing malformed in the message.
    EXPECT_EQ(decoded.value(QStringLiteral("defects")).toArray(), QJsonArray {});
    EXPECT_EQ(Text(decoded.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject"))),
              "Senha provis\xF3ria");
    EXPECT_EQ(Addresses(decoded, "From"), "TavrolViewer <operador@tavrol.test>\n");
    EXPECT_EQ(Addresses(decoded, "To"), "Jos\xE9 da Silva <admin@tavrol.test>\n");
    EXPECT_EQ(Addresses(decoded, "Cc"), "Concei\xE7\xE3o Maria <maria@tavrol.test>\n");
    const QJsonArray parts = decoded.value(QStringLiteral("parts")).toArray();
    // The text is the first part and the file the second; without a file there is just the text.
    ASSERT_EQ(parts.size(), c.attached ? 2 : 1);
    const QJsonObject text = parts.at(0).toObject();
    EXPECT_EQ(text.value(QStringLiteral("type")).toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(text.value(QStringLiteral("charset")).toString(), QStringLiteral("windows-1252"));
    EXPECT_EQ(text.value(QStringLiteral("encoding")).toString(),
              c.declared ? QStringLiteral("8bit") : QStringLiteral("quoted-printable"));
    std::string body = Joined(kAccentedBody);
    // The line break before a boundary belongs to the boundary.
    if (c.attached)
        body.resize(body.size() - 2);
    EXPECT_EQ(Text(text.value(QStringLiteral("text"))), body);
    // A multipart's label covers what it holds: 8bit around an 8-bit part,
    // none (7bit) around 7-bit forms.
    const QByteArray multiparts =
        QJsonDocument(decoded.value(QStringLiteral("multiparts")).toArray()).toJson(QJsonDocument::Compact);
    // The file goes as base64 in both forms, so only the text part decides the label of the
    // multipart.
    if (c.attached) {
        EXPECT_EQ(multiparts.toStdString(), c.declared ? R"([{"encoding":"8bit","type":"multipart/mixed"}])"
                                                       : R"([{"encoding":null,"type":"multipart/mixed"}])");
        const QJsonObject file = parts.at(1).toObject();
        EXPECT_EQ(file.value(QStringLiteral("encoding")).toString(), QStringLiteral("base64"));
        // Decoded again, the file must match byte for byte, line break included.
        EXPECT_EQ(QByteArray::fromBase64(file.value(QStringLiteral("data")).toString().toLatin1()), attached);
    } else {
        EXPECT_EQ(multiparts.toStdString(), "[]");
    }
    // The body has a line made of a single dot, which would end the message early if it were sent
    // unchanged.
    EXPECT_EQ(sim.Count("COMMAND MAIL"), 1) << "a body line never becomes a command";
}

// The values after the arguments are login, TLS, declared and attached. "UnknownAfterHelo" runs
// against a server that does offer 8BITMIME, but with neither login nor TLS the sender says HELO,
// does not hear of the offer and must fall back to quoted-printable. "OfferedAfterStartTls" has no
// login either, yet its EHLO is needed for TLS, so the offer is seen and used.
INSTANTIATE_TEST_SUITE_P(
    OfferedOrNot, SendMailEightBit,
    testing::Values(EightBitCase {"Offered", {}, true, false, true},
                    EightBitCase {"NotOffered", {QStringLiteral("--no-8bitmime")}, true, false, false},
                    EightBitCase {"NotOfferedAfterStartTls",
                                  {QStringLiteral("--tls"), QStringLiteral("--no-8bitmime")}, true, true, false},
                    EightBitCase {"OfferedAfterStartTls", {QStringLiteral("--tls")}, false, true, true},
                    // HELO learns nothing of the server's extensions.
                    EightBitCase {"UnknownAfterHelo", {}, false, false, false},
                    EightBitCase {"OfferedWithAttachment", {}, true, false, true, true},
                    EightBitCase {"NotOfferedWithAttachment", {QStringLiteral("--no-8bitmime")}, true, false, false,
                                  true}),
    [](const testing::TestParamInfo<EightBitCase>& info) { return std::string(info.param.name); });

TEST(SendMail, LongAccentedHeadersFoldIntoEncodedWordsAndAttachmentsKeepTheirNames)
{
    // Without 8BITMIME, every text with accents has to travel in an encoded form.
    SmtpSim sim({QStringLiteral("--no-8bitmime")});
    test::TempDir dir;
    const std::string attachment = dir.File("relat\xF3rio.txt");
    const QByteArray attached("Press\xE3o alta\r\nfim\r\n");
    {
        // The path is Windows-1252 text, so it goes through ToQString; reading it as UTF-8 would
        // spoil the accented letter.
        QFile file(ToQString(attachment));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(attached);
    }
    TqvSendMail mail;
    Prepare(mail, sim);
    mail.SMTPInfo().NeedLogin = true;
    // Some literals are split after a hex escape because the next letter is itself a hex digit:
    // "\xF5es" would be read as the escape F5E followed by "s". The run of 60 letters has no blank
    // at which the header could be folded.
    const std::string subject = "Relat\xF3rio das press\xF5" "es de suc\xE7\xE3o e descarga da central de " +
                                std::string("refrigera\xE7\xE3o, ") + std::string(60, 'x') + " fim";
    mail.SetSubject(subject);
    // The three entries cover a name too long for one encoded word, a short accented name and an
    // address without a name.
    mail.SetTo({"Jos\xE9 da Silva Concei\xE7\xE3o Ara\xFAjo Magalh\xE3" "es Guimar\xE3" "es <jose@tavrol.test>",
                "Andr\xE9 <andre@tavrol.test>", "c@tavrol.test"});
    mail.SetAttachments({attachment});
    mail.SetBody({"Segue o relat\xF3rio."});
    Recorder recorder(mail);
    mail.Send();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); })) << recorder.AllLog();
    ASSERT_EQ(recorder.finished, 1) << recorder.AllLog();
    const std::vector<QJsonObject> messages = sim.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& message = messages.front();
    // The 76-character limit is asked only of header lines with encoded words here, but the whole
    // message must still be 7-bit.
    ExpectWireLimits(message, false, false);

    const QJsonObject decoded = Decoded(message);
    EXPECT_EQ(decoded.value(QStringLiteral("defects")).toArray(), QJsonArray {});
    // Readers drop the blank space between neighbouring encoded words, so the blanks of the
    // subject must be inside the words for the text to come back exactly.
    EXPECT_EQ(Text(decoded.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject"))), subject);
    // All three mailboxes must come back separately and in order, whatever the folding did between
    // them.
    EXPECT_EQ(Addresses(decoded, "To"), "Jos\xE9 da Silva Concei\xE7\xE3o Ara\xFAjo Magalh\xE3" "es Guimar\xE3" "es "
                                        "<jose@tavrol.test>\nAndr\xE9 <andre@tavrol.test>\n <c@tavrol.test>\n");
    const QJsonArray parts = decoded.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(Text(parts.at(0).toObject().value(QStringLiteral("encoding"))), "quoted-printable");
    // The line break before a boundary belongs to the boundary.
    EXPECT_EQ(Text(parts.at(0).toObject().value(QStringLiteral("text"))), "Segue o relat\xF3rio.");
    const QJsonObject file = parts.at(1).toObject();
    // The accented file name must also survive, although it stands in the header of a part and not
    // of the message.
    EXPECT_EQ(Text(file.value(QStringLiteral("filename"))), "relat\xF3rio.txt");
    EXPECT_EQ(file.value(QStringLiteral("encoding")).toString(), QStringLiteral("base64"));
    EXPECT_EQ(QByteArray::fromBase64(file.value(QStringLiteral("data")).toString().toLatin1()), attached);
}

// One way for an exchange to fail, with everything the sender must report about it.
struct Refusal {
    const char* name;
    QStringList simArguments;
    // Runs after Prepare, so it can override any of the common settings.
    std::function<void(TqvSendMail&)> setUp;
    // Either the server's reply code, one of the sender's own error codes or a socket error
    // number.
    int code;
    std::string text;
    std::string failedRequest; // the RequestDone line less its prefix
    // Log lines expected besides the closing one, such as the recipient that was turned down.
    std::vector<std::string> extraLog;
    const char* neverSent;     // a command the server must not see
};

class SendMailRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(SendMailRefusal, IsReportedWithItsCodeAndTextAndEndsTheExchange)
{
    const Refusal& r = GetParam();
    // Keeps the cases with a silent server short. It must be in place before Send, and being
    // declared first it is restored last, after the sender is gone.
    ShortTimeout timeout(700ms);
    SmtpSim sim(r.simArguments);
    TqvSendMail mail;
    Prepare(mail, sim);
    r.setUp(mail);
    Recorder recorder(mail);
    mail.Send();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); })) << recorder.AllLog();

    // One failure gives exactly one error event, and the finished event stays out.
    ASSERT_EQ(recorder.errors.size(), 1u) << recorder.AllLog();
    EXPECT_EQ(recorder.errors.front().first, r.code);
    EXPECT_EQ(recorder.errors.front().second, r.text);
    EXPECT_EQ(recorder.finished, 0);
    // Checked first because back() on an empty list is undefined.
    ASSERT_FALSE(recorder.Requests().empty());
    // The failed request must be the last one logged, so nothing was tried after it.
    EXPECT_EQ(recorder.Requests().back(), r.failedRequest);
    EXPECT_EQ(recorder.log.back(), "Error. Send progress finished.");
    for (const std::string& line : r.extraLog)
        EXPECT_TRUE(recorder.Logged(line)) << line << "\n" << recorder.AllLog();
    EXPECT_TRUE(std::find(recorder.steps.begin(), recorder.steps.end(), stFinished) == recorder.steps.end());

    // Nothing more goes out after the failure.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(sim.Count(std::string("COMMAND ") + r.neverSent), 0);
    // No message may count as delivered, not even where the failure comes as late as the DATA
    // command.
    EXPECT_TRUE(sim.Messages().empty());
}

// The request line shows where an error came from. A server refusal gives code and text, as in
// "Auth Error=535 5.7.8 ..."; an error found by the sender gives its text alone; a socket error
// gives just the number, as in "MailFrom Error=10054". In the recipient case one refused address
// is enough to stop the mail for the accepted one too.
INSTANTIATE_TEST_SUITE_P(
    EveryError, SendMailRefusal,
    testing::Values(
        Refusal {"AuthRefused", {},
                 [](TqvSendMail& m) {
                     // Login has to be on for the wrong password to be sent at all.
                     m.SMTPInfo().NeedLogin = true;
                     m.SMTPInfo().Password = "errada";
                 },
                 535, "5.7.8 Authentication credentials invalid",
                 "Auth Error=535 5.7.8 Authentication credentials invalid", {}, "MAIL"},
        Refusal {"RecipientRefused", {QStringLiteral("--refuse-rcpt"), QStringLiteral("ninguem@tavrol.test")},
                 [](TqvSendMail& m) { m.SetTo({"admin@tavrol.test", "ninguem@tavrol.test"}); }, 550,
                 "5.1.1 <ninguem@tavrol.test>: Recipient address rejected",
                 "RcptTo Error=550 5.1.1 <ninguem@tavrol.test>: Recipient address rejected",
                 {"550 - RcptIdxError, ninguem@tavrol.test"}, "DATA"},
        Refusal {"StartTlsRefused", {QStringLiteral("--tls"), QStringLiteral("--refuse-starttls")},
                 [](TqvSendMail& m) {
                     // Login is on so that AUTH would come next; its absence shows that the
                     // credentials are not sent over the unencrypted connection when TLS is
                     // refused.
                     m.SMTPInfo().UseTLS = true;
                     m.SMTPInfo().NeedLogin = true;
                 },
                 454, "4.7.0 TLS not available due to temporary reason",
                 "StartTLS Error=454 4.7.0 TLS not available due to temporary reason", {}, "AUTH"},
        Refusal {"PlainTextAfterStartTls", {QStringLiteral("--tls"), QStringLiteral("--inject-after-starttls")},
                 [](TqvSendMail& m) {
                     // Bytes that follow the STARTTLS reply arrived unencrypted, so they must end
                     // the exchange and not be taken as part of the encrypted one.
                     m.SMTPInfo().UseTLS = true;
                     m.SMTPInfo().NeedLogin = true;
                 },
                 smtpErrorBadReply, "Data after the STARTTLS reply", "StartTLS Error=Data after the STARTTLS reply", {},
                 "AUTH"},
        Refusal {"UntrustedCertificate", {QStringLiteral("--tls")},
                 [](TqvSendMail& m) {
                     m.SMTPInfo().UseTLS = true;
                     m.SMTPInfo().NeedLogin = true;
                     // Takes away the authority that Prepare installed, which leaves the server's
                     // certificate without a known issuer.
                     m.SetCaCertificates({});
                 },
                 smtpErrorTls, "TLS refused: The issuer certificate of a locally looked up certificate could not be found; No "
                 "certificates could be verified",
                 "StartTLS Error=TLS refused: The issuer certificate of a locally looked up certificate could not be "
                 "found; No certificates could be verified",
                 {}, "AUTH"},
        Refusal {"CertificateForAnotherHost",
                 {QStringLiteral("--tls"), QStringLiteral("--cert-host"), QStringLiteral("outro.invalid")},
                 [](TqvSendMail& m) {
                     // The authority is still trusted here, so the host name in the certificate is
                     // the one thing that does not match.
                     m.SMTPInfo().UseTLS = true;
                     m.SMTPInfo().NeedLogin = true;
                 },
                 smtpErrorTls, "TLS refused: The host name did not match any of the valid hosts for this certificate",
                 "StartTLS Error=TLS refused: The host name did not match any of the valid hosts for this certificate",
                 {}, "AUTH"},
        Refusal {"DroppedConnection", {QStringLiteral("--drop"), QStringLiteral("MAIL")},
                 [](TqvSendMail&) {}, kSocketConnectionReset, "Connection reset by peer", "MailFrom Error=10054", {},
                 "RCPT"},
        Refusal {"SilentServer", {QStringLiteral("--hang"), QStringLiteral("GREETING")}, [](TqvSendMail&) {},
                 kSocketTimedOut, "Connection timed out", "Connect Error=10060", {}, "HELO"},
        Refusal {"SilentAfterData", {QStringLiteral("--hang"), QStringLiteral("DATA")}, [](TqvSendMail&) {},
                 kSocketTimedOut, "Connection timed out", "Data Error=10060", {}, "QUIT"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(SendMail, UnreachableServerGivesTheSystemsText)
{
    std::uint16_t port = 0;
    {
        // Borrows a free port from the system and gives it back at the end of the block, so that
        // nothing is listening there when the sender connects.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    TqvSendMail mail;
    // Set by hand because Prepare takes its port and certificates from a simulator, and there is
    // none in this test.
    mail.SMTPInfo().Host = "127.0.0.1";
    mail.SMTPInfo().Port = port;
    mail.SetFrom("operador@tavrol.test");
    mail.SetTo({"admin@tavrol.test"});
    Recorder recorder(mail);
    mail.Send();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); }));
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors.front(), std::make_pair(10061, std::string("Connection refused")));
    // The connection attempt is the only request logged, with the socket error number and no text.
    EXPECT_EQ(recorder.Requests(), std::vector<std::string> {"Connect Error=10061"});
}

// Each header value and address holding a line break; nothing may reach the server.
TEST(SendMail, LineBreakInAHeaderOrAddressIsRefusedBeforeConnecting)
{
    // One server is shared by all the cases, so a single count at the end covers them together.
    SmtpSim sim;
    // The cases use CR LF, LF alone and CR alone, in the middle and at the end of a value, and one
    // sits in the second recipient, so checking the first entry of a list is not enough.
    const std::vector<std::function<void(TqvSendMail&)>> breaks = {
        [](TqvSendMail& m) { m.SetSubject("Oi\r\nBcc: vitima@tavrol.test"); },
        [](TqvSendMail& m) { m.SetFrom("operador@tavrol.test\nX-Injected: 1"); },
        [](TqvSendMail& m) { m.SetTo({"admin@tavrol.test", "b@tavrol.test\r"}); },
        [](TqvSendMail& m) { m.SetCC({"c@tavrol.test\nRCPT TO:<x@y>"}); },
        [](TqvSendMail& m) { m.SetBCC({"d@tavrol.test\r\n"}); },
    };
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        // Names the failing case by its index.
        SCOPED_TRACE(i);
        TqvSendMail mail;
        Prepare(mail, sim);
        breaks[i](mail);
        Recorder recorder(mail);
        mail.Send();
        ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); }));
        ASSERT_EQ(recorder.errors.size(), 1u);
        EXPECT_EQ(recorder.errors.front().first, smtpErrorLineBreak);
        EXPECT_EQ(recorder.errors.front().second.rfind("Line break in ", 0), 0u);
        EXPECT_NE(recorder.errors.front().second.find("nothing was sent"), std::string::npos);
        // The failure is logged under "Connect" although no connection is attempted, because the
        // check comes before the first request.
        EXPECT_EQ(recorder.Requests().size(), 1u);
        EXPECT_EQ(recorder.Requests().front().rfind("Connect Error=Line break", 0), 0u);
    }
    // A connection started by mistake would need the event loop to get through, so it is given
    // some rounds before the count.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(sim.Count("CONNECTED"), 0);
}

TEST(SendMail, NewSendAbandonsTheUnfinishedOneSilently)
{
    // This server accepts the connection but withholds its greeting, which keeps the first
    // exchange unfinished for as long as the test needs.
    SmtpSim silent({QStringLiteral("--hang"), QStringLiteral("GREETING")});
    SmtpSim sim;
    TqvSendMail mail;
    Prepare(mail, silent);
    Recorder recorder(mail);
    mail.Send();
    // The first connection must really exist before the second Send, or there would be nothing to
    // abandon.
    ASSERT_TRUE(silent.WaitFor("CONNECTED"));
    // The same sender is pointed at the server that answers; the settings are read again by the
    // next Send.
    mail.SMTPInfo().Port = sim.Port();
    mail.Send();
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); }));
    // One finished event and no errors: the abandoned exchange reports neither success nor
    // failure.
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_TRUE(recorder.errors.empty());
    // The first logged request already belongs to the second exchange, so the abandoned one left
    // no line of its own.
    EXPECT_EQ(recorder.Requests().front(), "Connect Error=0");
    // The old connection must be closed as well, not left open in the background.
    EXPECT_TRUE(silent.WaitFor("CLOSED"));
}

TEST(SendMail, HandlerMaySendAgainFromTheFinishedEvent)
{
    SmtpSim sim;
    TqvSendMail mail;
    Prepare(mail, sim);
    Recorder recorder(mail);
    // Replaces the recorder's own handler, so it has to count by itself. Send is called while the
    // sender is still inside its event, which works only if the first exchange is fully put away
    // by then. The count limits the repetition to one.
    mail.OnSendFinished = [&](TqvSendMail* sender) {
        if (++recorder.finished == 1)
            sender->Send();
    };
    mail.Send();
    ASSERT_TRUE(WaitUntil([&] { return recorder.finished == 2; }));
    // Two messages at the server prove that the second exchange was carried out and not just
    // reported.
    EXPECT_TRUE(sim.WaitForCount("MESSAGE ", 2));
}

// Uses the time-out as configured, without ShortTimeout, and therefore runs as long as that
// setting says.
TEST(SendMail, SilentServerEndsTheExchangeAfterTheRealReplyTimeout)
{
    SmtpSim sim({QStringLiteral("--hang"), QStringLiteral("GREETING")});
    TqvSendMail mail;
    Prepare(mail, sim);
    Recorder recorder(mail);
    // The steady clock is not moved by changes of the system time, which could otherwise falsify
    // the measured wait.
    const auto start = std::chrono::steady_clock::now();
    mail.Send();
    // The limit of 90000 milliseconds is passed explicitly so that the wait can outlast the
    // sender's own time-out.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Ended(); }, 90000));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The sender must not give up early, and may be at most 10 seconds late to allow for a slow
    // machine.
    EXPECT_GE(waited, SmtpTimings().ReplyTimeout);
    EXPECT_LT(waited, SmtpTimings().ReplyTimeout + 10s);
    ASSERT_EQ(recorder.errors.size(), 1u);
    // The cast gives the pair an int as its first member, the type that the recorder stores.
    EXPECT_EQ(recorder.errors.front(), std::make_pair(int(kSocketTimedOut), std::string("Connection timed out")));
}

} // namespace
