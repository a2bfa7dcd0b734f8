// The real main window's provisional-password e-mail, sent through
// tools/smtp-sim over STARTTLS and refused without TLS, and its hidden
// support prompt with the codes taken from the machine-wide settings.
#include "components/qvSendMail.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "tests/support/SmtpSim.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/DadosConfigViewer.h"
#include "ui/InterfaceUsuario.h"
#include "ui/Languages_form1.h"
#include "ui/TelaMonitor.h"
#include "viewers/ManipulaModelosVwr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using test::SmtpSim;

namespace {

// Checks the mail sender and the support prompt of a real main window against what a simulated
// SMTP server received, the boxes shown and the settings stored. The fixture makes a data file
// with its own connection, sets the form's e-mail preferences, then opens the file and asks for a
// provisional password. The outcome arrives as a message box, so the mail tests wait for one
// before they read the stored password or the server's record. The support test drives F12 and the
// prompt directly, with scripted answers. Each test starts with a fresh form, and boxes and log
// lines pile up until a test clears them.
class MailAndSupportTest : public test::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        ManipulaModelos = new TManipulaModelos(nullptr);
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        // The callback captures the fixture and writes to its log; TearDown frees the form while
        // that log still exists.
        form->sendMail->OnLogMessage = [this](TqvSendMail*, const std::string& line) { log.push_back(line); };
    }
    void TearDown() override
    {
        script.Answer(mrOk);
        form->CloseDataFile();
        // The form goes before ManipulaModelos, the reverse of the order in SetUp.
        form.reset();
        Form1 = nullptr;
        delete ManipulaModelos;
        ManipulaModelos = nullptr;
        ViewerTest::TearDown();
    }
    // A data file with a password and the administrator's e-mail.
    std::string MakeDataFile(const std::string& adminEmail)
    {
        // The name is fixed, so a later call in the same test finds the earlier file and
        // overwrites the two settings below.
        const std::string path = dir.File("senha.vwr");
        const Language language(Form1Table, Form1TableRows, 2);
        // Both objects are locals and are gone on return, before the form opens the same path.
        // config is destroyed ahead of the data object it points to.
        TManipulaDadosDB data(&language);
        EXPECT_TRUE(data.Open(path)) << data.GetLastError();
        TConfiguracao config(&data);
        EXPECT_TRUE(config.Load());
        // Both values are stored as encrypted text, the form in which the window is expected to
        // find them.
        config.AdmPassword = EncryptStoredText("abc123");
        config.AdmEmail = EncryptStoredText(adminEmail);
        EXPECT_TRUE(config.Save());
        return path;
    }
    // The e-mail preferences: SMTP on the port, with TLS, logging in as user.
    void UseServer(int port, const std::string& user, bool tls = true, int kind = 0)
    {
        // Writes straight into the form's live preferences, without the options dialog. It must
        // run before ForgetPassword, which triggers the sending.
        TcfgEnvioEmail& mail = *form->Preferences->EnvioEmail;
        mail.TipoEnvio = kind;
        mail.ServidorSMTP = "127.0.0.1";
        mail.PortaSMTP = port;
        mail.RequerLogin = true;
        mail.Usuario = user;
        // The same password is given to the simulator on its command line, and the first test
        // searches the log for it.
        mail.Senha = "s3cr3t";
        mail.UsarSSL = tls;
    }
    // Opens the file and asks for a provisional password at its prompt.
    void ForgetPassword(const std::string& path)
    {
        // The handler is registered first because OpenDataFile shows the prompt and does not
        // return until it is finished.
        test::OnNextModal([this](QWidget* prompt) {
            // The click brings up a confirmation question, so its answer has to be ready
            // beforehand.
            script.Answer(mrYes);
            QTest::mouseClick(test::Child<QWidget>(prompt, "llSenha"), Qt::LeftButton);
        });
        // Asking for a new password does not open the file: the call returns false and no global
        // data object stays behind. The caller can then read the file through a connection of its
        // own.
        EXPECT_FALSE(form->OpenDataFile(path));
        EXPECT_EQ(ManipulaDadosDB, nullptr);
    }
    std::string StoredProvisionalPassword(const std::string& path)
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        EXPECT_TRUE(data.Open(path)) << data.GetLastError();
        TConfiguracao config(&data);
        EXPECT_TRUE(config.Load());
        return config.GetTemporaryPassword();
    }
    // The boxes after the password prompt's question.
    std::vector<TMessageBox> BoxesAfterQuestion()
    {
        // Builds a new vector on each call, so it can be polled while the sending is still under
        // way. Leaving out confirmations makes front() the outcome and not the question the user
        // answered.
        std::vector<TMessageBox> boxes;
        for (const TMessageBox& box : script.Boxes)
            if (box.Type != mtConfirmation)
                boxes.push_back(box);
        return boxes;
    }
    void SetMachineSetting(const char* name, const char* value)
    {
        OpenRegistry(RegistryRoot::LocalMachine)
            ->setValue(RegistryGroupPath(std::string(kViewerKey) + "\\" + name), QString::fromLatin1(value));
    }

    TMessageScript script;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> log;
};

TEST_F(MailAndSupportTest, TheProvisionalPasswordGoesOverStartTlsFromARealAddress)
{
    struct Case {
        const char* user;
        const char* envelope; // the login's address, else the administrator's
    } cases[] = {{"central@tavrol.test", "central@tavrol.test"}, {"central", "chefe@tavrol.test"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        SmtpSim sim({QStringLiteral("--tls"), QStringLiteral("--user"), QString::fromLatin1(c.user),
                     QStringLiteral("--password"), QStringLiteral("s3cr3t")});
        ASSERT_GT(sim.Port(), 0);
        ASSERT_FALSE(sim.Ca().isEmpty());
        // The sender is given the simulator's own certificate authority, so that the server's
        // certificate can be verified.
        form->sendMail->SetCaCertificates(sim.Ca());
        UseServer(sim.Port(), c.user);
        // Without clearing, the wait below would end at once on the previous case's box, and the
        // log check would read its lines too.
        script.Boxes.clear();
        log.clear();
        // The blanks around the address are deliberate: the recipient and the To header below must
        // come out without them.
        const std::string path = MakeDataFile(" chefe@tavrol.test ");
        ForgetPassword(path);
        ASSERT_TRUE(test::WaitUntil([&] { return !BoxesAfterQuestion().empty(); }));
        const TMessageBox box = BoxesAfterQuestion().front();
        EXPECT_EQ(box.Title + ": " + box.Text, "E-mail: Message sent!");

        const std::string code = StoredProvisionalPassword(path);
        // This has to stop the test, since an empty code would be found in any text and make the
        // searches below meaningless.
        ASSERT_EQ(code.size(), 8u);
        const auto messages = sim.Messages();
        ASSERT_EQ(messages.size(), 1u);
        const QJsonObject& message = messages[0];
        EXPECT_TRUE(message[QStringLiteral("tls")].toBool());
        EXPECT_EQ(message[QStringLiteral("login")].toString().toStdString(), c.user);
        EXPECT_EQ(message[QStringLiteral("mail_from")].toString().toStdString(), c.envelope);
        EXPECT_EQ(message[QStringLiteral("rcpt_tos")].toArray(), QJsonArray({QStringLiteral("chefe@tavrol.test")}));
        const std::string content = message[QStringLiteral("content")].toString().toStdString();
        // The lines are compared with their CRLF ends, and the code must stand alone between blank
        // lines, exactly as it was stored in the file.
        for (const std::string& expected :
             {"From: TavrolViewer <" + std::string(c.envelope) + ">\r\n", std::string("To: chefe@tavrol.test\r\n"),
              std::string("Subject: Temporary password\r\n"),
              "Your temporary password:\r\n\r\n" + code + "\r\n\r\nThis password will expire after the first "
              "access.\r\n\r\nBest regards,\r\nQuorvel Controls\r\n"})
            EXPECT_NE(content.find(expected), std::string::npos) << expected << "\n---\n" << content;
        // Neither the login's password nor the provisional one reaches the log.
        ASSERT_FALSE(log.empty());
        for (const std::string& line : log) {
            EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
            EXPECT_EQ(line.find(code), std::string::npos) << line;
        }
    }
}

TEST_F(MailAndSupportTest, ThePortugueseMailReachesAServerWithout8BitMimeAndDecodesToItsWords)
{
    // The window's texts come from the language it was made in.
    form->CloseDataFile();
    form.reset();
    UseLanguage(1);
    // This form gets no log callback, so log stays empty in this test.
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    SmtpSim sim({QStringLiteral("--tls"), QStringLiteral("--no-8bitmime"), QStringLiteral("--user"),
                 QStringLiteral("central@tavrol.test"), QStringLiteral("--password"), QStringLiteral("s3cr3t")});
    ASSERT_GT(sim.Port(), 0);
    form->sendMail->SetCaCertificates(sim.Ca());
    UseServer(sim.Port(), "central@tavrol.test");
    const std::string path = MakeDataFile("chefe@tavrol.test");
    ForgetPassword(path);
    ASSERT_TRUE(test::WaitUntil([&] { return !BoxesAfterQuestion().empty(); }));
    EXPECT_EQ(BoxesAfterQuestion().front().Text, "Mensagem enviada!");

    const std::string code = StoredProvisionalPassword(path);
    const auto messages = sim.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& message = messages[0];
    // The server does not announce 8BITMIME, so MAIL must carry no options at all.
    EXPECT_EQ(message[QStringLiteral("mail_options")].toArray(), QJsonArray());
    const QString content = message[QStringLiteral("content")].toString();
    // For such a server the accented text has to travel encoded, leaving nothing but 7-bit
    // characters in the raw message.
    EXPECT_TRUE(std::all_of(content.begin(), content.end(), [](QChar c) { return c.unicode() < 0x80; }));
    const QJsonObject decoded = message[QStringLiteral("decoded")].toObject();
    EXPECT_EQ(decoded[QStringLiteral("defects")].toArray(), QJsonArray());
    EXPECT_EQ(decoded[QStringLiteral("headers")].toObject()[QStringLiteral("Subject")].toString(),
              ToQString("Senha provis\xF3ria"));
    const QJsonArray parts = decoded[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("encoding")].toString(), QStringLiteral("quoted-printable"));
    // The expected text keeps the blanks before some line breaks, which quoted-printable must
    // protect for them to survive the transfer.
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("text")].toString(),
              ToQString("Sua senha provis\xF3ria:\r\n\r\n" + code +
                        "\r\n\r\nEssa senha expirar\xE1 ap\xF3s o primeiro acesso. \r\n\r\nAtencionsamete, "
                        "\r\nQuorvel Controls\r\n\r\n"));
}

TEST_F(MailAndSupportTest, WithoutTlsOrAnAddressNothingIsSentAndTheUserIsTold)
{
    // Shared by two cases: TLS switched off and a mail program chosen are refused with the same
    // words.
    const std::string needsTls = "To send the temporary password the SMTP server chosen must have a secure "
                                 "authentication protocol (TLS).\nConfigurable in File -> Options -> E-mail delivery.";
    struct Case {
        const char* name;
        const char* adminEmail;
        bool tls;
        int kind; // 0 SMTP, 1 a mail program
        bool serverOffersTls;
        std::string shown; // the start of the box's text
        TMsgDlgType type;
    } cases[] = {
        {"TLS switched off", "chefe@tavrol.test", false, 0, true, needsTls, mtError},
        {"a mail program", "chefe@tavrol.test", true, 1, true, needsTls, mtError},
        {"no administrator address", "", true, 0, true,
         "The supervisor's e-mail must be entered to send the temporary password.", mtError},
        {"a server without STARTTLS", "chefe@tavrol.test", true, 0, false,
         "An error occurred while sending message\n\nRESP-454: ", mtWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSim sim(c.serverOffersTls ? QStringList{QStringLiteral("--tls")} : QStringList{});
        ASSERT_GT(sim.Port(), 0);
        form->sendMail->SetCaCertificates(sim.Ca());
        UseServer(sim.Port(), "usuario", c.tls, c.kind);
        script.Boxes.clear();
        const std::string path = MakeDataFile(c.adminEmail);
        ForgetPassword(path);
        ASSERT_TRUE(test::WaitUntil([&] { return !BoxesAfterQuestion().empty(); }));
        const TMessageBox box = BoxesAfterQuestion().front();
        // Compares the start alone, because the server's own wording follows "RESP-454: " in the
        // last case.
        EXPECT_EQ(box.Text.substr(0, c.shown.size()), c.shown) << box.Text;
        EXPECT_EQ(box.Type, c.type);
        // Errors found before any sending carry the window's title, while a failure during sending
        // comes as a warning titled "E-mail".
        EXPECT_EQ(box.Title, c.type == mtError ? FromQString(form->windowTitle()) : "E-mail");
        // Only the last case gets as far as connecting. Waiting for CLOSED makes the counts final,
        // and zero AUTH commands show that the login never went out unencrypted.
        if (!c.serverOffersTls) {
            // Refused after the greeting: no login, no sender, no message.
            EXPECT_TRUE(sim.WaitFor("CLOSED", 5000));
            EXPECT_EQ(sim.Count("COMMAND AUTH"), 0);
            EXPECT_EQ(sim.Count("COMMAND MAIL"), 0);
        } else {
            // A connection that must not happen gives no event to wait for, so a stray one is
            // allowed 100 ms to show up.
            QTest::qWait(100);
            EXPECT_EQ(sim.Count("CONNECTED"), 0);
        }
        EXPECT_TRUE(sim.Messages().empty());
        EXPECT_EQ(BoxesAfterQuestion().size(), 1u);
        // The provisional password stays stored for the file.
        EXPECT_EQ(StoredProvisionalPassword(path).size(), 8u);
    }
}

TEST_F(MailAndSupportTest, TheSupportPromptDocksTheMonitorOrRaisesTheTestErrorForItsCodesOnly)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto press = [&](Qt::KeyboardModifiers modifiers) {
        // The key goes to the native window, which exists only once the form has been shown.
        QTest::keyClick(form->windowHandle(), Qt::Key_F12, modifiers);
        QCoreApplication::processEvents();
    };

    // F12 without both Ctrl and Shift opens nothing.
    press(Qt::ControlModifier);
    press(Qt::ShiftModifier);
    EXPECT_TRUE(script.Boxes.empty());

    // A wrong code is refused with a plain box; a cancelled prompt does nothing.
    // The keys pressed again while the prompt is open open no second one.
    script.Answer(mrOk, "abc");
    bool pressedAgain = false;
    // Runs while a box is up. std::exchange returns the old flag, so the first input box presses
    // the keys again and a later one does not.
    script.OnBox = [&](const TMessageBox& box) {
        if (box.BoxKind == TMessageBox::Kind::Input && !std::exchange(pressedAgain, true))
            press(Qt::ControlModifier | Qt::ShiftModifier);
    };
    press(Qt::ControlModifier | Qt::ShiftModifier);
    script.OnBox = nullptr;
    EXPECT_TRUE(pressedAgain);
    // One prompt and one refusal; a second prompt opened by the repeated keys would raise the
    // count.
    ASSERT_EQ(script.Boxes.size(), 2u);
    EXPECT_EQ(script.Boxes[0].BoxKind, TMessageBox::Kind::Input);
    // The literal is split after \xF3 because the d that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(script.Boxes[0].Title, "C\xF3" "digo para configura\xE7\xE3o");
    EXPECT_EQ(script.Boxes[0].Text, "Digite o c\xF3" "digo fornecido pela Quorvel:");
    EXPECT_EQ(script.Boxes[0].Value, "");
    EXPECT_EQ(script.Boxes[1].Text, "C\xF3" "digo Inv\xE1lido!");
    EXPECT_EQ(script.Boxes[1].Type, mtCustom);
    // No answer was prepared this time, so the prompt counts as cancelled and adds just its own
    // box, the third.
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(script.Boxes.size(), 3u);
    EXPECT_EQ(frmTelaMonitor, nullptr);

    // The default monitor code docks the monitor at the bottom, twice over.
    for (int i = 0; i < 2; ++i) {
        script.Answer(mrOk, "582");
        press(Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_NE(frmTelaMonitor, nullptr);
        QWidget* panel = frmTelaMonitor->Panel1;
        EXPECT_EQ(panel->parentWidget(), form->bsSkinPanel1);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->height(), 300);
        ASSERT_NE(form->MonitorSplitter, nullptr);
        EXPECT_TRUE(form->MonitorSplitter->isVisible());
        // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the row where
        // the panel must begin, with no gap or overlap.
        EXPECT_EQ(form->MonitorSplitter->geometry().bottom() + 1, panel->y());
        EXPECT_EQ(panel->geometry().bottom() + 1, form->bsSkinPanel1->height());
        // The pages and the side buttons stay above it.
        EXPECT_LT(form->barraBotoesDireita->geometry().bottom(), form->MonitorSplitter->y());
        EXPECT_LE(frmTelaMonitor->mmMonitor->geometry().bottom(), panel->height());
        // Closing has to hide the splitter as well; the second round then shows that the monitor
        // can be docked again.
        frmTelaMonitor->btnFecharClick();
        EXPECT_FALSE(form->MonitorSplitter->isVisible());
    }
    // Three boxes from before plus one prompt per round: an accepted code shows no further box.
    EXPECT_EQ(script.Boxes.size(), 5u);

    // The test code, with leading zeros, raises the test error.
    script.Answer(mrOk, "0463");
    try {
        // Called directly and not through F12, because Qt does not support exceptions passing
        // through its event delivery.
        form->SupportPrompt();
        ADD_FAILURE() << "no test error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Teste de Erro!");
    }

    // Codes set for the machine replace the built-in ones.
    SetMachineSetting("SupportMonitorCode", "905");
    SetMachineSetting("SupportTestErrorCode", "117");
    script.Boxes.clear();
    script.Answer(mrOk, "582");
    form->SupportPrompt();
    script.Answer(mrOk, "463");
    form->SupportPrompt();
    // Each refused code leaves a prompt and a refusal, which puts the refusals at indexes 1 and 3.
    ASSERT_EQ(script.Boxes.size(), 4u);
    EXPECT_EQ(script.Boxes[1].Text, "C\xF3" "digo Inv\xE1lido!");
    EXPECT_EQ(script.Boxes[3].Text, "C\xF3" "digo Inv\xE1lido!");
    script.Answer(mrOk, "905");
    form->SupportPrompt();
    EXPECT_TRUE(frmTelaMonitor->Panel1->isVisible());
    script.Answer(mrOk, "117");
    EXPECT_THROW(form->SupportPrompt(), Exception);
}

} // namespace
