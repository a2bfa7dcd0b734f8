// The help's table of the server tree's menus against the menus the real
// main window pops up, in each of the four languages: for every kind of line
// (a group, a local server and its instrument, a GPRS module and its
// instrument, the latter also with the communication monitor open) the
// commands the page names are exactly the commands that menu shows.
#include "comm/LinkTimings.h"
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/UConfiguracao.h"
#include "tests/comm/MonitorSim.h"
#include "tests/ui/GprsWindowsSupport.h"
#include "ui/DadosConfigViewer.h"
#include "ui/InterfaceUsuario.h"
#include "ui/TelaMonitor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using gprs::GprsSim;
using test::WaitUntil;

// By the program's language number (1 to 4).
const char* const kLanguageByNumber[] = {"", "pt-BR", "en", "es", "fr"};

using Commands = std::set<std::string>;

// A caption as the user reads it: without its accelerator marks.
std::string Readable(QString caption)
{
    caption.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    return caption.simplified().toStdString();
}

// The commands each row of the page's menu table names (its bold texts), by
// the row's id.
std::map<std::string, Commands> MenuTable(const char* language)
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/help/") + QLatin1String(language) +
               QStringLiteral("/contents.html"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QString page = QString::fromUtf8(file.readAll());
    const QRegularExpression row(QStringLiteral("<tr id=\"(menu-[a-z-]+)\">(.*?)</tr>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
    std::map<std::string, Commands> table;
    for (const QRegularExpressionMatch& r : row.globalMatch(page)) {
        Commands& commands = table[r.captured(1).toStdString()];
        for (const QRegularExpressionMatch& b : bold.globalMatch(r.captured(2))) {
            QString text = b.captured(1);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            commands.insert(text.simplified().toStdString());
        }
    }
    return table;
}

class HelpTreeMenusTest : public gprsui::GprsWindowsTest {
protected:
    void SetUp() override
    {
        GprsWindowsTest::SetUp();
        m_timings = LinkTimings();
        LinkTimings().LoginPause = std::chrono::milliseconds(0);
        // The window frees the data file it finds open: not the fixture's.
        ManipulaDadosDB = nullptr;
    }
    void TearDown() override
    {
        FreeWindow();
        sim.reset();
        LinkTimings() = m_timings;
        GprsWindowsTest::TearDown();
    }
    // The main window as the program makes it in that language, showing the
    // fixture's data file.
    void MakeWindow(int language)
    {
        module->CurrentLanguage = language;
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        // The test plug-in wakes the module without sending anything.
        form->Preferences->PluginSMS->PluginPadrao = "sms.fake_to_test";
        form->show();
        ASSERT_TRUE(form->OpenDataFile(path));
    }
    void FreeWindow()
    {
        frmTelaMonitor = nullptr;
        if (!form)
            return;
        form->CloseDataFile();
        form.reset();
        Form1 = nullptr;
    }
    // Right-clicks the node as the user does and reads the commands of the
    // menu that pops up.
    Commands MenuOf(QTreeWidgetItem* node)
    {
        QTreeWidget* tree = form->tvwServidores;
        tree->scrollToItem(node);
        const QPoint at = tree->visualItemRect(node).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &click);
        EXPECT_EQ(tree->currentItem(), node);
        EXPECT_TRUE(form->ppmServidor->isVisible());
        Commands shown;
        for (QAction* action : form->ppmServidor->actions())
            if (!action->isSeparator() && action->isVisible())
                shown.insert(Readable(action->text()));
        form->ppmServidor->hide();
        return shown;
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<GprsSim> sim;

private:
    TLinkTimings m_timings;
};

} // namespace

TEST_F(HelpTreeMenusTest, TheContentsPageNamesWhatEachLinesMenuOffersInEveryLanguage)
{
    // A group holding a local server, and a GPRS module with one instrument.
    test::MonitorSim monitor({QStringLiteral("--generate"), QStringLiteral("1:1")});
    TGrupoServidor group;
    group.Name = "Filiais";
    ASSERT_TRUE(db->AddGroup(group)) << db->GetLastError();
    TServidorLocal stored;
    stored.Name = "Loja";
    stored.SetHost("127.0.0.1");
    stored.SetPort(monitor.Port());
    stored.SetUser("operador");
    stored.SetPassword("segredo");
    stored.SetGroup(group.Id);
    ASSERT_TRUE(db->AddServer(stored)) << db->GetLastError();
    AddInstrument(AddServer("Modulo", "356000000000009", "5599"), 5, 12, "Camara");
    TConfiguracao config(db.get());
    ASSERT_TRUE(config.Load());
    config.WaitGprs = true;
    config.GprsPort = test::FreePort();
    ASSERT_TRUE(config.Save());

    for (int number = 1; number <= 4; ++number) {
        const char* const language = kLanguageByNumber[number];
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(MakeWindow(number));
        TServidor* local = nullptr;
        TServidorGprs* gprs = nullptr;
        for (std::int32_t i = 0; i < form->Servers->Count(); ++i) {
            TServidor* server = form->Servers->Get(i);
            if (auto* found = dynamic_cast<TServidorGprs*>(server))
                gprs = found;
            else
                local = server;
        }
        ASSERT_TRUE(local && gprs);
        QTreeWidgetItem* groupNode = form->Groups->Get(0)->GetTreeNode();
        ASSERT_EQ(local->TreeNode->parent(), groupNode);

        // Both connected, their instruments in the tree; the module calls in
        // again for each window.
        form->tvwServidores->setCurrentItem(local->TreeNode);
        form->actServerConnect->trigger();
        form->tvwServidores->setCurrentItem(gprs->TreeNode);
        form->actServerConnect->trigger();
        if (!sim) {
            sim = std::make_unique<GprsSim>(
                GprsServer->BoundPort(),
                QStringList {QStringLiteral("--imei"), QString::fromStdString(gprs->Imei), QStringLiteral("--conex"),
                             QStringLiteral("1"), QStringLiteral("--scenario-json"),
                             QStringLiteral("{\"instruments\": [[5,12]], \"frame_length\": 120, \"alarm_records\": "
                                            "[\"ff%1\"]}")
                                 .arg(QString(88, QLatin1Char('0')))});
        } else {
            sim->Command("close");
            sim->Command("connect");
        }
        ASSERT_TRUE(WaitUntil([&] {
            return local->Instruments.Count() > 0 && gprs->IsConnected() && gprs->CurrentOperation() == 0 &&
                   gprs->Instruments.Count() > 0;
        }));
        QTreeWidgetItem* localInstrument = local->Instruments.Get(0)->TreeNode;
        QTreeWidgetItem* gprsInstrument = gprs->Instruments.Get(0)->TreeNode;
        ASSERT_TRUE(localInstrument && gprsInstrument);

        const std::map<std::string, Commands> table = MenuTable(language);
        const auto named = [&](std::initializer_list<const char*> rows) {
            Commands commands;
            for (const char* row : rows) {
                const auto found = table.find(row);
                if (found == table.end())
                    ADD_FAILURE() << "the page has no row " << row;
                else
                    commands.insert(found->second.begin(), found->second.end());
            }
            return commands;
        };
        const struct {
            const char* row;
            QTreeWidgetItem* node;
        } lines[] = {
            {"menu-group", groupNode},
            {"menu-local-server", local->TreeNode},
            {"menu-local-instrument", localInstrument},
            {"menu-module", gprs->TreeNode},
            {"menu-module-instrument", gprsInstrument},
        };
        for (const auto& line : lines)
            EXPECT_EQ(named({"menu-every", line.row}), MenuOf(line.node)) << line.row;

        // Support's communication monitor adds the send-function command.
        TfrmTelaMonitor communicationMonitor;
        frmTelaMonitor = &communicationMonitor;
        EXPECT_EQ(named({"menu-every", "menu-module-instrument", "menu-module-instrument-monitor"}),
                  MenuOf(gprsInstrument));
        FreeWindow();
    }
}
