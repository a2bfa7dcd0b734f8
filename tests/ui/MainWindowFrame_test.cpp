// The main window's frame driven as a user drives it: new data files
// through the save dialog, the file's options and the GPRS listener, the
// end of the desktop session with a close password, the mouse wheel, a lost
// server link (tools/monitor-sim), the Help actions, the folder the file
// dialogs remember, the panels as the window grows and the placement of a
// maximised window.
#include "comm/GprsServerManager.h"
#include "components/qvSkinListView.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorList.h"
#include "core/UConfiguracao.h"
#include "core/UdmGlobal.h"
#include "core/qvRegistryStorage.h"
#include "platform/QtText.h"
#include "platform/ScrollBox.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinExPanel.h"
#include "platform/ProgramLauncher.h"
#include "tests/comm/MonitorSim.h"
#include "tests/support/ProbeProgram.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/GetSenha.h"
#include "ui/InterfaceUsuario.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

using test::Child;
using test::OnNextModal;
using test::Type;

class MainWindowFrameTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form->ServerDialogs.EditServer = [this](TServidor&, bool editMode) {
            serverDialogs.push_back(editMode);
            return false;
        };
    }
    // Chooses the path in the next file dialog, confirming the replacement
    // of an existing file when asked; an empty path cancels the dialog.
    // Then runs then, once the dialog is gone (to give the next window a hand).
    static void ChooseFile(const QString& path, bool* replaceAsked = nullptr, std::function<void()> then = {})
    {
        OnNextModal([path, replaceAsked, then](QWidget* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            ASSERT_NE(dialog, nullptr);
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            if (replaceAsked)
                OnNextModal([replaceAsked](QWidget* box) {
                    *replaceAsked = true;
                    auto* question = qobject_cast<QMessageBox*>(box);
                    ASSERT_NE(question, nullptr);
                    question->button(QMessageBox::Yes)->click();
                });
            // Typed into the name field, as a user does.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            if (then)
                then();
        });
    }
    // Gives the window a help folder that holds the English contents page
    // alone, and answers it (empty where it could not be made).
    QString HelpWithContentsOnly()
    {
        const QString help = dir.Path() + QStringLiteral("/help");
        QFile page(help + QStringLiteral("/en/contents.html"));
        if (!QDir().mkpath(help + QStringLiteral("/en")) || !page.open(QIODevice::WriteOnly))
            return {};
        page.close();
        form->HelpFolder = help;
        return help;
    }
    // The servers the data file holds, read by another connection to it.
    static int StoredServerCount(const std::string& path)
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        EXPECT_TRUE(data.Open(path)) << data.GetLastError();
        TServidorList servers;
        EXPECT_TRUE(data.LoadServers(servers));
        return servers.Count();
    }
    std::string Caption() const { return FromQString(form->windowTitle()); }
    std::string GprsStatus() const { return FromQString(form->spServidorGPRS->text()); }

    // The edit-mode flag of each server dialog the window asked for.
    std::vector<bool> serverDialogs;
};

TEST_F(MainWindowFrameTest, ANewFileReplacesTheChosenOneAndAsksForTheFirstServer)
{
    // A new file holds the servers' passwords: the owner's only, whatever
    // the usual mask of new files gives others.
    const mode_t oldMask = ::umask(022);
    const auto ownersOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // Cancelled: nothing happens.
    ChooseFile({});
    form->actFileNew->trigger();
    EXPECT_EQ(ManipulaDadosDB, nullptr);
    EXPECT_TRUE(serverDialogs.empty());

    // A new name: the file is made, opened and the first server asked for.
    const QString fresh = QString::fromStdString(dir.File("nova.vwr"));
    ChooseFile(fresh);
    form->actFileNew->trigger();
    ASSERT_NE(ManipulaDadosDB, nullptr);
    EXPECT_EQ(ManipulaDadosDB->GetFileName(), FromQString(fresh));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(QFile::permissions(fresh), ownersOnly);
    EXPECT_EQ(Caption().substr(0, 11), "nova.vwr - ");
    EXPECT_EQ(serverDialogs, std::vector<bool> {false});

    // An existing file with a server, chosen while another file is open:
    // replaced after the question, the open one closed into the recent files.
    const std::string existing = MakeDataFile("loja.vwr", 5005);
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(existing), ownersOnly | QFile::ReadGroup));
    bool replaceAsked = false;
    ChooseFile(QString::fromStdString(existing), &replaceAsked);
    form->actFileNew->trigger();
    EXPECT_TRUE(replaceAsked);
    EXPECT_EQ(QFile::permissions(QString::fromStdString(existing)), ownersOnly);
    ASSERT_NE(ManipulaDadosDB, nullptr);
    EXPECT_EQ(ManipulaDadosDB->GetFileName(), existing);
    EXPECT_EQ(form->Servers->Count(), 0);
    EXPECT_EQ(form->tvwServidores->topLevelItemCount(), 0);
    EXPECT_EQ(StoredServerCount(existing), 0);
    EXPECT_EQ(serverDialogs.size(), 2u);
    ASSERT_EQ(form->mnArquivosRecentes->actions().size(), 1);
    EXPECT_EQ(form->mnArquivosRecentes->actions()[0]->text(), QStringLiteral("0 - ") + fresh);
    EXPECT_TRUE(script.Boxes.empty());
    ::umask(oldMask);
}

TEST_F(MainWindowFrameTest, ANewFileIsNotMadeWhenTheOpenFileRefusesToClose)
{
    const std::string guarded = MakeDataFile("senha.vwr", 5005, "abc123", true);
    const std::string other = MakeDataFile("outra.vwr", 5006);
    AnswerPassword(QStringLiteral("abc123"));
    ASSERT_TRUE(form->OpenDataFile(guarded));

    bool replaceAsked = false;
    ChooseFile(QString::fromStdString(other), &replaceAsked, [] {
        OnNextModal([](QWidget* prompt) { Child<QPushButton>(prompt, "Button2")->click(); });
    });
    form->actFileNew->trigger();
    EXPECT_TRUE(replaceAsked);
    ASSERT_NE(ManipulaDadosDB, nullptr);
    EXPECT_EQ(ManipulaDadosDB->GetFileName(), guarded);
    EXPECT_EQ(StoredServerCount(other), 1);
    EXPECT_TRUE(serverDialogs.empty());
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, "Unable to close the file.");

    AnswerPassword(QStringLiteral("abc123"));
    EXPECT_TRUE(form->CloseDataFile());
}

// Makes a file impossible to delete while it lives: immutable where the
// process may set that, else its folder read-only (which binds only users
// other than root).
class Undeletable {
public:
    explicit Undeletable(const std::string& path) : m_path(path)
    {
        m_fd = ::open(path.c_str(), O_RDONLY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_immutable = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!m_immutable && ::geteuid() != 0)
            m_readOnlyFolder = QFile::setPermissions(Folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~Undeletable()
    {
        if (m_immutable) {
            int flags = 0;
            if (::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
            }
        }
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_readOnlyFolder)
            QFile::setPermissions(Folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;
    bool Holds() const { return m_immutable || m_readOnlyFolder; }

private:
    QString Folder() const { return QFileInfo(QString::fromStdString(m_path)).absolutePath(); }
    std::string m_path;
    int m_fd = -1;
    bool m_immutable = false;
    bool m_readOnlyFolder = false;
};

TEST_F(MainWindowFrameTest, AFileThatCannotBeReplacedIsToldAndNotOpenedInstead)
{
    const std::string kept = MakeDataFile("mantida.vwr", 5005);
    {
        Undeletable lock(kept);
        if (!lock.Holds())
            GTEST_SKIP() << "no way to make a file undeletable here";
        QFile probe(QString::fromStdString(kept));
        ASSERT_FALSE(probe.remove());
        bool replaceAsked = false;
        ChooseFile(QString::fromStdString(kept), &replaceAsked);
        form->actFileNew->trigger();
        EXPECT_TRUE(replaceAsked);
        EXPECT_EQ(ManipulaDadosDB, nullptr);
        EXPECT_TRUE(serverDialogs.empty());
        // The failed removal is told, not a failure of opening what is left.
        ASSERT_EQ(script.Boxes.size(), 1u);
        EXPECT_EQ(script.Boxes[0].Type, mtError);
        EXPECT_EQ(script.Boxes[0].Text, FromQString(probe.errorString()));
    }
    EXPECT_EQ(StoredServerCount(kept), 1);
}

TEST_F(MainWindowFrameTest, FileOptionsStartMoveAndStopTheGprsListenerAndCancelChangesNothing)
{
    const std::string path = MakeDataFile("opcoes.vwr", 5005);
    ASSERT_TRUE(form->OpenDataFile(path));
    ASSERT_FALSE(GprsServer->IsActive());
    const int first = test::FreePort();
    const int second = test::FreePort();

    // What the user does in the options dialog: the wait-for-GPRS box (when
    // it must change), the port, then OK or Cancel.
    auto options = [&](bool wait, int port, bool ok) {
        OnNextModal([=](QWidget* dialog) {
            auto* check = Child<TbsSkinCheckRadioBox>(dialog, "ckAguardarGPRS");
            if (check->Checked() != wait)
                check->click();
            Type(dialog, "edtPortaGPRS", QString::number(port));
            Child<QPushButton>(dialog, ok ? "btnOK" : "btnCancelar")->click();
        });
        form->actFileOptions->trigger();
    };
    auto stored = [&] {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        EXPECT_TRUE(data.Open(path));
        TConfiguracao config(&data);
        EXPECT_TRUE(config.Load());
        return std::to_string(config.WaitGprs) + ":" + std::to_string(config.GprsPort);
    };

    options(true, first, true);
    EXPECT_TRUE(GprsServer->IsActive());
    EXPECT_EQ(GprsServer->BoundPort(), first);
    EXPECT_EQ(GprsStatus(), "QVGPRS Server: active");
    EXPECT_EQ(stored(), "1:" + std::to_string(first));
    EXPECT_TRUE(form->Config->WaitGprs);

    options(true, second, true);
    EXPECT_TRUE(GprsServer->IsActive());
    EXPECT_EQ(GprsServer->BoundPort(), second);
    EXPECT_EQ(form->Config->GprsPort, second);

    options(false, first, false);
    EXPECT_TRUE(GprsServer->IsActive());
    EXPECT_EQ(GprsServer->BoundPort(), second);
    EXPECT_EQ(stored(), "1:" + std::to_string(second));
    EXPECT_TRUE(form->Config->WaitGprs);

    options(false, second, true);
    EXPECT_FALSE(GprsServer->IsActive());
    EXPECT_FALSE(form->Config->WaitGprs);
    EXPECT_EQ(stored(), "0:" + std::to_string(second));
    EXPECT_TRUE(script.Boxes.empty());
}

TEST_F(MainWindowFrameTest, TheSessionsEndAsksTheClosePasswordAndAnUnansweredPromptGivesUpInTime)
{
    const std::string path = MakeDataFile("sessao.vwr", 5005, "abc123", true);
    const char* const invalid = "Database password is invalid!";
    const char* const refused = "Unable to close the file.";
    const struct {
        const char* what;
        std::vector<std::optional<QString>> answers; // a prompt each; none: left unanswered
        bool ends;                                   // the session may end
        std::vector<std::string> boxes;
    } cases[] = {
        {"right password", {QStringLiteral("abc123")}, true, {}},
        {"wrong, then right at the close query", {QStringLiteral("errada"), QStringLiteral("abc123")}, true,
         {invalid, refused}},
        {"unanswered, then right at the close query", {std::nullopt, QStringLiteral("abc123")}, true, {refused}},
        {"unanswered, then wrong", {std::nullopt, QStringLiteral("errada")}, false, {refused, invalid, refused}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerPassword(QStringLiteral("abc123"));
        ASSERT_TRUE(form->OpenDataFile(path));
        script.Boxes.clear();
        // The time limit only decides when nobody answers the first prompt.
        form->EndSessionPromptTimeout = c.answers.front() ? 15000 : 50;

        // Each new prompt gets the next answer.
        std::size_t prompts = 0;
        QTimer hand;
        hand.setInterval(5);
        QObject::connect(&hand, &QTimer::timeout, &hand, [&] {
            if (!frmGetSenha || !frmGetSenha->isVisible() || frmGetSenha->property("answered").toBool())
                return;
            frmGetSenha->setProperty("answered", true);
            const std::size_t i = prompts++;
            ASSERT_LT(i, c.answers.size());
            if (!c.answers[i])
                return;
            Type(frmGetSenha, "Codigo", *c.answers[i]);
            frmGetSenha->Button1->click();
        });
        hand.start();
        const bool ends = form->QueryEndSession();
        hand.stop();

        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(prompts, c.answers.size());
        std::vector<std::string> boxes;
        for (const TMessageBox& box : script.Boxes)
            boxes.push_back(box.Text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(frmGetSenha, nullptr);
        EXPECT_EQ(ManipulaDadosDB == nullptr, c.ends);
        if (ManipulaDadosDB) {
            AnswerPassword(QStringLiteral("abc123"));
            ASSERT_TRUE(form->CloseDataFile());
        }
    }
}

TEST_F(MainWindowFrameTest, TheWheelScrollsAPagesBoxByItsStepAndLeavesTreesToThemselves)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* tall = new QWidget(form->ScrollBox->Content());
    tall->setGeometry(0, 0, 100, 5000);
    tall->show();
    form->ScrollBox->FitContent();
    QScrollBar* bar = form->ScrollBox->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(50);

    auto wheel = [](QWidget* target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(5, 5);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    const int step = QApplication::wheelScrollLines() * 5;
    // From a control inside the box up to the box: towards the user scrolls down.
    EXPECT_TRUE(wheel(tall, -120));
    EXPECT_EQ(bar->value(), 50 + step);
    EXPECT_TRUE(wheel(form->ScrollBox->viewport(), 120));
    EXPECT_EQ(bar->value(), 50);
    // With Shift the step goes across, where this box has nothing to scroll.
    EXPECT_TRUE(wheel(tall, -120, Qt::ShiftModifier));
    EXPECT_EQ(bar->value(), 50);

    // The tree scrolls by its own means; the page stays.
    for (int i = 0; i < 300; ++i)
        new QTreeWidgetItem(form->tvwServidores, QStringList(QString::number(i)));
    QScrollBar* treeBar = form->tvwServidores->verticalScrollBar();
    ASSERT_TRUE(test::WaitUntil([&] { return treeBar->maximum() > 0; }));
    wheel(form->tvwServidores->viewport(), -120);
    EXPECT_GT(treeBar->value(), 0);
    EXPECT_EQ(bar->value(), 50);
    form->tvwServidores->clear();
}

TEST_F(MainWindowFrameTest, ALostServerLinkIsToldWithTheServersName)
{
    // The first poll is cut and the login replayed on the new connection is
    // refused: the link is lost.
    test::MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("drop"), QStringLiteral("--fault-count"),
                          QStringLiteral("1"), QStringLiteral("--refuse-login-from"), QStringLiteral("2")});
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("perdida.vwr", sim.Port())));
    TServidorLocal* server = FirstServer();
    form->ConnectServer(server);
    ASSERT_TRUE(test::WaitUntil([&] { return !script.Boxes.empty(); }));
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Type, mtError);
    EXPECT_EQ(script.Boxes[0].Title, "Loja perdida.vwr");
    EXPECT_EQ(script.Boxes[0].Text, "Connection lost with the server 'Loja perdida.vwr'.");
    EXPECT_EQ(server->Status(), 2);
    EXPECT_EQ(TForm1::NodeImage(server->TreeNode), 4);
}

TEST_F(MainWindowFrameTest, HelpOpensEachTopicsPageBesideTheProgramAndTheLinksTheirAddresses)
{
    // The desktop's opener, as the window starts it.
    test::TempDir programs;
    const test::ProbeProgram opener(programs.Path(), QStringLiteral("xdg-open"));
    const test::FirstOnPath path(programs.Path());

    std::vector<std::string> asked;
    for (QAction* action : {form->actHelpContents, form->actHelpInstrSuportados, form->actHelpDynIP,
                            form->actHelpLinkQuorvel, form->actHelpLinkTavrol, form->actHelpLinkForum}) {
        action->trigger();
        const QStringList seen = opener.Seen();
        ASSERT_EQ(seen.size(), 3) << action->objectName().toStdString();
        asked.push_back(seen[2].toStdString());
        QFile::remove(opener.Path() + QStringLiteral(".out"));
    }
    // The window speaks English here, and its help is built in help/en.
    const std::string help = QUrl::fromLocalFile(QCoreApplication::applicationDirPath()).toString().toStdString() +
                             "/help/en/";
    EXPECT_EQ(asked, (std::vector<std::string> {help + "contents.html", help + "instruments.html",
                                                help + "dynamic-ip.html", form->Text("HOME_PAGE"),
                                                form->Text("HOME_PAGE_TAVROL"), form->Text("HOME_PAGE_FORUM")}));
    EXPECT_TRUE(script.Boxes.empty());

    // No opener at all: the box names the address and the opener.
    const test::FirstOnPath nothing(programs.Path() + QStringLiteral("/none"), true);
    form->actHelpLinkForum->trigger();
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Text, "Unable to open the address '" + form->Text("HOME_PAGE_FORUM") +
                                        "'. Check that a web browser is installed.\n\n"
                                        "The program 'xdg-open' could not be started.");
}

TEST_F(MainWindowFrameTest, AHelpTopicIsThePageInTheLanguageOrElseThePortugueseOne)
{
    const QString help = dir.Path() + QStringLiteral("/help");
    for (const char* page : {"pt-BR/contents.html", "pt-BR/instruments.html", "pt-BR/dynamic-ip.html",
                             "en/contents.html", "fr/instruments.html"}) {
        const QString path = help + QLatin1Char('/') + QLatin1String(page);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    form->HelpFolder = help;
    const struct {
        int context;
        int language;
        const char* page;
    } cases[] = {
        {5, 1, "pt-BR/contents.html"},      {5, 2, "en/contents.html"},      {-1, 2, "en/contents.html"},
        {680, 2, "pt-BR/instruments.html"}, {680, 4, "fr/instruments.html"}, {1150, 3, "pt-BR/dynamic-ip.html"},
        {1150, 4, "pt-BR/dynamic-ip.html"}, {5, 0, "pt-BR/contents.html"},   {5, 5, "pt-BR/contents.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form->HelpPage(c.context, c.language), help + QLatin1Char('/') + QLatin1String(c.page))
                << c.context << " " << c.language;
    // Not even a Portuguese page: the language's page, which the box names.
    form->HelpFolder = dir.Path() + QStringLiteral("/none");
    EXPECT_EQ(form->HelpPage(680, 3), dir.Path() + QStringLiteral("/none/es/instruments.html"));
}

TEST_F(MainWindowFrameTest, AMissingHelpPageOrAnAddressNothingOpensIsToldWithTheAddress)
{
    std::vector<std::string> asked;
    bool opens = false;
    form->OpenUrl = [&](const QUrl& url) {
        asked.push_back(url.toString().toStdString());
        return opens;
    };
    const QString help = HelpWithContentsOnly();
    ASSERT_FALSE(help.isEmpty());

    // No page: nothing is asked to open it.
    form->actHelpInstrSuportados->trigger();
    EXPECT_TRUE(asked.empty());
    // A page or a web address that nothing opens.
    form->actHelpContents->trigger();
    form->actHelpLinkForum->trigger();
    const std::string file = FromQString(help) + "/en/contents.html";
    EXPECT_EQ(asked, (std::vector<std::string> {QUrl::fromLocalFile(ToQString(file)).toString().toStdString(),
                                                form->Text("HOME_PAGE_FORUM")}));
    ASSERT_EQ(script.Boxes.size(), 3u);
    const std::string texts[] = {
        "File '" + FromQString(help) + "/en/instruments.html' not found.",
        "Unable to open the address '" + file +
            "'. Check that a web browser is installed.\n\nThe program 'xdg-open' could not be started.",
        "Unable to open the address '" + form->Text("HOME_PAGE_FORUM") +
            "'. Check that a web browser is installed.\n\nThe program 'xdg-open' could not be started.",
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(script.Boxes[i].Type, mtError);
        EXPECT_EQ(script.Boxes[i].Title, Caption());
        EXPECT_EQ(script.Boxes[i].Text, texts[i]);
    }

    // What opens says nothing.
    opens = true;
    form->actHelpContents->trigger();
    form->actHelpLinkQuorvel->trigger();
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(script.Boxes.size(), 3u);
}

TEST_F(MainWindowFrameTest, TheDesktopsOpenerGetsTheLinkWithTheOpenFileLimitTheViewerStartedWith)
{
    test::TempDir programs;
    const test::ProbeProgram opener(programs.Path(), QStringLiteral("xdg-open"));
    const test::FirstOnPath path(programs.Path());
    const test::RaisedDescriptorLimit limit;
    ASSERT_TRUE(limit.Ready());
    // As the program's start-up has it.
    const TDesktopOpening opening;

    form->actHelpLinkForum->trigger();
    const QStringList seen = opener.Seen();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], limit.Starting());
    EXPECT_EQ(seen[2].toStdString(), form->Text("HOME_PAGE_FORUM"));
}

// An opener that is there but cannot start: the help, the web links and
// what the plug-ins open through QDesktopServices (routed as start-up
// routes it) are each told in a box naming the address and the opener.
TEST_F(MainWindowFrameTest, AnOpenerThatCannotStartIsToldWithTheAddressAndItsName)
{
    test::TempDir programs;
    QFile opener(programs.Path() + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\n");
    opener.close();
    ASSERT_TRUE(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const test::FirstOnPath path(programs.Path(), true);
    const QString help = HelpWithContentsOnly();
    ASSERT_FALSE(help.isEmpty());
    const TDesktopOpening opening(&TForm1::TellAddressNotOpened);

    form->actHelpContents->trigger();
    form->actHelpLinkForum->trigger();
    const QUrl gateway(QStringLiteral("https://gateway.example/relatorio"));
    EXPECT_TRUE(QDesktopServices::openUrl(gateway));
    const std::string told = "'. Check that a web browser is installed.\n\nThe program 'xdg-open' could not be started.";
    const std::string texts[] = {
        "Unable to open the address '" + FromQString(help) + "/en/contents.html" + told,
        "Unable to open the address '" + form->Text("HOME_PAGE_FORUM") + told,
        "Unable to open the address '" + FromQString(gateway.toString()) + told,
    };
    ASSERT_EQ(script.Boxes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(script.Boxes[i].Type, mtError);
        EXPECT_EQ(script.Boxes[i].Title, Caption());
        EXPECT_EQ(script.Boxes[i].Text, texts[i]);
    }
}

TEST_F(MainWindowFrameTest, TheFileDialogsFolderIsKeptAfterALaterCancel)
{
    const std::string path = MakeDataFile("pasta.vwr", 5005);
    form->show();
    ChooseFile(QString::fromStdString(path));
    form->actFileOpen->trigger();
    ASSERT_NE(ManipulaDadosDB, nullptr);
    ChooseFile({});
    form->actFileOpen->trigger();
    ASSERT_TRUE(form->close());
    EXPECT_EQ(dmGlobal->CfgStorage->ReadString("NAVIGATE_FOLDER", ""),
              FromQString(dir.Path()));

    // The next window's dialogs start there.
    FreeForm();
    MakeForm();
    form->show();
    std::string shownIn;
    OnNextModal([&](QWidget* dialog) {
        shownIn = FromQString(qobject_cast<QFileDialog*>(dialog)->directory().absolutePath());
        qobject_cast<QFileDialog*>(dialog)->reject();
    });
    form->actFileOpen->trigger();
    EXPECT_EQ(shownIn, FromQString(dir.Path()));
}

// A bigger window gives its new room to the pages: the tree and the alarm
// panel keep their sizes (the designed ones, then the ones the data file
// holds), and the alarm list's message column takes what the others leave.
TEST_F(MainWindowFrameTest, TheSidePanelsKeepTheirSizesAsTheWindowGrows)
{
    form->show();
    form->showNormal();
    const auto resizeTo = [this](int width, int height) {
        form->resize(width, height);
        EXPECT_TRUE(test::WaitUntil([&] { return form->size() == QSize(width, height); }));
        QCoreApplication::processEvents();
    };
    TqvSkinListView* list = form->lvwAlarmes;
    const auto fillsTheList = [list] {
        int others = 0;
        for (int column = 0; column < list->ColumnCount(); ++column)
            if (column != 3)
                others += list->columnWidth(column);
        return list->columnWidth(3) == list->viewport()->width() - others;
    };
    resizeTo(900, 600);
    // The date columns are as wide as a date and time needs in the list's
    // font, never under the designed 122.
    const int dates[] = {list->columnWidth(4), list->columnWidth(5)};
    EXPECT_GE(dates[0], 122);
    EXPECT_GE(dates[1], 122);
    resizeTo(1600, 1000);
    EXPECT_EQ(form->panelTreeView->width(), 190);
    EXPECT_EQ(form->panelAlarmes->height(), 125);
    EXPECT_GT(list->columnWidth(3), 600);
    EXPECT_TRUE(fillsTheList());
    const int widths[] = {26, 90, 120, -1, dates[0], dates[1]};
    for (int column = 0; column < 6; ++column) {
        if (widths[column] > 0) {
            EXPECT_EQ(list->columnWidth(column), widths[column]) << column;
        }
    }

    // The layout a data file holds, through growing and shrinking.
    const std::string path = MakeDataFile("layout.vwr", 5005);
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        ASSERT_TRUE(data.Open(path)) << data.GetLastError();
        TConfiguracao config(&data);
        ASSERT_TRUE(config.Load());
        config.WriteInteger("main", "panelTreeView.Width", 240);
        config.WriteInteger("main", "panelAlarmes.Height", 160);
    }
    resizeTo(900, 600);
    ASSERT_TRUE(form->OpenDataFile(path));
    resizeTo(1600, 1000);
    EXPECT_EQ(form->panelTreeView->width(), 240);
    EXPECT_EQ(form->panelAlarmes->height(), 160);
    EXPECT_TRUE(fillsTheList());
    resizeTo(1200, 800);
    EXPECT_EQ(form->panelTreeView->width(), 240);
    EXPECT_EQ(form->panelAlarmes->height(), 160);
    EXPECT_TRUE(fillsTheList());
}

// A page as wide as its column of panels or wider shows the column centred;
// a narrower one (the window at 800x600) starts the column at the page's
// left edge and scrolls it sideways, so that every name and lamp of an
// instrument can be brought into view.
TEST_F(MainWindowFrameTest, APageNarrowerThanItsPanelsStartsAtItsLeftEdgeAndScrollsSideways)
{
    WriteScenario(test::kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario)});
    form->show();
    form->showNormal();
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("estreita.vwr", sim.Port())));
    TServidorLocal* server = FirstServer();
    form->ConnectServer(server);
    ASSERT_TRUE(test::WaitUntil([&] { return server->Panel && !server->Panel->isHidden(); }));
    const TqvPanelDisplay* frozen = server->Instruments.Get(0)->FindDisplay<TqvPanelDisplay>(0);
    ASSERT_NE(frozen, nullptr);
    // The right edge of the instrument's rightmost control (its last lamp).
    const auto contentRight = [frozen] {
        int right = 0;
        for (QObject* object : frozen->children())
            if (auto* control = qobject_cast<QWidget*>(object); control && !control->isHidden())
                right = std::max(right, control->geometry().right());
        return right;
    };
    ASSERT_GT(contentRight(), 600);

    QWidget* page = form->tsGeral;
    TScrollBox* box = form->ScrollBox;
    QScrollBar* across = box->horizontalScrollBar();
    const auto inPage = [page](const QWidget* widget, int x) { return widget->mapTo(page, QPoint(x, 0)).x(); };
    for (const int width : {1600, 800, 1200, 800}) {
        form->resize(width, 600);
        ASSERT_TRUE(test::WaitUntil([&] { return form->width() == width; })) << width;
        QCoreApplication::processEvents();
        const int panelWidth = 720;
        if (page->width() >= panelWidth) {
            EXPECT_EQ(form->PanelScroll->geometry(),
                      QRect((page->width() - panelWidth) / 2, 0, panelWidth, page->height()))
                << width;
            EXPECT_EQ(across->maximum(), 0) << width;
            continue;
        }
        // Box and scroll bars inside the page, the column from its left edge.
        EXPECT_EQ(form->PanelScroll->x(), 0) << width;
        EXPECT_LE(inPage(box, box->width()), page->width()) << width;
        across->setValue(0);
        EXPECT_GE(inPage(frozen, 0), 0) << width;
        EXPECT_GE(inPage(frozen, 0), inPage(box->viewport(), 0)) << width;
        // Scrolled to the end, the last lamp is within the view.
        ASSERT_GT(across->maximum(), 0) << width;
        across->setValue(across->maximum());
        EXPECT_LE(inPage(frozen, contentRight()), inPage(box->viewport(), box->viewport()->width() - 1)) << width;
        EXPECT_EQ(inPage(box->Content(), box->Content()->width()),
                  inPage(box->viewport(), box->viewport()->width()))
            << width;
    }
}

// A window left maximised opens maximised, and un-maximised it takes the
// size and place it had before it was maximised.
TEST_F(MainWindowFrameTest, AMaximisedWindowComesBackToItsNormalPlacement)
{
    TqvRegistryStorage* registry = dmGlobal->CfgStorage.get();
    registry->WriteBoolean("Maximized", true);
    registry->WriteInteger("Left", 40);
    registry->WriteInteger("Top", 30);
    registry->WriteInteger("Width", 700);
    registry->WriteInteger("Height", 500);
    form->show();
    EXPECT_TRUE(form->isMaximized());
    form->showNormal();
    EXPECT_TRUE(test::WaitUntil([&] { return form->geometry() == QRect(40, 30, 700, 500); }))
        << form->geometry().x() << "," << form->geometry().y() << " " << form->width() << "x" << form->height();

    // Closed maximised again, it keeps that placement for the next time.
    form->showMaximized();
    ASSERT_TRUE(test::WaitUntil([&] { return form->isMaximized(); }));
    ASSERT_TRUE(form->close());
    EXPECT_TRUE(registry->ReadBoolean("Maximized", false));
    EXPECT_EQ(registry->ReadInteger("Left", 0), 40);
    EXPECT_EQ(registry->ReadInteger("Top", 0), 30);
    EXPECT_EQ(registry->ReadInteger("Width", 0), 700);
    EXPECT_EQ(registry->ReadInteger("Height", 0), 500);
}

// The tool bar shows its three buttons and nothing blank, with no file, with
// a file open and after it is closed, each time the tool bar is laid out anew.
TEST_F(MainWindowFrameTest, TheToolBarShowsNoBlankButtonWhateverTheFileDoes)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const auto shownButtons = [this](const char* when) {
        // A layout as a resize or a changed action brings it.
        form->ToolBar1->resize(form->ToolBar1->width() + 1, form->ToolBar1->height());
        QCoreApplication::processEvents();
        std::vector<std::string> names;
        for (QToolButton* button : form->ToolBar1->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (!button->isVisible())
                continue;
            names.push_back(FromQString(button->objectName()));
            EXPECT_NE(button->defaultAction(), nullptr) << when << ": " << names.back();
        }
        return names;
    };
    const std::vector<std::string> three = {"btnConnectAll", "btnAddServidor", "btnDropServidor"};
    EXPECT_EQ(shownButtons("no file"), three);
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("toolbar.vwr", 5005)));
    EXPECT_EQ(shownButtons("file open"), three);
    form->actFileClose->trigger();
    EXPECT_EQ(shownButtons("file closed"), three);
    EXPECT_FALSE(form->ToolButton1->isVisible());
    EXPECT_FALSE(form->ToolButton2->isVisible());
}

} // namespace

