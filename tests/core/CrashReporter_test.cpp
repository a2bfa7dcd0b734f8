/*
 * Exercises the process-wide crash reporter, first inside the test program and then in a separate
 * probe program for endings that would take the tests down with them. The in-process tests queue
 * button answers in a message script, hand an exception to the reporter, and compare the recorded
 * boxes with the report file. The reporter outlives each test, so the fixture saves its settings
 * first and afterwards restores them and clears its hooks. The probe tests give the child its own
 * settings and data folders and judge it by exit code, output, report text and file mode.
 */
#include "core/CrashAssistant.h"
#include "core/CrashReporter.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"
#include "tests/core/IsolatedFolders.h"
#include "tests/support/ProbeProgram.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace {

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search goes on one character after each find, so overlapping finds count: "aa" is found
    // twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The global data module and the process-wide reporter over folders of the
// test's own, with every box read by a script.
class CrashReporterTest : public IsolatedFoldersTest {
protected:
    void SetUp() override
    {
        IsolatedFoldersTest::SetUp();
        // Copied before the data module is made, so that TearDown can put back the state from
        // before this test's folders came into use.
        saved = CrashReporter().Settings;
        module = std::make_unique<TdmGlobal>();
        script = std::make_unique<TMessageScript>();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, while the base class's folders still exist.
        script.reset();
        module.reset();
        CrashReporter().Settings = saved;
        // The hooks set by the tests capture local variables by reference. Left in place, they
        // would reach into a finished test at the next report.
        CrashReporter().AssistantRunner = nullptr;
        CrashReporter().OpenMail = nullptr;
        IsolatedFoldersTest::TearDown();
    }

    std::string ReportFile() const { return CrashReporter().Settings.BugRepFile; }
    // The crash-report file as the program's texts.
    std::string Report() const
    {
        QFile file(ToQString(ReportFile()));
        // A file that is missing or cannot be opened reads as empty text.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        // The file is UTF-8, while the expected texts here are Windows-1252 with one byte per
        // letter, such as E3 in "n\xE3o".
        return win1252::FromUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    int Raise(const std::string& message, QObject* related = nullptr)
    {
        // The exception goes to the reporter without being thrown. The result is the action chosen
        // in the box, which the tests compare with actContinue.
        return CrashReporter().HandleException(std::make_exception_ptr(Exception(message)), related);
    }
    static int Count(const std::string& text, const std::string& part) { return CountOf(text, part); }

    TCrashSettings saved;
    std::unique_ptr<TdmGlobal> module;
    std::unique_ptr<TMessageScript> script;
};

} // namespace

TEST_F(CrashReporterTest, ReportHasTheHeaderFieldsAndTheBoxTheTranslatedTexts)
{
    EXPECT_EQ(ReportFile(), module->CrashFolder + "bugreport.txt");
    QDialog form;
    form.setObjectName(QStringLiteral("frmCadServidor"));
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("edtNome"));
    form.show();
    // The Active Control field needs an active window with a focused control. Both are asserted
    // below before the error is raised, so a focus problem of the desktop is not taken for a fault
    // of the report.
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(QApplication::focusWidget(), edit);

    // No answer was queued, so this also relies on the script ending an unanswered box with
    // continue.
    EXPECT_EQ(Raise("O servidor n\xE3o respondeu", &form), TCrashReporter::actContinue);

    ASSERT_EQ(script->Boxes.size(), 1u);
    const TMessageBox& box = script->Boxes[0];
    EXPECT_EQ(box.Type, mtError);
    EXPECT_EQ(box.Title, "Ocorr\xEAncia em Tavrol Viewer");
    EXPECT_EQ(box.Text, "Houve uma ocorr\xEAncia inesperada:\nO servidor n\xE3o respondeu");
    std::vector<std::string> captions;
    for (const TMessageButton& b : box.Buttons)
        captions.push_back(b.Caption);
    // No report address: nothing to send to, no send button.
    EXPECT_EQ(captions, (std::vector<std::string>{"Continuar", "Reiniciar aplicativo", "Fechar aplicativo", "Detalhes"}));

    const std::string report = Report();
    EXPECT_NE(report.find("exception class    : Exception\n"), std::string::npos) << report;
    EXPECT_NE(report.find("exception message  : O servidor n\xE3o respondeu\n"), std::string::npos);
    EXPECT_NE(report.find("Related Object     : frmCadServidor\n"), std::string::npos);
    EXPECT_NE(report.find("Active Control     : edtNome\n"), std::string::npos);
    EXPECT_NE(report.find("Database Path      : " + module->DataFolder + "\n"), std::string::npos);
    EXPECT_EQ(report.find("SQL error"), std::string::npos);
    // The text shown to the user is part of the report as well.
    EXPECT_NE(report.find("Houve uma ocorr\xEAncia inesperada:\nO servidor"), std::string::npos);
    // The fields come in their order.
    EXPECT_LT(report.find("Related Object"), report.find("Active Control"));
    EXPECT_LT(report.find("Active Control"), report.find("Database Path"));

    struct stat info {};
    ASSERT_EQ(::stat(ReportFile().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. What remains must be read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CrashReporterTest, RelatedObjectOnlyWhenItIsAForm)
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmCadGrupo"));
    auto* button = new QPushButton(&form);
    button->setObjectName(QStringLiteral("btnOk"));
    // The button's parent is a form with a name, yet the reporter does not climb to it: the object
    // passed must itself be the form.
    Raise("from a button", button);
    Raise("from nothing");
    const std::string report = Report();
    EXPECT_EQ(report.find("Related Object"), std::string::npos);
    // Two reports were written, so the missing field above is not just an empty file.
    EXPECT_EQ(Count(report, "Database Path"), 2);
}

TEST_F(CrashReporterTest, DatabaseErrorCarriesItsStatementOnceAndRedacted)
{
    // The statement waits in SqlErrorText until the next report takes it and clears it. The
    // password value is masked on the way into the file, while the other column stays readable.
    module->ShowDatabaseError("Falha ao salvar", "UPDATE configuracao SET senha = 'segredo1', nome = 'adm' WHERE id = 1");
    EXPECT_TRUE(module->SqlErrorText.empty()); // consumed by the report
    Raise("later error");
    module->ShowDatabaseError("Falha sem detalhe", "");

    const std::string report = Report();
    EXPECT_EQ(Count(report, "SQL error"), 1);
    EXPECT_NE(report.find("SQL error          : UPDATE configuracao SET senha = '***', nome = 'adm' WHERE id = 1\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("segredo1"), std::string::npos);
    // One find in three reports, placed before the second message, ties the statement to the first
    // report.
    EXPECT_LT(report.find("SQL error"), report.find("later error"));
    EXPECT_NE(report.find("exception message  : Falha sem detalhe"), std::string::npos);
    ASSERT_EQ(script->Boxes.size(), 3u);
    EXPECT_EQ(script->Boxes[0].Text, "Houve uma ocorr\xEAncia inesperada:\nFalha ao salvar");

    // A second error before any report replaces the pending statement.
    CrashReporter().Settings.Enabled = false;
    module->ShowDatabaseError("a", "SELECT 1");
    module->ShowDatabaseError("b", "SELECT 2");
    EXPECT_EQ(module->SqlErrorText, "SELECT 2");
}

TEST_F(CrashReporterTest, DetailsShowTheReportAndTheSameExceptionIsReportedOnce)
{
    script->Answer(21); // the details button
    script->Answer(TCrashReporter::actContinue);
    // One pointer is kept for both calls because the reporter has to see the same exception
    // object. Two calls of Raise with equal texts would make two objects.
    const std::exception_ptr error = std::make_exception_ptr(Exception("twice"));
    EXPECT_EQ(CrashReporter().HandleException(error), TCrashReporter::actContinue);
    EXPECT_EQ(CrashReporter().HandleException(error), TCrashReporter::actContinue);
    ASSERT_EQ(script->Boxes.size(), 3u); // box, details, box again
    EXPECT_NE(script->Boxes[1].Text.find("exception message  : twice"), std::string::npos);
    EXPECT_EQ(Count(Report(), "exception message  : twice"), 1);
}

TEST_F(CrashReporterTest, FileKeepsUnderItsSizeByDroppingOldestReports)
{
    // Twelve reports together exceed this limit, so the oldest must go while the newest stays.
    CrashReporter().Settings.BugRepFileMaxSize = 3000;
    for (int i = 0; i < 12; ++i)
        Raise("report number " + std::to_string(i));
    const std::string report = Report();
    EXPECT_LE(report.size(), 3000u);
    // rfind with position 0 only tests the beginning of the text. The file must start with a
    // report's line of 79 dashes, so the cut falls between reports and not inside one.
    EXPECT_EQ(report.rfind(std::string(79, '-'), 0), 0u); // starts with a whole report
    EXPECT_NE(report.find("report number 11\n"), std::string::npos);
    EXPECT_EQ(report.find("report number 0\n"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(ReportFile().c_str(), &info), 0);
    // The file must still be private to its owner after old reports were dropped from it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CrashReporterTest, DisabledReporterWritesNothing)
{
    // Switches off the box as well as the file.
    CrashReporter().Settings.Enabled = false;
    Raise("unseen");
    EXPECT_FALSE(QFile::exists(ToQString(ReportFile())));
    EXPECT_TRUE(script->Boxes.empty());
}

TEST_F(CrashReporterTest, SendAssistantRemembersTheContactData)
{
    TCrashReporter& reporter = CrashReporter();
    reporter.Settings.MailAddress = "suporte@example.com";
    std::vector<QUrl> mails;
    // Stands in for the desktop's mail program and keeps the address for the checks. Returning
    // true reports the mail as handed over.
    reporter.OpenMail = [&mails](const QUrl& url) {
        mails.push_back(url);
        return true;
    };
    std::vector<std::string> seenTexts;
    // Runs in place of the assistant's dialogs. It reads the captions before filling in the
    // fields, and its true result means that the user completed the assistant.
    reporter.AssistantRunner = [&seenTexts](TCrashAssistant& assistant) {
        TCrashAssistantForm* contact = assistant.FormByName("ContactForm");
        seenTexts = {contact->Message, contact->Title, contact->ContinueCaption, contact->ChildText("Label1"),
                     contact->ChildText("MemCheck"), assistant.FormByName("ScrShotForm")->ChildText("AttachCheck")};
        contact->SetChildText("NameEdit", "Ana");
        // The literal is split because f is a hexadecimal digit and would otherwise be read as
        // part of the \xED escape. The same holds for the e after \xF5 further down.
        contact->SetChildText("CompanyEdit", "Frigor\xED" "fico Sul");
        contact->SetChildText("LocalEdit", "Porto Alegre");
        contact->SetChildText("FoneEdit", "51 5555");
        assistant.FormByName("ScrShotForm")->SetChecked("AttachCheck", false);
        return true;
    };
    script->Answer(20); // send
    // After sending, the box comes back, so a second answer is needed to close it.
    script->Answer(TCrashReporter::actContinue);
    Raise("first");

    EXPECT_EQ(seenTexts, (std::vector<std::string>{"Informa\xE7\xF5" "es do Contato", "Contato", "Continuar",
                                                   "Seu nome:", "Lembrar cadastro", "Enviar a imagem do erro"}));
    ASSERT_EQ(script->Boxes.size(), 2u);
    EXPECT_EQ(script->Boxes[0].Buttons.front().Caption, "Enviar para Quorvel...");
    EXPECT_NE(script->Boxes[1].Buttons.front().Caption, "Enviar para Quorvel..."); // sent once
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].path(), QStringLiteral("suporte@example.com"));
    const QUrlQuery query(mails[0]);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject")), QStringLiteral("Relat\u00f3rio de Erro"));
    // Decoded fully, since the blank in the city's name is escaped in the URL.
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).contains(QStringLiteral("Porto Alegre")));

    // The runner left MemCheck alone, so these values also show that the box is ticked from the
    // start.
    const auto settings = OpenRegistry(RegistryRoot::CurrentUser);
    settings->beginGroup(RegistryGroupPath(kCrashContactKey));
    EXPECT_EQ(settings->value(QStringLiteral("RememberCompany")).toString(), QStringLiteral("Frigor\u00edfico Sul"));
    EXPECT_EQ(settings->value(QStringLiteral("RememberLocal")).toString(), QStringLiteral("Porto Alegre"));
    EXPECT_EQ(settings->value(QStringLiteral("RememberFone")).toString(), QStringLiteral("51 5555"));
    // The group must be closed because the last check addresses its value by the full path.
    settings->endGroup();

    // The next contact page shows them again; with the box unticked and the
    // send completed, nothing is written.
    std::string shownCompany;
    // Reads the company before overwriting it: the first value proves that the stored data was
    // shown, the second must not reach the settings.
    reporter.AssistantRunner = [&shownCompany](TCrashAssistant& assistant) {
        TCrashAssistantForm* contact = assistant.FormByName("ContactForm");
        shownCompany = contact->ChildText("CompanyEdit");
        contact->SetChildText("CompanyEdit", "Outra");
        contact->SetChecked("MemCheck", false);
        return true;
    };
    script->Answer(20);
    script->Answer(TCrashReporter::actContinue);
    Raise("second");
    EXPECT_EQ(shownCompany, "Frigor\xED" "fico Sul");
    // The reporter writes through a settings object of its own, so this one has to take in outside
    // changes before it is read again.
    settings->sync();
    EXPECT_EQ(settings->value(RegistryGroupPath(kCrashContactKey) + QStringLiteral("/RememberCompany")).toString(),
              QStringLiteral("Frigor\u00edfico Sul"));
}

TEST_F(CrashReporterTest, TheMailGoesToTheDesktopsOpenerWithTheOpenFileLimitTheProgramStartedWith)
{
    TCrashReporter& reporter = CrashReporter();
    reporter.Settings.MailAddress = "suporte@example.com";
    // Completes the assistant without touching a field. OpenMail stays unset, so the reporter's
    // own way of starting the opener is used.
    reporter.AssistantRunner = [](TCrashAssistant&) { return true; };
    // Raises this process's limit for open files. The opener must not inherit the raised value but
    // see the one returned by Starting().
    const test::RaisedDescriptorLimit limit;
    ASSERT_TRUE(limit.Ready());
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "with an opener" : "without one");
        test::TempDir programs;
        std::optional<test::ProbeProgram> opener;
        // In the second round the folder stays empty, so starting xdg-open has to fail.
        if (installed)
            opener.emplace(programs.Path(), QStringLiteral("xdg-open"));
        const test::FirstOnPath path(programs.Path(), true);
        // A fresh script for each round: the old one goes first, taking its
        // presenter with it.
        script.reset();
        // Without the reset above, the new script would be built before the assignment destroyed
        // the old one.
        script = std::make_unique<TMessageScript>();
        script->Answer(20); // send
        // The answers are used in the order of the boxes: send, then the warning if the opener is
        // missing, then the exception box again.
        if (!installed)
            script->Answer(mrOk);
        script->Answer(TCrashReporter::actContinue);
        Raise(installed ? "primeiro" : "segundo");

        ASSERT_EQ(script->Boxes.size(), installed ? 2u : 3u);
        if (!installed) {
            EXPECT_EQ(script->Boxes[1].Type, mtWarning);
            EXPECT_EQ(script->Boxes[1].Text, "N\xE3o foi poss\xEDvel enviar relat\xF3rio de erro\n\n"
                                             "N\xE3o foi poss\xEDvel iniciar o programa 'xdg-open'.");
            continue;
        }
        const QStringList seen = opener->Seen();
        ASSERT_EQ(seen.size(), 3);
        // The opener's record starts with the limit it ran under; the mail address it was given is
        // the third entry.
        EXPECT_EQ(seen[0], limit.Starting());
        const QUrl mail(seen[2]);
        EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(mail.path(), QStringLiteral("suporte@example.com"));
        EXPECT_TRUE(QUrlQuery(mail).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).contains(
            QStringLiteral("exception message  : primeiro")));
    }
}

TEST_F(CrashReporterTest, AFrozenMainThreadIsReportedOnce)
{
    TCrashReporter& reporter = CrashReporter();
    reporter.Settings.FreezeTimeoutMs = 200;
    reporter.Install();
    // Lets the event loop run first, so the reporter has seen a live main thread before it stops.
    QTest::qWait(100);
    // Six times the timeout. A watcher that reported at each expiry would write several reports,
    // but one is expected.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200)); // the event loop does not run
    QTest::qWait(100);
    // Ends the watch before the file is read, so no report can be added during the checks.
    reporter.Uninstall();
    const std::string report = Report();
    EXPECT_EQ(Count(report, "exception class    : freeze"), 1) << report;
    EXPECT_NE(report.find("A aplica\xE7\xE3o est\xE1 aparentemente travada."), std::string::npos);
    EXPECT_NE(report.find("Database Path      : " + module->DataFolder), std::string::npos);
}

namespace {

// Runs the crash probe with the settings and data folders under root.
int RunProbe(const QString& root, const char* mode, QByteArray* output, const QStringList& more = {},
             const QString& probe = test::ToolPath(QStringLiteral("crash_probe")))
{
    QProcess process;
    // Starts from the inherited environment, which the probe still needs to run, and redirects
    // just the folders for settings and data.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/user"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), root + QStringLiteral("/machine"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    // A probe that crashes on purpose is checked for its report only.
    if (std::strcmp(mode, "notify") != 0)
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_segv=0:handle_abort=0:detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(probe, QStringList {QString::fromLatin1(mode)} + more);
    // The limit keeps a hanging probe from blocking the tests. The value -1000 differs from each
    // exit code the tests accept by equality, and output is left unset.
    if (!process.waitForFinished(60000))
        return -1000;
    *output = process.readAllStandardOutput();
    // The extra 1 keeps the result of a crash below zero even for code 0: 0 gives -1 and 11 gives
    // -12.
    return process.exitStatus() == QProcess::CrashExit ? -process.exitCode() - 1 : process.exitCode();
}

std::string ProbeReport(const QString& root)
{
    // Returned as the UTF-8 bytes of the file, unlike the fixture's Report, so expected texts need
    // two bytes for an accented letter.
    QFile file(root + QStringLiteral("/data/Quorvel/ErrorLog/bugreport.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

mode_t ProbeReportMode(const QString& root)
{
    struct stat info {};
    const QByteArray path = (root + QStringLiteral("/data/Quorvel/ErrorLog/bugreport.txt")).toLocal8Bit();
    // A missing file gives 0, which cannot be taken for the expected 0600.
    return ::stat(path.constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace

TEST(CrashProbe, EventLoopExceptionIsReportedAndTheProgramGoesOn)
{
    test::TempDir dir;
    QByteArray output;
    // Exit code 0 together with the printed line shows that the program carried on and ended
    // normally.
    EXPECT_EQ(RunProbe(dir.Path(), "notify", &output), 0);
    EXPECT_TRUE(output.contains("continued after the exception"));
    const std::string report = ProbeReport(dir.Path());
    EXPECT_NE(report.find("exception message  : thrown by an event handler\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Related Object     : frmProbe\n"), std::string::npos);
    EXPECT_NE(report.find("Database Path      : "), std::string::npos);
    // UTF-8 in the file: "Houve uma ocorrência inesperada:"
    EXPECT_NE(report.find("Houve uma ocorr\xC3\xAAncia inesperada:\nthrown by an event handler"), std::string::npos);
    EXPECT_EQ(ProbeReportMode(dir.Path()), 0600u);
}

TEST(CrashProbe, TerminateAndFatalSignalWriteOneReportEach)
{
    struct Case {
        const char* mode;
        const char* message;
    };
    for (const Case& c : {Case{"terminate", "exception message  : escaped from a thread\n"},
                          Case{"signal", "exception message  : SIGSEGV (invalid memory access)\n"}}) {
        // A new folder for each case, so the count of reports starts from nothing.
        test::TempDir dir;
        QByteArray output;
        EXPECT_LT(RunProbe(dir.Path(), c.mode, &output), 0) << c.mode; // ended by its signal
        const std::string report = ProbeReport(dir.Path());
        EXPECT_NE(report.find(c.message), std::string::npos) << c.mode << "\n" << report;
        // Thanks to the line end a dashed line counts once whatever its length. Without it CountOf
        // would find 79 dashes twice in a line of 80.
        EXPECT_EQ(CountOf(report, std::string(79, '-') + "\n"), 1) << c.mode; // the abort adds no second report
        EXPECT_NE(report.find("Database Path      : "), std::string::npos) << c.mode;
        EXPECT_EQ(ProbeReportMode(dir.Path()), 0600u) << c.mode;
    }
}

// Restarting from the exception box starts the program again with its
// arguments; a program that cannot start again is told in a box naming it.
TEST(CrashProbe, ARestartStartsTheProgramAgainOrSaysItCouldNot)
{
    test::TempDir dir;
    const QString probe = dir.Path() + QStringLiteral("/crash_probe");
    // A copy gives the probe a path in the test's own folder, which the last box has to name.
    ASSERT_TRUE(QFile::copy(test::ToolPath(QStringLiteral("crash_probe")), probe));
    const QString restarted = dir.Path() + QStringLiteral("/restarted");
    for (const bool startable : {true, false}) {
        SCOPED_TRACE(startable ? "startable" : "unstartable");
        QByteArray output;
        QStringList arguments {restarted};
        if (!startable)
            arguments << QStringLiteral("unstartable");
        // The first process ends with code 1 whether or not the new one could be started.
        EXPECT_EQ(RunProbe(dir.Path(), "restart", &output, arguments, probe), 1) << output.toStdString();
        const QList<QByteArray> boxes = output.trimmed().split('\n');
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes[0].startsWith("BOX Ocorr\xEAncia em Crash Probe | ")) << boxes[0].toStdString();
        if (startable) {
            EXPECT_EQ(boxes.size(), 1);
            // The restarted program is a process of its own and may still be starting when the
            // first one has ended, hence the wait.
            ASSERT_TRUE(test::WaitUntil([&] { return QFile::exists(restarted); }));
            QFile file(restarted);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The new process writes down its arguments, one to a line. They must equal those of
            // the first start.
            EXPECT_EQ(file.readAll(), "restart\n" + restarted.toLocal8Bit() + "\n");
            continue;
        }
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[1].toStdString(), "BOX Ocorr\xEAncia em Crash Probe | N\xE3o foi poss\xEDvel iniciar o programa '" +
                                              probe.toStdString() + "'.");
    }
}
