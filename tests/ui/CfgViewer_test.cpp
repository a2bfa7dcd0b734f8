// The preferences window driven as a user would: the preferences shown and
// built again, the sound page's file choice and test, the e-mail page's
// presets, checks and a test message through tools/smtp-sim, the mail
// programs, and the plug-ins page's default and grid.
#include "components/SoundOutput.h"
#include "components/qvSendMail.h"
#include "core/qvSqliteStorage.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinComboBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinGauge.h"
#include "platform/bsSkinGroupBox.h"
#include "platform/bsSkinNotebook.h"
#include "platform/bsSkinNumericEdit.h"
#include "platform/bsSkinPageControl.h"
#include "platform/bsSkinPasswordEdit.h"
#include "platform/bsSkinPopupMenu.h"
#include "platform/bsSkinSpinEdit.h"
#include "tests/support/SimProcess.h"
#include "tests/support/SmtpSim.h"
#include "tests/ui/InstalledPlugins.h"
#include "tests/ui/TextFit.h"
#include "ui/CfgViewer.h"
#include "ui/DadosConfigViewer.h"
#include "ui/PluginSms.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using test::Click;
using test::OnNextModal;
using test::Type;

namespace {

// Gives the preferences window a sound output, mail programs, server presets and a settings store
// of the test's own, then works it as a user would. Most tests follow one path: SetData fills the
// controls from a TDadosConfigViewer, OnNextModal queues the user's actions, ShowModal runs them,
// and GetData and IsChanged tell what was kept. SilentOutput records the files it is asked to play
// and makes no sound. The fixture changes process-wide settings in SetUp, before a test makes its
// window, and puts them back in TearDown.
class SilentOutput : public TSoundOutput {
public:
    void PlayFile(const std::string& path) override { played.push_back(path); }
    void StopAll() override {}
    std::vector<std::string> played;
};

// A PCM WAV file of silence, 8 kHz, 8 bits, mono.
std::string Wave(int seconds)
{
    // The player reads the length from the RIFF size less the 44 header
    // bytes; 8 more bytes of data make it come out whole.
    const std::uint32_t data = static_cast<std::uint32_t>(seconds) * 8000 + 8;
    // The header starts as zeros and is filled in by offset. For 2 seconds the data is 16008 bytes
    // and the RIFF size 16044, so the length read is (16044 - 44) / 8000 = 2.
    std::string s(44, '\0');
    // Writes the lowest byte first, as RIFF asks, whatever the machine's own order: 8000, or
    // 0x1F40, becomes 40 1F 00 00.
    auto put = [&s](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    std::memcpy(&s[0], "RIFF", 4);
    // The RIFF size leaves out the tag and the size field themselves, 8 bytes: 44 + data - 8 = 36
    // + data.
    put(4, 36 + data, 4);
    std::memcpy(&s[8], "WAVE", 4);
    std::memcpy(&s[12], "fmt ", 4);
    // The format block is 16 bytes long: format 1 for PCM, one channel, 8000 samples a second. At
    // one byte a sample the byte rate is 8000 as well and the block size is 1.
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 1, 2);
    put(24, 8000, 4);
    put(28, 8000, 4);
    put(32, 1, 2);
    put(34, 8, 2);
    std::memcpy(&s[36], "data", 4);
    put(40, data, 4);
    // 8-bit PCM is unsigned, so silence is the middle value 0x80; zeros would be the lowest level.
    return s + std::string(data, '\x80');
}

class CfgViewerTest : public test::InstalledPluginsTest {
protected:
    void SetUp() override
    {
        test::InstalledPluginsTest::SetUp();
        // The output is shared by the whole process and now points into this fixture, so the
        // former one is kept to be put back before the fixture goes.
        m_previousOutput = SetSoundOutput(&sound);
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        // Keeps the machine's own desktop entries out of the list of mail programs, which one test
        // compares whole.
        qputenv("XDG_DATA_DIRS", (dir.Path() + QStringLiteral("/system")).toLocal8Bit());
        TfrmCfgViewer::PresetsFolder = dir.Path().toStdString();
        store.SetDatabaseName(dir.File("cfViewer.db"));
        store.SetSubPath("Configs");
    }
    void TearDown() override
    {
        TfrmCfgViewer::PresetsFolder.clear();
        // If the variable was not set before, it comes back empty, which the XDG base directory
        // rules treat the same way.
        qputenv("XDG_DATA_DIRS", m_savedDirs);
        // Must happen while the fixture still exists, since the output in use until here is its
        // member.
        SetSoundOutput(m_previousOutput);
        test::InstalledPluginsTest::TearDown();
    }
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        // The name may hold a subfolder, but opening a file does not create one; the caller makes
        // it first, as MailProgram does. The file is closed when the function returns, so its
        // bytes are on disk for the reader.
        const std::string path = dir.File(name);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    void MailProgram(const char* id, const char* name)
    {
        // The mailto entry in MimeType marks the program as one that sends mail. Its command does
        // nothing, so starting it would be harmless. Call this before making the window, whose
        // list of programs is filled by its constructor.
        QDir().mkpath(dir.Path() + QStringLiteral("/data/applications"));
        WriteFile(std::string("data/applications/") + id,
                  std::string("[Desktop Entry]\nType=Application\nName=") + name +
                      "\nExec=sh -c true %u\nMimeType=x-scheme-handler/mailto;\n");
    }
    // Chooses a file in the sound file dialog the next click opens.
    void ChooseSoundFile(const std::string& path)
    {
        // The path is captured by value, because the lambda runs at the next modal dialog, after
        // this function has returned.
        OnNextModal([path](QWidget* shown) {
            auto* files = qobject_cast<QFileDialog*>(shown);
            ASSERT_NE(files, nullptr);
            files->selectFile(QString::fromStdString(path));
            // QFileDialog::accept is protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(files, "accept");
        });
    }

    SilentOutput sound;
    TqvSqliteStorage store;

private:
    TSoundOutput* m_previousOutput = nullptr;
    QByteArray m_savedDirs;
};

// Preferences with every field away from its default.
void FillPreferences(TDadosConfigViewer& p)
{
    const std::string wave = Wave(2);
    p.Sonoro->ArqAudio->Write(wave.data(), wave.size());
    // Back to the start after the write, so that a reader of the stream gets the whole sound.
    p.Sonoro->ArqAudio->SetPosition(0);
    p.Sonoro->NomeArquivo = "sirene.wav";
    p.Sonoro->EmitirSom = true;
    p.Sonoro->TempoEmitirNovamente = 9;
    p.Sonoro->TempoDuracaoArq = 2;
    // 0 sends through the SMTP server, 1 through a mail program; the window shows the page with
    // the same index.
    p.EnvioEmail->TipoEnvio = 0;
    p.EnvioEmail->RemetenteNome = "Central";
    p.EnvioEmail->RemetenteEmail = "central@tavrol.test";
    p.EnvioEmail->ServidorSMTP = "smtp.tavrol.test";
    p.EnvioEmail->PortaSMTP = 587;
    p.EnvioEmail->RequerLogin = true;
    p.EnvioEmail->Usuario = "central";
    p.EnvioEmail->Senha = "s\xE9gredo";
    p.EnvioEmail->UsarSSL = true;
    // This is the plug-in's id. The window shows its name instead, which the first test reads as
    // HUMAN Mobile.
    p.PluginSMS->PluginPadrao = "sms.pellasend";
}

} // namespace

TEST_F(CfgViewerTest, PreferencesRoundTripAndOnlyARealChangeCounts)
{
    TDadosConfigViewer given;
    FillPreferences(given);
    {
        TfrmCfgViewer window;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Configuration"));
        EXPECT_EQ(window.size(), QSize(446, 447));
        window.SetData(given);
        EXPECT_TRUE(window.cbEmitirSom->isChecked());
        EXPECT_EQ(window.edArqAudio->Text(), "sirene.wav");
        EXPECT_EQ(window.edIntervaloSom->Value(), 9);
        // The time comes from TempoDuracaoArq, which agrees with the two seconds of sound that
        // FillPreferences stores.
        EXPECT_EQ(window.lblTempoArq->text(), QStringLiteral("Duration: 00:02"));
        EXPECT_TRUE(window.ckEnviaSMTP->Checked());
        EXPECT_EQ(window.ntbConfigSMTP->currentIndex(), 0);
        EXPECT_EQ(window.edSmtpServer->Text(), "smtp.tavrol.test");
        EXPECT_EQ(window.edSmtpPort->Value(), 587);
        EXPECT_TRUE(window.cbAutenticacao->isChecked());
        EXPECT_EQ(window.edSenha->Text(), "s\xE9gredo");
        EXPECT_EQ(window.edSenha->echoMode(), QLineEdit::Password);
        EXPECT_EQ(window.edSenha->maxLength(), 63);
        EXPECT_EQ(window.cmbPadrao->currentText(), QStringLiteral("HUMAN Mobile"));
        OnNextModal([](QWidget* shown) { Click(shown, "btnOK"); });
        EXPECT_EQ(window.ShowModal(), mrOk);
        // Nothing edited: the same preferences, the sound byte for byte.
        EXPECT_FALSE(window.IsChanged());
        // Each value has gone into a control and come back, so a control that cuts or reformats
        // its value would show here.
        EXPECT_TRUE(window.GetData().Equals(given));
        EXPECT_EQ(window.GetData().Sonoro->ArqAudio->Bytes(), Wave(2));
    }
    // Each edit has an action on the open window and a test of the result. They start from the
    // same preferences, so a change that is noticed can come from that edit alone. "user case"
    // differs in one capital letter, which must count as a change.
    struct Edit {
        const char* what;
        std::function<void(TfrmCfgViewer&)> act;
        std::function<bool(const TDadosConfigViewer&)> holds;
    } edits[] = {
        {"pause", [](TfrmCfgViewer& w) { w.edIntervaloSom->SetValue(30); },
         [](const TDadosConfigViewer& r) { return r.Sonoro->TempoEmitirNovamente == 30; }},
        {"user case", [](TfrmCfgViewer& w) { Type(&w, "edUsuario", QStringLiteral("Central")); },
         [](const TDadosConfigViewer& r) { return r.EnvioEmail->Usuario == "Central"; }},
        {"password", [](TfrmCfgViewer& w) { Type(&w, "edSenha", QStringLiteral("nova")); },
         [](const TDadosConfigViewer& r) { return r.EnvioEmail->Senha == "nova"; }},
        {"mail client", [](TfrmCfgViewer& w) { w.ckEnviaOutlook->click(); },
         [](const TDadosConfigViewer& r) { return r.EnvioEmail->TipoEnvio == 1; }},
        {"default plug-in", [](TfrmCfgViewer& w) { w.cmbPadrao->setCurrentIndex(1); },
         [](const TDadosConfigViewer& r) { return r.PluginSMS->PluginPadrao == "sms.fake_to_test"; }},
        {"sound off", [](TfrmCfgViewer& w) { w.cbEmitirSom->setChecked(false); },
         [](const TDadosConfigViewer& r) {
             // Turning the sound off also drops the file's name and its bytes, though the user did
             // not touch them.
             return !r.Sonoro->EmitirSom && r.Sonoro->NomeArquivo.empty() && r.Sonoro->ArqAudio->Size() == 0;
         }},
    };
    // Each edit is made twice in a new window: closed with OK it must be reported and kept, closed
    // with Cancel it must be neither.
    for (const Edit& e : edits) {
        for (const bool ok : {true, false}) {
            TfrmCfgViewer window;
            window.SetData(given);
            OnNextModal([&](QWidget* shown) {
                e.act(window);
                Click(shown, ok ? "btnOK" : "btnCancel");
            });
            EXPECT_EQ(window.ShowModal(), ok ? mrOk : mrCancel) << e.what;
            EXPECT_EQ(window.IsChanged(), ok) << e.what;
            if (ok)
                EXPECT_TRUE(e.holds(window.GetData())) << e.what;
            // Cancel leaves the result at its defaults.
            else
                EXPECT_TRUE(window.GetData().Equals(TDadosConfigViewer())) << e.what;
        }
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(CfgViewerTest, TheSoundIsChosenTestedAndRequiredWhileOn)
{
    // The number is padded to four digits and split before the last two, with no carry into
    // minutes: 75 gives 00:75 and 12345 gives 123:45. The words before the time are kept, in
    // Latin-1 bytes.
    EXPECT_EQ(TfrmCfgViewer::FormatDuration("Duration: 00:00", 5), "Duration: 00:05");
    EXPECT_EQ(TfrmCfgViewer::FormatDuration("Duration: 00:00", 75), "Duration: 00:75");
    EXPECT_EQ(TfrmCfgViewer::FormatDuration("Duration: 00:00", 12345), "Duration: 123:45");
    EXPECT_EQ(TfrmCfgViewer::FormatDuration("Dura\xE7\xE3o: 00:00", 0), "Dura\xE7\xE3o: 00:00");

    const std::string wave = WriteFile("alarme.wav", Wave(5));
    // The text is 52 bytes, longer than a WAV header of 44, so it is refused for what it holds and
    // not for being short.
    const std::string notWave = WriteFile("texto.wav", "no sound here, just forty-four or more bytes of text");
    TfrmCfgViewer window;
    window.SetData(TDadosConfigViewer());
    OnNextModal([&](QWidget* shown) {
        // Sound on without a file: refused, the window stays.
        window.cbEmitirSom->setChecked(true);
        // The refusal leaves the modal loop running, which lets the same window go on to the next
        // steps.
        Click(shown, "btnOK");
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Configuration: Please select the audio file to be used"});
        // A file that is no WAV is not taken.
        ChooseSoundFile(notWave);
        // The answer to the file dialog is queued first, since the click does not return until
        // that dialog is closed.
        Click(shown, "btnAbrirArqAudio");
        EXPECT_EQ(window.edArqAudio->Text(), "");
        ChooseSoundFile(wave);
        Click(shown, "btnAbrirArqAudio");
        EXPECT_EQ(window.edArqAudio->Text(), "alarme.wav");
        EXPECT_EQ(window.lblTempoArq->text(), QStringLiteral("Duration: 00:05"));
        // The test plays in a loop until stopped.
        Click(shown, "btnTestarSom");
        EXPECT_EQ(window.btnTestarSom->text(), QStringLiteral("Stop"));
        // One call to the output so far: the refused file was not played, and choosing a file does
        // not play it.
        EXPECT_EQ(sound.played.size(), 1u);
        Click(shown, "btnTestarSom");
        EXPECT_EQ(window.btnTestarSom->text(), QStringLiteral("Test"));
        // Started once more and left playing, so that OK has a running test to stop.
        Click(shown, "btnTestarSom");
        Click(shown, "btnOK");
    });
    EXPECT_EQ(window.ShowModal(), mrOk);
    EXPECT_TRUE(window.IsChanged());
    const TcfgAlarmeSonoro& result = *window.GetData().Sonoro;
    EXPECT_TRUE(result.EmitirSom);
    EXPECT_EQ(result.NomeArquivo, "alarme.wav");
    EXPECT_EQ(result.TempoDuracaoArq, 5);
    // The whole file is kept in the preferences, header included, so they do not depend on the
    // file staying where it was.
    EXPECT_EQ(result.ArqAudio->Bytes(), Wave(5));
    EXPECT_EQ(window.btnTestarSom->text(), QStringLiteral("Test")); // OK stopped the test
}

TEST_F(CfgViewerTest, AMailProgramIsKeptByNameAndAMissingOneFallsBackToTheDefault)
{
    // Written before the window is made, because the entries are read below before SetData is
    // called.
    MailProgram("correio.desktop", "Correio");
    TDadosConfigViewer given;
    given.EnvioEmail->TipoEnvio = 1;
    // No installed program has this name, so SetData must warn and fall back.
    given.EnvioEmail->ClienteMAPI = "Antigo";
    TfrmCfgViewer window;
    QStringList entries;
    for (int i = 0; i < window.cmbMapiClient->count(); ++i)
        entries << window.cmbMapiClient->itemText(i);
    // The default comes first, then an empty line that parts it from the programs found. A
    // program's index is therefore its place in the list plus 2.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Use Windows default"), QString(), QStringLiteral("Correio")}));
    window.SetData(given);
    // An ASSERT, because the next lines read the first box and there must be one. SetData itself
    // shows the warning, before the window is opened.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Type, mtWarning);
    EXPECT_EQ(boxes.Boxes[0].Title, "MAPI Client");
    EXPECT_EQ(boxes.Boxes[0].Text, "MAPI client 'Antigo' not found!\n\nThe default email client configuration will be "
                                   "modified to use the Windows default.");
    // Emptied so that the check at the end covers what comes after this warning.
    boxes.Boxes.clear();
    EXPECT_EQ(window.ntbConfigSMTP->currentIndex(), 1);
    EXPECT_EQ(window.cmbMapiClient->currentIndex(), 0);
    window.cmbMapiClient->setCurrentIndex(1); // the empty line: back to the default
    EXPECT_EQ(window.cmbMapiClient->currentIndex(), 0);
    OnNextModal([](QWidget* shown) { Click(shown, "btnOK"); });
    window.ShowModal();
    // The default is stored as an empty name and not as its caption, which changes with the
    // language.
    EXPECT_EQ(window.GetData().EnvioEmail->ClienteMAPI, "");

    // A program chosen is kept and shown again.
    TfrmCfgViewer again;
    again.SetData(window.GetData());
    OnNextModal([&](QWidget* shown) {
        again.cmbMapiClient->setCurrentIndex(2);
        Click(shown, "btnOK");
    });
    again.ShowModal();
    EXPECT_EQ(again.GetData().EnvioEmail->ClienteMAPI, "Correio");
    // A third window finds the program by the stored name, and without a warning, since this one
    // is installed.
    TfrmCfgViewer third;
    third.SetData(again.GetData());
    EXPECT_EQ(third.cmbMapiClient->currentText(), QStringLiteral("Correio"));
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(CfgViewerTest, PresetsFillTheServerSettingsInFileOrder)
{
    // A real bitmap is made in memory, because the presets file holds an icon as the hex digits of
    // a BMP file.
    QImage icon(16, 16, QImage::Format_RGB888);
    icon.fill(QColor(0, 128, 0));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "BMP");
    // Zeta Mail stands before Alfa, so a menu sorted by name would fail. Alfa leaves out most keys
    // and has an icon that is not hex. The key paswword is the one that fills the password edit.
    WriteFile("smtpserver.cfg", "[Zeta Mail]\nhost=smtp.zeta.test\nport=587\nautenticate=1\nusername=eu\n"
                                "paswword=zz\nssl=1\nicon=" + bmp.toHex().toUpper().toStdString() +
                                    "\n[Alfa]\nhost=alfa.test\nicon=nothex\n");
    TfrmCfgViewer window;
    window.SetData(TDadosConfigViewer());
    ASSERT_EQ(window.mnServidores->ItemCount(), 2);
    EXPECT_EQ(TbsSkinPopupMenu::Caption(window.mnServidores->Item(0)), "Zeta Mail");
    EXPECT_EQ(TbsSkinPopupMenu::Caption(window.mnServidores->Item(1)), "Alfa");
    EXPECT_FALSE(window.mnServidores->Item(0)->icon().isNull());
    // An icon that cannot be read costs the entry its picture, not its place in the menu.
    EXPECT_TRUE(window.mnServidores->Item(1)->icon().isNull());
    window.mnServidores->Item(0)->trigger();
    EXPECT_EQ(window.edSmtpServer->Text(), "smtp.zeta.test");
    EXPECT_EQ(window.edSmtpPort->Value(), 587);
    EXPECT_TRUE(window.cbAutenticacao->isChecked());
    EXPECT_EQ(window.edUsuario->Text(), "eu");
    EXPECT_EQ(window.edSenha->Text(), "zz");
    EXPECT_TRUE(window.ckUseSSL->Checked());
    // Missing keys give their defaults.
    window.mnServidores->Item(1)->trigger();
    // Alfa is chosen over the values Zeta Mail left, so the checks show that a missing key resets
    // its control: the port goes from 587 to 25, and the login, password and SSL are cleared.
    EXPECT_EQ(window.edSmtpServer->Text(), "alfa.test");
    EXPECT_EQ(window.edSmtpPort->Value(), 25);
    EXPECT_FALSE(window.cbAutenticacao->isChecked());
    EXPECT_EQ(window.edSenha->Text(), "");
    EXPECT_FALSE(window.ckUseSSL->Checked());

    // No presets file: an empty menu.
    QFile::remove(QString::fromStdString(dir.File("smtpserver.cfg")));
    TfrmCfgViewer bare;
    EXPECT_EQ(bare.mnServidores->ItemCount(), 0);
}

TEST_F(CfgViewerTest, TheTestMessageIsCheckedThenAskedForItsRecipient)
{
    // The rows follow the order of the checks: name, address, server, then user and password if a
    // login is required. Each failing row lacks one thing, and blanks or a tab count as nothing.
    // The last row has no user or password and passes, as it asks for no login.
    struct Case {
        const char* name;
        const char* address;
        const char* server;
        bool login;
        const char* user;
        const char* password;
        const char* message; // nullptr: the recipient is asked
    } cases[] = {
        {" ", "a@b.test", "smtp", false, "", "", "Sender's name needs to be configured"},
        {"Eu", "", "smtp", false, "", "", "E-mail address of the sender needs to be configured"},
        {"Eu", "a@b.test", "\t", false, "", "", "Server SMTP needs to be configured"},
        {"Eu", "a@b.test", "smtp", true, "", "x", "Users needs to be configured"},
        {"Eu", "a@b.test", "smtp", true, "u", " ", "Password needs to be configured"},
        {"Eu", "a@b.test", "smtp", false, "", "", nullptr},
    };
    for (const Case& c : cases) {
        TfrmCfgViewer window;
        window.SetData(TDadosConfigViewer());
        window.edNome->SetText(c.name);
        window.edEndereco->SetText(c.address);
        window.edSmtpServer->SetText(c.server);
        window.cbAutenticacao->setChecked(c.login);
        window.edUsuario->SetText(c.user);
        window.edSenha->SetText(c.password);
        // Called directly, without showing the window, since the checks need the contents of the
        // controls and no modal loop.
        window.btnTestarEmailClick(); // the recipient prompt gets its cancelling answer
        // One box per case: the first fault ends the checks, and the recipient is not asked after
        // a fault.
        ASSERT_EQ(boxes.Boxes.size(), 1u) << c.name;
        const TMessageBox& box = boxes.Boxes[0];
        if (c.message) {
            EXPECT_EQ(box.BoxKind, TMessageBox::Kind::Message);
            EXPECT_EQ(box.Type, mtWarning);
            EXPECT_EQ(box.Title + ": " + box.Text, std::string("Configuration: ") + c.message);
        } else {
            EXPECT_EQ(box.BoxKind, TMessageBox::Kind::Input);
            EXPECT_EQ(box.Title, "Recipient");
            EXPECT_EQ(box.Text, "Recipient's email address");
            EXPECT_TRUE(window.btnTestarEmail->isEnabled()); // cancelled: nothing goes out
        }
        // The next case counts its boxes from zero. The reference box ends its use here, as its
        // element is destroyed.
        boxes.Boxes.clear();
    }
}

using test::SmtpSim;

TEST_F(CfgViewerTest, ATestMessageGoesOutWhileTheWindowStaysUsable)
{
    // The simulator asks for this login and refuses one recipient, so that one run covers a
    // message delivered and a message rejected.
    SmtpSim sim({QStringLiteral("--user"), QStringLiteral("central"), QStringLiteral("--password"),
                 QStringLiteral("s3cr3t"), QStringLiteral("--refuse-rcpt"), QStringLiteral("ninguem@tavrol.test")});
    ASSERT_GT(sim.Port(), 0);
    TfrmCfgViewer window;
    window.SetData(TDadosConfigViewer());
    std::vector<std::string> log;
    // Collects the sender's log so that it can be searched for the password at the end.
    window.sendMail->OnLogMessage = [&log](TqvSendMail*, const std::string& line) { log.push_back(line); };
    std::vector<TMessageBox> shown;
    bool usableWhileSending = false;
    OnNextModal([&](QWidget* form) {
        window.bsSkinPageControl1->setCurrentIndex(1);
        Type(form, "edNome", QStringLiteral("Central"));
        Type(form, "edEndereco", QStringLiteral("central@tavrol.test"));
        Type(form, "edSmtpServer", QStringLiteral("127.0.0.1"));
        window.edSmtpPort->SetValue(sim.Port());
        window.cbAutenticacao->setChecked(true);
        Type(form, "edUsuario", QStringLiteral("central"));
        Type(form, "edSenha", QStringLiteral("s3cr3t"));
        for (const char* recipient : {"gerente@tavrol.test", "ninguem@tavrol.test"}) {
            // The answer to the recipient prompt is set before the click that opens the prompt.
            boxes.Answer(mrOk, recipient);
            Click(form, "btnTestarEmail");
            // The exchange runs while the window takes input.
            EXPECT_FALSE(window.btnTestarEmail->isEnabled());
            EXPECT_TRUE(window.gaugeTestarEmail->isVisible());
            // Typing the name it already has tests the input without changing the sender of the
            // message.
            Type(form, "edNome", QStringLiteral("Central"));
            usableWhileSending = window.edNome->Text() == "Central";
            // Each round gives two boxes, the recipient prompt and then the outcome. The wait lets
            // the exchange go on in the event loop until the second is there.
            EXPECT_TRUE(test::WaitUntil([&] { return boxes.Boxes.size() >= 2; }, 20000)) << recipient;
            EXPECT_TRUE(window.btnTestarEmail->isEnabled());
            EXPECT_FALSE(window.gaugeTestarEmail->isVisible());
            // The boxes are copied before they are cleared, so that the next round's wait starts
            // again from zero.
            for (const TMessageBox& box : boxes.Boxes)
                shown.push_back(box);
            boxes.Boxes.clear();
        }
        Click(form, "btnCancel");
    });
    window.ShowModal();
    EXPECT_TRUE(usableWhileSending);
    // Two rounds of two boxes: 0 and 2 are the prompts, 1 and 3 the outcomes.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].Value, "");
    EXPECT_EQ(shown[1].Title + ": " + shown[1].Text, "E-mail: Message sent!");
    EXPECT_EQ(shown[1].Type, mtWarning);
    // The last recipient is offered again.
    EXPECT_EQ(shown[2].Value, "gerente@tavrol.test");
    EXPECT_EQ(shown[3].Title, "E-mail");
    // rfind with position 0 finds the text at the very start or not at all. The server's own words
    // after the reply code 550 are left open.
    EXPECT_EQ(shown[3].Text.rfind("An error occurred while sending message\n\nRESP-550: ", 0), 0u) << shown[3].Text;

    const auto messages = sim.Messages();
    // The refused recipient's message must not arrive, so one message is there after two attempts.
    ASSERT_EQ(messages.size(), 1u);
    const QString content = messages[0][QStringLiteral("content")].toString();
    EXPECT_TRUE(content.contains(QStringLiteral("Subject: E-mail test Tavrol"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("\"Central\" <central@tavrol.test>"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("gerente@tavrol.test")));
    EXPECT_EQ(messages[0][QStringLiteral("login")].toString(), QStringLiteral("central"));
    // The password never reaches the sender's log.
    ASSERT_FALSE(log.empty());
    for (const std::string& line : log)
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos);
}

TEST_F(CfgViewerTest, ThePluginGridListsTheInstalledPluginsAndOpensTheirWindows)
{
    TDadosConfigViewer given;
    given.PluginSMS->PluginPadrao = "sms.gone"; // its library is no longer there
    TfrmCfgViewer window;
    // Set before the grid is used, so that what a gateway's window saves lands in the database the
    // test reads at the end.
    window.SettingsStore = &store;
    window.SetData(given);
    EXPECT_EQ(window.cmbPadrao->count(), 3);
    // The three installed plug-ins are listed, but none has the stored id, so none is selected.
    EXPECT_EQ(window.cmbPadrao->currentIndex(), -1);
    EXPECT_EQ(window.GridNames(), (std::vector<std::string>{"Lyra Send", "Fake plugin", "HUMAN Mobile"}));
    // Each row is a panel with the same object name. The panels are matched by index with the
    // names just read, so 0 is Lyra Send, 1 the fake plug-in and 2 HUMAN Mobile.
    const QList<QWidget*> panels =
        window.bsSkinDBCtrlGrid1->widget()->findChildren<QWidget*>(QStringLiteral("bsSkinDBCtrlGrid1Panel"));
    ASSERT_EQ(panels.size(), 3);
    // The fake plug-in has no window of its own, and no picture either, so the same flags serve
    // for the button and for the image.
    const bool hasWindow[] = {true, false, true};
    const char* versions[] = {"1.0", "1.0", "1.1"};
    for (int i = 0; i < 3; ++i) {
        QWidget* panel = panels[i];
        // isVisibleTo and not isVisible, because the window has not been shown yet and its
        // children would count as hidden.
        EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("btnConfig"))->isVisibleTo(panel), hasWindow[i]);
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("dbVersao"))->text(), QString::fromLatin1(versions[i]));
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("lblVersao"))->text(), QStringLiteral("Version:"));
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("bsSkinDBImage1"))->pixmap().isNull(), !hasWindow[i]);
    }
    EXPECT_EQ(panels[1]->findChild<QLabel*>(QStringLiteral("dbDesc"))->text(),
              QString::fromUtf8("Plugin que não envia SMS!"));

    // The two actions are nested: the outer one runs in the preferences window, and the inner one
    // is queued there for the gateway's window that the click opens.
    OnNextModal([&](QWidget* form) {
        // The gateway's own window opens from its row and keeps what is typed.
        OnNextModal([](QWidget* config) {
            EXPECT_EQ(config->objectName(), QStringLiteral("TfrmMobileConfig"));
            config->findChild<QLineEdit*>(QStringLiteral("edUserPrincipal"))->setText(QStringLiteral("chefe"));
            config->findChild<QPushButton*>(QStringLiteral("btnSalvar"))->click();
        });
        // Every row has a btnConfig, so the button is looked up within its panel and not by name
        // in the whole window.
        QTest::mouseClick(panels[0]->findChild<QPushButton*>(QStringLiteral("btnConfig")), Qt::LeftButton);
        Click(form, "btnOK");
    });
    EXPECT_EQ(window.ShowModal(), mrOk);
    // The missing default is dropped.
    EXPECT_EQ(window.GetData().PluginSMS->PluginPadrao, "");
    // Nobody edited the preferences, but the id of the default went from sms.gone to empty, and
    // that counts as a change.
    EXPECT_TRUE(window.IsChanged());
    // A plug-in's settings lie under a path that ends in its id. The default given to the read
    // tells a value that was not saved from one saved empty.
    store.SetSubPath("Configs\\Plugins\\sms.lyrasend");
    EXPECT_EQ(store.ReadString("UsuarioPrincipal", "<none>"), "chefe");
    // The library is loaded for the time its window is open and let go afterwards.
    EXPECT_FALSE(PluginManager->FindById("sms.lyrasend")->IsLoaded());
}

TEST_F(CfgViewerTest, TheWindowReopensOnThePageItWasClosedOn)
{
    {
        // The window is not shown; its destruction at the end of the block is enough for the page
        // to be remembered.
        TfrmCfgViewer window;
        window.bsSkinPageControl1->setCurrentIndex(2);
    }
    TfrmCfgViewer again;
    EXPECT_EQ(again.bsSkinPageControl1->currentIndex(), 2);
    // The page outlives its window, so the first one is chosen again for the tests that follow.
    again.bsSkinPageControl1->setCurrentIndex(0);
}

// Made by the plug-ins without a parent, they stand above the preferences
// window they are asked from.
TEST_F(CfgViewerTest, TheGatewayWindowsStandAboveThePreferences)
{
    TfrmCfgViewer window;
    window.show();
    for (const char* name : {"Lyra Send", "HUMAN Mobile"}) {
        SCOPED_TRACE(name);
        // Activated in each round, because the window of the previous gateway took the activation
        // away.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        TPluginSMS* plugin = PluginManager->FindByName(name);
        ASSERT_NE(plugin, nullptr);
        // The window belongs to the loaded library: Load comes before ShowConfig, and Unload after
        // that window has been closed.
        ASSERT_TRUE(plugin->Load());
        bool shown = false;
        QWindow* above = nullptr;
        test::OnNextModal([&](QWidget* config) {
            // Tells a window that did not open from one that opened without a parent, since both
            // leave above null.
            shown = true;
            // Taken before the close, while the window still has its native handle.
            above = config->windowHandle()->transientParent();
            config->close();
        });
        plugin->ShowConfig();
        plugin->Unload();
        EXPECT_TRUE(shown);
        EXPECT_EQ(above, window.windowHandle());
    }
}

// The gateways' own windows speak Portuguese only.
TEST_F(CfgViewerTest, TheGatewayWindowsTextsAreNeitherCutNorCovered)
{
    for (const char* name : {"Lyra Send", "HUMAN Mobile"}) {
        SCOPED_TRACE(name);
        TPluginSMS* plugin = PluginManager->FindByName(name);
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(plugin->Load());
        // Starts with a fault, so that a gateway whose window does not open fails the test; the
        // lambda replaces the list when it runs.
        std::vector<std::string> faults{"not shown"};
        test::OnNextModal([&](QWidget* config) {
            faults = test::CutOrCoveredTexts(config);
            config->close();
        });
        plugin->ShowConfig();
        plugin->Unload();
        EXPECT_EQ(faults, std::vector<std::string>{});
    }
}
