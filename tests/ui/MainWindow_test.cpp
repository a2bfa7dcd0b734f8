// The real main window in the test process, on data files made by the
// data-file code, against tools/monitor-sim through real sockets.
#include "comm/LinkTimings.h"
#include "components/SoundOutput.h"
#include "components/qvPanelDisplay.h"
#include "components/qvSkinListView.h"
#include "components/qvWavePlayer.h"
#include "core/AlarmeListEx.h"
#include "core/AlarmeListVwr.h"
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "core/ViewRoles.h"
#include "core/qvSqliteStorage.h"
#include "platform/DateTime.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/ScrollBox.h"
#include "platform/bsSkinExPanel.h"
#include "tests/comm/MonitorSim.h"
#include "tests/support/ProbeProgram.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/TextFit.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AlarmesVirtuais.h"
#include "ui/DadosConfigViewer.h"
#include "ui/InterfaceUsuario.h"
#include "ui/Languages_form1.h"
#include "ui/TelaMonitor.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VirtualAlarmDialog.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QMenu>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTabWidget>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using test::DisplayText;
using test::Wave;
using test::kScenario;
using test::MainWindowTest;

const char* const kScenarioWithoutAlarm = R"({"profile": 2, "instruments": [
  {"endereco": 1, "id": 11, "status": 0, "descricao": "Congelados", "modelo": 16, "tipo": 0, "Temperatura": -201},
  {"endereco": 2, "id": 12, "status": 3, "descricao": "Resfriados", "modelo": 16, "tipo": 0, "Temperatura": 40},
  {"endereco": 3, "id": 13, "status": 1, "descricao": "Antecamara", "modelo": 16, "tipo": 0, "Temperatura": 0},
  {"endereco": 4, "id": 14, "status": 0, "descricao": "Sem painel", "modelo": 99},
  {"endereco": 5, "id": 15, "status": 0, "descricao": "Defeituoso", "modelo": 16, "tipo": 0, "Temperatura": "x7"}],
 "alarms": []})";

TEST_F(MainWindowTest, ReadingsReachThePanelsAndAlarmsComeRefreshEndAndClearWithTheirSound)
{
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--watch")});
    const std::string path = MakeDataFile("loja.vwr", sim.Port());
    form->Preferences->Sonoro->EmitirSom = true;
    TMemoryStream wave;
    wave.WriteText(Wave());
    form->WavePlayer->LoadFromStream(&wave);

    ASSERT_TRUE(form->OpenDataFile(path));
    TServidorLocal* server = FirstServer();
    ASSERT_NE(server, nullptr);
    form->tvwServidores->setCurrentItem(server->TreeNode);
    ASSERT_TRUE(form->actServerConnect->isEnabled());
    form->actServerConnect->trigger();
    EXPECT_EQ(form->NodeImage(server->TreeNode), 2);
    ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->Count() == 1; }));

    // Rows of address 248, status 5 and the alarm of no instrument are dropped.
    ASSERT_EQ(server->Instruments.Count(), 5);
    TInstrumento* frozen = server->Instruments.Get(0);
    TInstrumento* cooled = server->Instruments.Get(1);
    TInstrumento* lobby = server->Instruments.Get(2);
    TInstrumento* bare = server->Instruments.Get(3);
    TInstrumento* broken = server->Instruments.Get(4);
    for (int panel : {0, 1}) {
        EXPECT_EQ(DisplayText(frozen, panel), "-18.5");
        EXPECT_EQ(DisplayText(cooled, panel), "N/R");
        EXPECT_EQ(DisplayText(lobby, panel), "---");
    }
    // A field that is not a number ends that instrument's update only.
    EXPECT_EQ(broken->DisplayCount(), 2);
    EXPECT_EQ(bare->DisplayCount(), 0);
    EXPECT_EQ(server->TreeNode->childCount(), 5);
    EXPECT_EQ(form->NodeImage(frozen->TreeNode), 7);
    EXPECT_EQ(form->NodeImage(cooled->TreeNode), 7);
    EXPECT_EQ(form->NodeImage(lobby->TreeNode), 6);
    EXPECT_EQ(form->NodeImage(bare->TreeNode), 5);
    EXPECT_EQ(form->NodeImage(server->TreeNode), 1);
    EXPECT_FALSE(server->Panel->isHidden());
    EXPECT_EQ(form->tvwServidores->currentItem(), frozen->TreeNode);

    // The alarm: a red row at the top, the mark, the page of alarmed
    // instruments, the count and the sound.
    ASSERT_EQ(form->lvwAlarmes->ItemCount(), 1);
    TListItem* row = form->lvwAlarmes->Item(0);
    TAlarmeItemVwr* alarm = form->Alarms->Get(0);
    EXPECT_EQ(row->SubItems().at(2), "Temperatura alta - -14.5");
    EXPECT_EQ(frozen->FindDisplay<TqvPanelDisplay>(0)->CaptionImageIndex(), 0);
    EXPECT_EQ(frozen->FindDisplay<TqvPanelDisplay>(1)->parentWidget(), form->ScrollBoxAlarm->Content());
    EXPECT_EQ(cooled->FindDisplay<TqvPanelDisplay>(1)->parentWidget(), nullptr);
    EXPECT_EQ(form->panelAlarmes->Caption(), "Alarms (1)");
    EXPECT_TRUE(form->WavePlayer->Active());
    EXPECT_GE(sound.plays, 1);

    // Acknowledged by its check box; refreshed by the next poll.
    row->SetChecked(true);
    form->lvwAlarmesClick();
    EXPECT_TRUE(alarm->Acknowledged());
    const TDateTime first = alarm->FirstTime;
    const TDateTime last = alarm->LastTime;
    ASSERT_TRUE(test::WaitUntil([&] { return alarm->LastTime > last; }));
    EXPECT_EQ(alarm->FirstTime, first);
    EXPECT_EQ(form->lvwAlarmes->ItemCount(), 1);
    EXPECT_TRUE(alarm->Acknowledged());
    // A check box changed without a click (the space bar) counts as well.
    row->SetChecked(false);
    EXPECT_TRUE(test::WaitUntil([&] { return !alarm->Acknowledged(); }));
    row->SetChecked(true);
    EXPECT_TRUE(test::WaitUntil([&] { return alarm->Acknowledged(); }));

    // Copied as text: the header line, then the row with its mark.
    row->setSelected(true);
    const QString copied = form->SelectedAlarmsText();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Checked\tServer\tInstrument\tAlarm\t"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("\r\nY\tLoja loja.vwr\tCongelados\t"))) << copied.toStdString();

    // Mute silences, unmute plays again.
    form->btnMute->click();
    EXPECT_FALSE(form->WavePlayer->Active());
    form->btnMute->click();
    EXPECT_TRUE(form->WavePlayer->Active());

    // The alarm ends: black row, no mark, off the alarm page, silent.
    WriteScenario(kScenarioWithoutAlarm);
    ASSERT_TRUE(test::WaitUntil([&] { return !alarm->IsActive; }));
    EXPECT_TRUE(test::WaitUntil([&] { return DisplayText(frozen, 0) == "-20.1"; }));
    EXPECT_EQ(frozen->FindDisplay<TqvPanelDisplay>(0)->CaptionImageIndex(), -1);
    EXPECT_EQ(frozen->FindDisplay<TqvPanelDisplay>(1)->parentWidget(), nullptr);
    EXPECT_EQ(form->panelAlarmes->Caption(), "Alarms (0)");
    EXPECT_FALSE(form->WavePlayer->Active());
    EXPECT_EQ(form->NodeImage(server->TreeNode), 0);
    EXPECT_EQ(form->lvwAlarmes->ItemCount(), 1);
    form->actListaAlarmesClearInactive->trigger();
    EXPECT_EQ(form->lvwAlarmes->ItemCount(), 0);
    EXPECT_EQ(form->Alarms->Count(), 0);

    // Disconnected: instruments, nodes and the panel go.
    form->actServerDisconnect->trigger();
    EXPECT_EQ(server->TreeNode->childCount(), 0);
    EXPECT_EQ(form->NodeImage(server->TreeNode), 4);
    EXPECT_EQ(server->Panel, nullptr);
}

// The alarm list reads by server, descending, until the user clicks a
// header: the first click on the server column turns it ascending, and the
// polls that follow keep the order the list has.
TEST_F(MainWindowTest, TheAlarmListReadsDescendingByServerUntilAHeaderIsClicked)
{
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--ports"), QStringLiteral("2"), QStringLiteral("--scenario"),
                          QString::fromStdString(scenario)});
    ASSERT_EQ(sim.Ports().size(), 2u);
    const std::string path = dir.File("dois.vwr");
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        ASSERT_TRUE(data.Open(path)) << data.GetLastError();
        for (int i = 0; i < 2; ++i) {
            TServidorLocal server;
            server.Name = i == 0 ? "Alfa" : "Bravo";
            server.SetHost("127.0.0.1");
            server.SetPort(sim.Ports()[static_cast<std::size_t>(i)]);
            server.SetUser("operador");
            server.SetPassword("segredo");
            ASSERT_TRUE(data.AddServer(server)) << data.GetLastError();
        }
    }
    ASSERT_TRUE(form->OpenDataFile(path));
    ASSERT_EQ(form->Servers->Count(), 2);
    TqvSkinListView* list = form->lvwAlarmes;
    const auto rows = [list] {
        std::vector<std::string> servers;
        for (int i = 0; i < list->ItemCount(); ++i)
            servers.push_back(list->Item(i)->SubItems().at(0));
        return servers;
    };
    // Both polled again: each alarm's last occurrence moved on.
    const auto pollAgain = [this] {
        std::vector<TDateTime> last;
        for (std::int32_t i = 0; i < form->Alarms->Count(); ++i)
            last.push_back(form->Alarms->Get(i)->LastTime);
        return test::WaitUntil([&] {
            for (std::int32_t i = 0; i < form->Alarms->Count(); ++i)
                if (form->Alarms->Get(i)->LastTime <= last[static_cast<std::size_t>(i)])
                    return false;
            return true;
        });
    };
    // Bravo's alarm comes first; Alfa's, put at the top, is sorted below it.
    for (const std::int32_t index : {1, 0}) {
        TServidor* server = form->Servers->Get(index);
        form->tvwServidores->setCurrentItem(server->TreeNode);
        form->actServerConnect->trigger();
        ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->Count() == 2 - index; })) << server->Name;
    }
    EXPECT_EQ(rows(), (std::vector<std::string> {"Bravo", "Alfa"}));
    EXPECT_EQ(list->OrderSort(), sortOrder::osDecrescent);
    EXPECT_EQ(list->SortColumn(), 1);
    ASSERT_TRUE(pollAgain());
    EXPECT_EQ(rows(), (std::vector<std::string> {"Bravo", "Alfa"}));

    emit list->header()->sectionClicked(1);
    EXPECT_EQ(rows(), (std::vector<std::string> {"Alfa", "Bravo"}));
    EXPECT_EQ(list->OrderSort(), sortOrder::osCrescent);
    ASSERT_TRUE(pollAgain());
    EXPECT_EQ(rows(), (std::vector<std::string> {"Alfa", "Bravo"}));
}

// Each date column is as wide as a whole date and time needs in the list's
// font, at the widest day of each month, and never narrower than 122.
TEST_F(MainWindowTest, TheDateColumnsShowTheWholeDateAndTime)
{
    TqvSkinListView* list = form->lvwAlarmes;
    TListItem* row = list->InsertItem(0);
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    for (int month = 1; month <= 12; ++month) {
        const QString shown =
            ToQString(FormatAlarmTime(SystemAlarmDisplayFormat(), EncodeDateTime(2026, month, 28, 23, 58, 58)));
        for (const int column : {4, 5}) {
            row->setText(column, shown);
            const QModelIndex index = list->model()->index(0, column);
            const int needed = list->itemDelegateForIndex(index)->sizeHint(option, index).width();
            EXPECT_GE(list->columnWidth(column), needed) << shown.toStdString();
            EXPECT_GE(list->columnWidth(column), 122);
        }
    }
    list->DeleteItem(0);
}

// A site of the given number of instruments, of every model in turn as the
// simulator's generated sites are, named "Instrumento 1" and on.
std::string SiteOf(int count)
{
    std::string json = R"({"profile": 2, "alarms": [], "instruments": [)";
    for (int i = 1; i <= count; ++i)
        json += (i > 1 ? ", " : "") + std::string(R"({"endereco": )") + std::to_string(i) +
                R"(, "id": )" + std::to_string(1000 + i) + R"(, "status": 0, "descricao": "Instrumento )" +
                std::to_string(i) + R"(", "modelo": )" + std::to_string(1 + (i - 1) % 83) +
                R"(, "tipo": -1, "Temperatura": 25})";
    return json + "]}";
}

// The captions of the shown panels of a kind that a widget holds, from the
// top down.
template <class Panel> std::vector<std::string> CaptionsTopDown(const QObject* parent)
{
    std::vector<const Panel*> panels;
    for (QObject* object : parent->children())
        if (auto* panel = qobject_cast<const Panel*>(object); panel && !panel->isHidden())
            panels.push_back(panel);
    std::stable_sort(panels.begin(), panels.end(), [](const Panel* a, const Panel* b) { return a->y() < b->y(); });
    std::vector<std::string> captions;
    for (const Panel* panel : panels)
        captions.push_back(panel->Caption());
    return captions;
}

// The captions of a server's instrument panels from the top of its panel down.
std::vector<std::string> PanelsTopDown(const QWidget* serverPanel)
{
    return CaptionsTopDown<TqvPanelDisplay>(serverPanel);
}

std::vector<std::string> InstrumentNames(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("Instrumento " + std::to_string(i));
    return names;
}

// However many panels a server's page already holds, and wherever the page
// is scrolled, a new instrument's panel goes below the ones before it: the
// page reads in the reply's order, as the tree does.
TEST_F(MainWindowTest, InstrumentPanelsReadInTheRepliesOrderAtAnyCountAndScrollPosition)
{
    WriteScenario(SiteOf(40));
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--watch")});
    form->show();
    form->showNormal();
    form->resize(1600, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("muitos.vwr", sim.Port())));
    TServidorLocal* server = FirstServer();
    form->ConnectServer(server);
    ASSERT_TRUE(test::WaitUntil([&] { return server->Instruments.Count() == 40; }));
    ASSERT_NE(server->Panel, nullptr);
    EXPECT_EQ(PanelsTopDown(server->Panel), InstrumentNames(40));
    // The page is wider than its panel: the column fits beside the vertical
    // scroll bar, with nothing to scroll sideways.
    ASSERT_GE(form->tsGeral->width(), 720);
    ASSERT_TRUE(test::WaitUntil([&] { return form->ScrollBox->verticalScrollBar()->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ScrollBox->horizontalScrollBar()->maximum(), 0);
    std::vector<std::string> nodes;
    for (int i = 0; i < server->TreeNode->childCount(); ++i)
        nodes.push_back(FromQString(server->TreeNode->child(i)->text(0)));
    EXPECT_EQ(nodes, InstrumentNames(40));

    // More instruments arrive while the page is scrolled, to its end and then
    // to its middle.
    QScrollBar* bar = form->ScrollBox->verticalScrollBar();
    ASSERT_TRUE(test::WaitUntil([&] { return bar->maximum() > 0; }));
    for (const auto& [count, position] : {std::pair {60, 1.0}, std::pair {83, 0.5}}) {
        bar->setValue(static_cast<int>(bar->maximum() * position));
        WriteScenario(SiteOf(count));
        ASSERT_TRUE(test::WaitUntil([&] { return server->Instruments.Count() == count; })) << count;
        EXPECT_EQ(PanelsTopDown(server->Panel), InstrumentNames(count)) << count;
    }
}

// Server panels likewise: each server's panel goes below those of the
// servers that answered before it, however tall they are.
TEST_F(MainWindowTest, ServerPanelsReadInTheOrderTheirServersFirstAnswered)
{
    WriteScenario(SiteOf(60));
    test::MonitorSim sim({QStringLiteral("--ports"), QStringLiteral("3"), QStringLiteral("--scenario"),
                          QString::fromStdString(scenario)});
    ASSERT_EQ(sim.Ports().size(), 3u);
    const std::vector<std::string> names {"Alfa", "Bravo", "Charlie"};
    const std::string path = dir.File("tres.vwr");
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        ASSERT_TRUE(data.Open(path)) << data.GetLastError();
        for (std::size_t i = 0; i < names.size(); ++i) {
            TServidorLocal server;
            server.Name = names[i];
            server.SetHost("127.0.0.1");
            server.SetPort(sim.Ports()[i]);
            server.SetUser("operador");
            server.SetPassword("segredo");
            ASSERT_TRUE(data.AddServer(server)) << data.GetLastError();
        }
    }
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->OpenDataFile(path));
    ASSERT_EQ(form->Servers->Count(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        TServidor* server = form->Servers->Get(i);
        form->ConnectServer(server);
        ASSERT_TRUE(test::WaitUntil([&] { return server->Panel && !server->Panel->isHidden(); })) << server->Name;
    }
    ASSERT_GT(form->Servers->Get(0)->Panel->height(), 2000);
    EXPECT_EQ(CaptionsTopDown<TbsSkinExPanel>(form->ScrollBox->Content()), names);
}

TEST_F(MainWindowTest, AnAlarmOfADisconnectedServerEndsAndItsItemOutlivesTheServer)
{
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario)});
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("loja.vwr", sim.Port())));
    form->ConnectServer(FirstServer());
    ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->CountActive() == 1; }));
    FirstServer()->Disconnect();
    EXPECT_EQ(form->Alarms->CountActive(), 0);
    // Closing the file frees the server; the inactive row keeps its texts.
    ASSERT_TRUE(form->CloseDataFile());
    ASSERT_EQ(form->Alarms->Count(), 1);
    EXPECT_EQ(form->Alarms->Get(0)->Server, nullptr);
    EXPECT_EQ(form->lvwAlarmes->Item(0)->SubItems().at(0), "Loja loja.vwr");
}

TEST_F(MainWindowTest, ASiteThatAnswersThreePollsLateKeepsItsLinkAndItsPanelsComeBack)
{
    // Polls 3, 4 and 5 are answered 1.5 s late, after their 600 ms wait and
    // the retry's poll period of 100 ms; every later one at once. No reply
    // for 2.88 s would lose the link: the reply and lost-link waits are the
    // real ones divided by 41.7, the poll period is four times as long as that.
    LinkTimings().ReplyTimeout = std::chrono::milliseconds(600);
    LinkTimings().ShortestPollWait = std::chrono::milliseconds(100);
    LinkTimings().ReplayPause = std::chrono::milliseconds(2);
    LinkTimings().LinkLostAfter = std::chrono::milliseconds(2880);
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--watch"),
                          QStringLiteral("--fault"), QStringLiteral("slow:1500"), QStringLiteral("--fault-from"),
                          QStringLiteral("3"), QStringLiteral("--fault-count"), QStringLiteral("3")});
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("loja.vwr", sim.Port())));
    TServidorLocal* server = FirstServer();
    form->ConnectServer(server);
    ASSERT_TRUE(test::WaitUntil([&] { return server->Instruments.Count() == 5; }));
    TInstrumento* frozen = server->Instruments.Get(0);
    // The readings as the panels show them, once the server has answered
    // with them; stops at a box or a lost link (which frees the instruments).
    const auto shows = [&](const char* reading) {
        return test::WaitUntil([&] {
            return !script.Boxes.empty() || server->Status() != 1 || DisplayText(frozen, 0) == reading;
        });
    };
    ASSERT_TRUE(shows("-18.5"));
    // The site changes while its server is slow, and again once it answers.
    ASSERT_TRUE(sim.WaitFor("FAULT slow poll 3"));
    for (const char* reading : {"-20.1", "-18.5"}) {
        SCOPED_TRACE(reading);
        WriteScenario(std::string(reading) == "-20.1" ? kScenarioWithoutAlarm : kScenario);
        ASSERT_TRUE(shows(reading));
        ASSERT_TRUE(script.Boxes.empty()) << script.Boxes[0].Text;
        ASSERT_EQ(server->Status(), 1);
        for (int panel : {0, 1})
            EXPECT_EQ(DisplayText(frozen, panel), reading);
    }
    EXPECT_NE(server->Panel, nullptr);
    EXPECT_EQ(form->NodeImage(server->TreeNode), 1);
    EXPECT_EQ(sim.Count("FAULT slow"), 3);
    EXPECT_EQ(sim.Count("LOGIN accepted"), 4); // each late poll's retry on a new connection
}

TEST_F(MainWindowTest, NoServerLinkTellsAnythingOnceTheFileOrTheProgramIsClosed)
{
    // From the second poll on the server answers 5 s late: each poll times
    // out after 1 s, and 1.5 s without a reply loses the link.
    LinkTimings().ReplyTimeout = std::chrono::milliseconds(1000);
    LinkTimings().ShortestPollWait = std::chrono::milliseconds(100);
    LinkTimings().LinkLostAfter = std::chrono::milliseconds(1500);
    WriteScenario(kScenario);
    const struct {
        const char* what;
        QAction* TForm1::*action;
        int closeAfterMs; // after the late poll went out
    } cases[] = {
        {"Sair while a reply is late", &TForm1::actFileExit, 400},
        {"Sair once the lost-link wait has passed", &TForm1::actFileExit, 1700},
        {"Fechar arquivo while a reply is late", &TForm1::actFileClose, 400},
        {"Fechar arquivo once the lost-link wait has passed", &TForm1::actFileClose, 1700},
    };
    int files = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--fault"),
                              QStringLiteral("slow:5000"), QStringLiteral("--fault-from"), QStringLiteral("2")});
        ASSERT_TRUE(form->OpenDataFile(MakeDataFile("loja" + std::to_string(++files) + ".vwr", sim.Port())));
        form->ConnectServer(FirstServer());
        QPointer<QObject> thread = dynamic_cast<QObject*>(FirstServer()->Thread());
        ASSERT_TRUE(sim.WaitFor("FAULT slow poll 2"));
        test::WaitUntil([] { return false; }, c.closeAfterMs);
        ASSERT_TRUE(script.Boxes.empty()) << script.Boxes[0].Text;
        (form.get()->*c.action)->trigger();
        ASSERT_TRUE(test::WaitUntil([&] { return thread.isNull(); }));
        // Past the time the loss would have been told.
        test::WaitUntil([] { return false; }, 1500);
        EXPECT_TRUE(script.Boxes.empty()) << script.Boxes[0].Text;
        FreeForm();
        MakeForm();
    }
}

TEST_F(MainWindowTest, ASaveOfLimitsWaitingWhenTheFileOrTheProgramIsClosedEndsWithoutAWord)
{
    // The server answers the save of limits 20 s late. The operator closes
    // while it waits: the save ends with the close, and nothing is told of
    // it, neither the link's box nor the editor's.
    TfrmAlarmesVirtuais::Install();
    WriteScenario(kScenario);
    const struct {
        const char* what;
        QAction* TForm1::*action;
    } cases[] = {
        {"Sair", &TForm1::actFileExit},
        {"Fechar arquivo", &TForm1::actFileClose},
    };
    int files = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--slow-save"),
                              QStringLiteral("20000")});
        ASSERT_TRUE(form->OpenDataFile(MakeDataFile("loja" + std::to_string(++files) + ".vwr", sim.Port())));
        TServidorLocal* server = FirstServer();
        form->ConnectServer(server);
        ASSERT_TRUE(test::WaitUntil([&] { return server->Instruments.Count() == 5; }));
        QPointer<QObject> thread = dynamic_cast<QObject*>(server->Thread());
        form->tvwServidores->setCurrentItem(server->FindInstrument(1)->TreeNode);
        test::OnNextModal([](QWidget* shown) { test::Click(shown, "btnOK"); });
        // Once the save has reached the server, the operator closes.
        std::chrono::steady_clock::time_point closed;
        QTimer closing;
        closing.setInterval(5);
        QObject::connect(&closing, &QTimer::timeout, &closing, [&] {
            if (sim.Count("SAVE ") == 0)
                return;
            closing.stop();
            closed = std::chrono::steady_clock::now();
            (form.get()->*c.action)->trigger();
        });
        closing.start();
        form->actDeviceVirtualAlarms->trigger();
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_NE(closed, std::chrono::steady_clock::time_point {});
        EXPECT_LT(ended - closed, std::chrono::seconds(3));
        EXPECT_TRUE(script.Boxes.empty()) << script.Boxes[0].Title << ": " << script.Boxes[0].Text;
        EXPECT_TRUE(test::WaitUntil([&] { return thread.isNull(); }));
        EXPECT_EQ(ManipulaDadosDB, nullptr);
        FreeForm();
        MakeForm();
    }
    SetVirtualAlarmDialogFactory({});
}

TEST_F(MainWindowTest, LimitsConfirmedAfterTheirServersLinkDroppedAreToldNotSavedAndNothingIsSent)
{
    // From its second poll on the server answers nothing: each poll waits
    // 500 ms, and 1.5 s without a reply loses the link while the editor of
    // an instrument is open. OK then tells that the limits were not saved.
    // A close of the data file or of the program while it is open takes the
    // instrument's window with it: OK tells nothing.
    LinkTimings().ReplyTimeout = std::chrono::milliseconds(500);
    LinkTimings().LinkLostAfter = std::chrono::milliseconds(1500);
    TfrmAlarmesVirtuais::Install();
    WriteScenario(kScenario);
    const struct {
        const char* what;
        QAction* TForm1::*close; // nullptr: the link drops
    } cases[] = {
        {"the link drops", nullptr},
        {"Fechar arquivo", &TForm1::actFileClose},
        {"Sair", &TForm1::actFileExit},
    };
    int files = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--fault"),
                              QStringLiteral("mute"), QStringLiteral("--fault-from"), QStringLiteral("2")});
        ASSERT_TRUE(form->OpenDataFile(MakeDataFile("limites" + std::to_string(++files) + ".vwr", sim.Port())));
        TServidorLocal* server = FirstServer();
        form->ConnectServer(server);
        ASSERT_TRUE(test::WaitUntil([&] { return server->Instruments.Count() == 5; }));
        form->tvwServidores->setCurrentItem(server->FindInstrument(1)->TreeNode);
        bool shown = false;
        std::vector<std::string> boxesMeanwhile;
        test::OnNextModal([&](QWidget* editor) {
            shown = true;
            test::Type(editor, "Max0", QStringLiteral("5.0"));
            if (c.close)
                (form.get()->*c.close)->trigger();
            else
                EXPECT_TRUE(test::WaitUntil([&] { return server->Status() == 2; }));
            boxesMeanwhile = test::TakeBoxes(script);
            test::Click(editor, "btnOK");
        });
        form->actDeviceVirtualAlarms->trigger();
        ASSERT_TRUE(shown);
        if (c.close) {
            EXPECT_TRUE(boxesMeanwhile.empty()) << boxesMeanwhile[0];
            EXPECT_TRUE(script.Boxes.empty()) << script.Boxes[0].Title << ": " << script.Boxes[0].Text;
        } else {
            // The lost-link box came while the editor was open, and was closed.
            EXPECT_EQ(boxesMeanwhile.size(), 1u);
            ASSERT_EQ(script.Boxes.size(), 1u);
            EXPECT_EQ(script.Boxes[0].Type, mtWarning);
            EXPECT_EQ(script.Boxes[0].Title, "Virtual Alarms");
            EXPECT_EQ(script.Boxes[0].Text, "Connection with the Tavrol was lost");
        }
        for (const std::string& line : sim.Lines())
            EXPECT_EQ(line.find("SALVA_ALARMES"), std::string::npos) << line;
        script.Boxes.clear();
        FreeForm();
        MakeForm();
    }
    SetVirtualAlarmDialogFactory({});
}

// A reply of an ended link is nobody's: one the polling thread queued just
// before the user disconnected, drained only afterwards, and one it queued
// as its link ended (after the disconnection), bring back neither the
// instruments, their nodes and panels, nor the alarm.
TEST_F(MainWindowTest, AReplyOfAnEndedLinkBringsNothingBack)
{
    WriteScenario(kScenario);
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario)});
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("loja.vwr", sim.Port())));
    TServidorLocal* server = FirstServer();
    for (const bool queuedAfter : {false, true}) {
        SCOPED_TRACE(queuedAfter ? "queued after the disconnection" : "queued before it");
        form->ConnectServer(server);
        ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->CountActive() == 1; }));
        // The next reply waits in the queue: the window runs no events meanwhile.
        server->Queue().Clear();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server->Queue().Count() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(server->Queue().Count(), 0);
        if (queuedAfter) {
            PackagePtr late = server->Queue().Pop();
            server->Disconnect();
            server->Queue().Push(std::move(late));
            form->DrainServerQueue(server);
        } else {
            server->Disconnect();
        }
        test::WaitUntil([] { return false; }, 100);
        EXPECT_EQ(server->Queue().Count(), 0);
        EXPECT_EQ(server->Status(), 2);
        EXPECT_EQ(server->Instruments.Count(), 0);
        EXPECT_EQ(server->TreeNode->childCount(), 0);
        EXPECT_EQ(server->Panel, nullptr);
        EXPECT_EQ(form->Alarms->CountActive(), 0);
    }
}

// A site of the given number of instruments, each with an alarm when asked.
std::string AlarmedSiteOf(int count, bool alarmed)
{
    std::string instruments;
    std::string alarms;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        instruments += (i > 1 ? ", " : "") + std::string(R"({"endereco": )") + n + R"(, "id": )" +
                       std::to_string(100 + i) + R"(, "status": 0, "descricao": "Camara )" + n +
                       R"(", "modelo": 16, "tipo": 0, "Temperatura": -185})";
        alarms += (i > 1 ? ", " : "") + std::string(R"({"addr": )") + n + R"(, "msg": "Temperatura alta"})";
    }
    return R"({"profile": 2, "instruments": [)" + instruments + R"(], "alarms": [)" + (alarmed ? alarms : "") +
           "]}";
}

// What the screen shows of each text cell (columns 1 to 5) of the alarm rows
// in view, one letter a cell: 'r' red ink, 'k' black ink only, '.' no ink.
std::vector<std::string> ShownAlarmCells(TForm1& form)
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QImage shown = form.screen()->grabWindow(form.winId()).toImage();
    TqvSkinListView* list = form.lvwAlarmes;
    const QPoint origin = list->viewport()->mapTo(&form, QPoint());
    std::vector<std::string> rows;
    for (int i = 0; i < list->ItemCount(); ++i) {
        if (!list->viewport()->rect().contains(list->visualItemRect(list->Item(i))))
            continue;
        std::string cells;
        for (int column = 1; column <= 5; ++column) {
            const QRect cell = list->visualRect(list->model()->index(i, column))
                                   .intersected(list->viewport()->rect())
                                   .translated(origin);
            bool red = false;
            bool black = false;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    red = red || (c.red() > 150 && c.green() < 100 && c.blue() < 100);
                    black = black || (c.red() < 100 && c.green() < 100 && c.blue() < 100);
                }
            cells += red ? 'r' : (black ? 'k' : '.');
        }
        rows.push_back(cells);
    }
    return rows;
}

// Many alarms ending in one reply: each ended row turns black whole at once
// on screen, not only in the cells whose text changed.
TEST_F(MainWindowTest, AlarmsEndingTogetherTurnTheirWholeRowsBlackOnScreen)
{
    constexpr int kCount = 20;
    WriteScenario(AlarmedSiteOf(kCount, true));
    test::MonitorSim sim({QStringLiteral("--scenario"), QString::fromStdString(scenario), QStringLiteral("--watch")});
    form->show();
    form->showNormal();
    form->resize(1600, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("alarmes.vwr", sim.Port())));
    form->ConnectServer(FirstServer());
    ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->CountActive() == kCount; }));
    const std::vector<std::string> active = ShownAlarmCells(*form);
    ASSERT_GE(active.size(), 2u);
    EXPECT_EQ(active, std::vector<std::string>(active.size(), "rrrrr"));

    WriteScenario(AlarmedSiteOf(kCount, false));
    ASSERT_TRUE(test::WaitUntil([&] { return form->Alarms->CountActive() == 0; }));
    EXPECT_EQ(form->panelAlarmes->Caption(), "Alarms (0)");
    EXPECT_EQ(ShownAlarmCells(*form), std::vector<std::string>(active.size(), "kkkkk"));
}

TEST_F(MainWindowTest, TheDataFilePasswordGuardsOpeningAndClosing)
{
    const std::string path = MakeDataFile("senha.vwr", 5005, "abc123", true);

    AnswerPassword(QStringLiteral("errada"));
    EXPECT_FALSE(form->OpenDataFile(path));
    EXPECT_EQ(ManipulaDadosDB, nullptr);
    ASSERT_FALSE(script.Boxes.empty());
    EXPECT_EQ(script.Boxes.back().Text, "Database password is invalid!");

    AnswerPassword(QStringLiteral("abc123"));
    ASSERT_TRUE(form->OpenDataFile(path));
    EXPECT_EQ(form->windowTitle().left(13), QStringLiteral("senha.vwr - T"));

    // Cancel at the close prompt: the file stays open.
    test::OnNextModal([](QWidget* prompt) { test::Child<QPushButton>(prompt, "Button2")->click(); });
    EXPECT_FALSE(form->CloseDataFile());
    EXPECT_NE(ManipulaDadosDB, nullptr);
    EXPECT_EQ(script.Boxes.back().Text, "Unable to close the file.");

    AnswerPassword(QStringLiteral("abc123"));
    EXPECT_TRUE(form->CloseDataFile());
    EXPECT_EQ(ManipulaDadosDB, nullptr);
    EXPECT_EQ(FromQString(form->windowTitle()), form->BaseCaption);
}

TEST_F(MainWindowTest, LayoutAndRecentFilesSurviveARestart)
{
    const std::string first = MakeDataFile("um - dois.vwr", 5005);
    const std::string second = MakeDataFile("tres.vwr", 5006);
    ASSERT_TRUE(form->OpenDataFile(first));
    form->actViewAlarmes->trigger(); // unchecks itself
    form->actViewGrupoAlarmes->trigger();
    EXPECT_FALSE(form->actViewAlarmes->isChecked());
    ASSERT_TRUE(form->OpenDataFile(second));
    form->actViewAlarmes->setChecked(true);
    form->actViewAlarmesExecute();
    FreeForm();

    MakeForm();
    const QList<QAction*> recent = form->mnArquivosRecentes->actions();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0]->text(), QStringLiteral("0 - ") + QString::fromStdString(second));
    EXPECT_EQ(recent[1]->text(), QStringLiteral("1 - ") + QString::fromStdString(first));
    // The path after the first " - " is opened, its own " - " included.
    form->MruItemClick(recent[1]);
    ASSERT_NE(ManipulaDadosDB, nullptr);
    EXPECT_EQ(ManipulaDadosDB->GetFileName(), first);
    EXPECT_FALSE(form->actViewAlarmes->isChecked());
    EXPECT_TRUE(form->panelAlarmes->isHidden());
    EXPECT_TRUE(form->actViewGrupoAlarmes->isChecked());
    // The open file is never in the list.
    ASSERT_EQ(form->mnArquivosRecentes->actions().size(), 1);
    EXPECT_TRUE(form->mnArquivosRecentes->actions()[0]->text().endsWith(QStringLiteral("tres.vwr")));
}

TEST_F(MainWindowTest, TheSettingsFileHoldingTheMailPasswordIsTheUsersOnly)
{
    const QString path = ToQString(dmGlobal->DataFolder + "cfViewer.db");
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // One left readable by others, as an older build made it, is closed.
    FreeForm();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    MakeForm();
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(MainWindowTest, AServerNodesHintNamesTheServerAndItsHostAsPlainText)
{
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("<b>dica&.vwr", 5005)));
    form->show();
    QCoreApplication::processEvents();
    QWidget* viewport = form->tvwServidores->viewport();
    const QPoint onServer = form->tvwServidores->visualItemRect(FirstServer()->TreeNode).center();
    QHelpEvent help(QEvent::ToolTip, onServer, viewport->mapToGlobal(onServer));
    QApplication::sendEvent(viewport, &help);
    EXPECT_EQ(QToolTip::text(), PlainToolTip(QStringLiteral("Loja <b>dica&.vwr\n127.0.0.1")));
    QToolTip::hideText();
    // Below the nodes the tree keeps its own hint.
    const QPoint below(5, viewport->height() - 2);
    EXPECT_FALSE(form->bsSkinHint1ShowHint(below, viewport->mapToGlobal(below)));
}

TEST_F(MainWindowTest, APluginsConfigurationFromThePreferencesIsKeptInTheViewersSettings)
{
    // Opens the preferences, then Lyra Send's window from its row; the hand
    // gets that window.
    const auto configure = [&](const std::function<void(QWidget*)>& hand) {
        test::OnNextModal([&](QWidget* preferences) {
            test::OnNextModal(hand);
            for (QWidget* panel : preferences->findChildren<QWidget*>(QStringLiteral("bsSkinDBCtrlGrid1Panel")))
                if (panel->findChild<QLabel*>(QStringLiteral("dbName"))->text() == QStringLiteral("Lyra Send"))
                    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("btnConfig")), Qt::LeftButton);
            test::Click(preferences, "btnOK");
        });
        form->actFileViewerOptions->trigger();
    };
    QString shown = QStringLiteral("<not opened>");
    configure([&](QWidget* config) {
        auto* user = config->findChild<QLineEdit*>(QStringLiteral("edUserPrincipal"));
        shown = user->text();
        user->setText(QStringLiteral("chefe"));
        config->findChild<QPushButton*>(QStringLiteral("btnSalvar"))->click();
    });
    EXPECT_EQ(shown, QString());
    form->SQLiteStorage->SetSubPath("Configs\\Plugins\\sms.lyrasend");
    EXPECT_EQ(form->SQLiteStorage->ReadString("UsuarioPrincipal", "<none>"), "chefe");

    // After a restart the window shows what was kept.
    FreeForm();
    MakeForm();
    configure([&](QWidget* config) {
        shown = config->findChild<QLineEdit*>(QStringLiteral("edUserPrincipal"))->text();
        config->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    EXPECT_EQ(shown, QStringLiteral("chefe"));
}

TEST_F(MainWindowTest, GroupsGetNodesAndPagesAndADroppedGroupKeepsItsServers)
{
    const std::string path = MakeDataFile("grupos.vwr", 5005);
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        ASSERT_TRUE(data.Open(path));
        TGrupoServidor group;
        group.Name = "Filiais";
        ASSERT_TRUE(data.AddGroup(group));
        TServidorList servers;
        ASSERT_TRUE(data.LoadServers(servers));
        servers.Get(0)->SetGroup(group.Id);
        ASSERT_TRUE(data.SaveServer(*servers.Get(0)));
    }
    ASSERT_TRUE(form->OpenDataFile(path));
    ASSERT_EQ(form->Groups->Count(), 1);
    TGrupoServidor* group = form->Groups->Get(0);
    TServidor* server = form->Servers->Get(0);
    ASSERT_NE(group->GetTreeNode(), nullptr);
    EXPECT_EQ(server->TreeNode->parent(), group->GetTreeNode());
    EXPECT_EQ(form->NodeImage(group->GetTreeNode()), 8);
    EXPECT_EQ(form->PgCtrlGrupos->count(), 3);
    EXPECT_EQ(form->PgCtrlGrupos->widget(2), form->tsAlarmes);
    // Every server is in a group: no general tab.
    EXPECT_FALSE(form->PgCtrlGrupos->isTabVisible(0));

    form->tvwServidores->setCurrentItem(group->GetTreeNode());
    script.Answer(mrOk);
    form->actGroupDrop->trigger();
    EXPECT_EQ(form->Groups->Count(), 0);
    EXPECT_EQ(server->GroupId(), 0);
    EXPECT_EQ(server->TreeNode->parent(), nullptr);
    EXPECT_EQ(form->PgCtrlGrupos->count(), 2);
    EXPECT_TRUE(form->PgCtrlGrupos->isTabVisible(0));
    EXPECT_NE(script.Boxes.back().Text.find("The servers in the group will be kept!"), std::string::npos);
}

// The remote client's installation folder, as its installer records it
// machine-wide.
void InstallRemoteAt(const QString& folder)
{
    const RegistryHandle machine(RegistryRoot::LocalMachine);
    machine->setValue(QStringLiteral("SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/"
                                     "{5E2B71D8-3C94-4A06-B1F7-62D0AE8C941B}_is1/InstallLocation"),
                      folder);
    machine->sync();
}

TEST_F(MainWindowTest, TheRemoteProgramGetsAnArgumentListAndAMissingOneIsSaid)
{
    TServidorLocal server;
    server.Name = "Loja \"A\"; rm -rf";
    server.SetHost("10.0.0.1");
    server.SetPort(5005);
    server.SetUser("u");
    const QStringList withId = TForm1::RemoteArguments(server, 42);
    EXPECT_EQ(withId.mid(0, 3), (QStringList {QStringLiteral("-AUTOLOGIN"), QStringLiteral("/descr"),
                                               QStringLiteral("Loja \"A\"; rm -rf")}));
    EXPECT_EQ(withId.mid(withId.size() - 2), (QStringList {QStringLiteral("/selid"), QStringLiteral("42")}));
    EXPECT_FALSE(TForm1::RemoteArguments(server, -1).contains(QStringLiteral("/selid")));

    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("remoto.vwr", 5005)));
    form->tvwServidores->setCurrentItem(form->Servers->Get(0)->TreeNode);
    form->actServerOpenRemoteExecute();
    ASSERT_FALSE(script.Boxes.empty());
    EXPECT_EQ(script.Boxes.back().Text, "File 'TavrolRemote.exe' not found.");

    // Installed: it runs in its folder with the arguments, and with the
    // open-file limit the viewer had before start-up raised its own.
    test::TempDir install;
    const test::ProbeProgram remote(install.Path(), QStringLiteral("TavrolRemote.exe"));
    InstallRemoteAt(install.Path() + QLatin1Char('/'));
    const test::RaisedDescriptorLimit limit;
    ASSERT_TRUE(limit.Ready());
    const std::size_t boxes = script.Boxes.size();
    form->actServerOpenRemoteExecute();
    EXPECT_EQ(script.Boxes.size(), boxes);
    EXPECT_EQ(remote.Seen(), QStringList({limit.Starting(), install.Path()}) +
                                 TForm1::RemoteArguments(*FirstServer(), -1));
}

// A remote program that is there but cannot start (no run permission, no
// program at all, an installation folder that is not there to run it in)
// is told in an error box that names it, in the window's language.
TEST_F(MainWindowTest, ARemoteProgramThatCannotStartIsToldInABoxNamingIt)
{
    test::TempDir install;
    const auto place = [](const QString& path, const QByteArray& content, QFile::Permissions permissions) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    };
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString folder = install.Path() + QLatin1Char('/');
    const QString program = folder + QStringLiteral("TavrolRemote.exe");
    const QByteArray shell = "#!/bin/sh\ntouch \"$0.ran\"\n";
    struct Case {
        const char* what;
        QString location;
        QString program;
        QByteArray content;
        QFile::Permissions permissions;
    };
    const Case cases[] = {
        {"no run permission", folder, program, shell, QFile::ReadOwner | QFile::WriteOwner},
        {"not a program", folder, program, "plain text\n", runnable},
        // The folder written without its separator: the file is there, the
        // folder it would run in is not.
        {"no folder to run in", install.Path() + QStringLiteral("/gone"),
         install.Path() + QStringLiteral("/goneTavrolRemote.exe"), shell, runnable},
    };
    const auto openRemote = [&] {
        form->tvwServidores->setCurrentItem(FirstServer()->TreeNode);
        const std::size_t boxes = script.Boxes.size();
        form->actServerOpenRemoteExecute();
        return script.Boxes.size() == boxes + 1 ? script.Boxes.back() : TMessageBox {};
    };
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("remoto.vwr", 5005)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.program, c.content, c.permissions);
        InstallRemoteAt(c.location);
        const TMessageBox box = openRemote();
        EXPECT_EQ(box.Type, mtError);
        EXPECT_EQ(box.Title, FromQString(form->windowTitle()));
        EXPECT_EQ(box.Text, "The program '" + FromQString(c.program) + "' could not be started.");
        EXPECT_FALSE(QFile::exists(c.program + QStringLiteral(".ran")));
    }

    place(program, shell, QFile::ReadOwner | QFile::WriteOwner);
    InstallRemoteAt(folder);
    const std::string named = FromQString(program);
    const std::string texts[] = {
        "N\xE3o foi poss\xEDvel iniciar o programa '" + named + "'.",
        "The program '" + named + "' could not be started.",
        "No fue posible iniciar el programa '" + named + "'.",
        "Il n\x92" "a pas \xE9t\xE9 possible de d\xE9marrer le programme \xAB\xA0" + named + "\xA0\xBB.",
    };
    for (const int language : {1, 2, 3, 4}) {
        SCOPED_TRACE(language);
        FreeForm();
        UseLanguage(language);
        MakeForm();
        ASSERT_TRUE(form->OpenDataFile(MakeDataFile("remoto" + std::to_string(language) + ".vwr", 5005)));
        EXPECT_EQ(openRemote().Text, texts[language - 1]);
    }
}

TEST(CommunicationMonitor, TheLimitsUpDownStandsBetweenTheWordsOfAWholeCaption)
{
    TfrmTelaMonitor monitor;
    QCheckBox* box = monitor.cbLimitar;
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_LT(box->geometry().right(), monitor.btnMonitor->x());
    // Where the caption's words are drawn, from the box's text rectangle.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).translated(box->pos());
    const QFontMetrics metrics(box->font());
    const int firstEnds = text.left() + metrics.horizontalAdvance(QStringLiteral("Limitar em"));
    const int secondStarts = text.right() - metrics.horizontalAdvance(QStringLiteral("mensagens"));
    EXPECT_GT(monitor.udLimite->x(), firstEnds);
    EXPECT_LT(monitor.udLimite->geometry().right(), secondStarts);
}

TEST(CommunicationMonitor, ShownAsAWindowItStandsInTheMiddleOfTheScreen)
{
    TfrmTelaMonitor monitor;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (int shown = 0; shown < 2; ++shown) {
        monitor.show();
        QCoreApplication::processEvents();
        const QPoint centre = monitor.geometry().center();
        EXPECT_NEAR(centre.x(), screen.center().x(), 3) << shown;
        EXPECT_NEAR(centre.y(), screen.center().y(), 3) << shown;
        EXPECT_EQ(monitor.size(), QSize(781, 428));
        // Moved away and closed with its button: shown again, centred again.
        monitor.move(0, 0);
        monitor.btnFecharClick();
        monitor.Panel1->show();
    }
}

TEST(CommunicationMonitor, RecordsLinesFromSeveralThreadsAndStopsAtItsLimit)
{
    TfrmTelaMonitor monitor;
    monitor.btnMonitorClick();
    EXPECT_EQ(monitor.btnMonitor->text(), QStringLiteral("Parar"));
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&monitor, t] {
            for (int i = 0; i < 50; ++i)
                if (monitor.IsMonitoring())
                    monitor.PostLine("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_TRUE(test::WaitUntil([&] { return monitor.mmMonitor->blockCount() >= 200; }));
    EXPECT_EQ(monitor.mmMonitor->blockCount(), 200);
    const QString line = monitor.mmMonitor->document()->findBlockByNumber(0).text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}: thread \\d line \\d+$"))
                    .match(line)
                    .hasMatch())
        << line.toStdString();

    // Two line feeds, not ending with one: three lines.
    monitor.btnLimparClick();
    monitor.PostLine("a\nb\nc");
    EXPECT_TRUE(test::WaitUntil([&] { return monitor.mmMonitor->toPlainText().endsWith(QStringLiteral("\nb\nc")); }));

    // A limit of 1000 (the up-down's position), then a limit of 1.
    monitor.btnMonitorClick();
    monitor.cbLimitar->setChecked(true);
    monitor.udLimite->setValue(1000);
    monitor.btnMonitorClick();
    int admitted = 0;
    while (monitor.IsMonitoring())
        ++admitted;
    EXPECT_EQ(admitted, 1000);
    monitor.udLimite->setValue(1);
    monitor.btnMonitorClick();
    EXPECT_TRUE(monitor.IsMonitoring());
    std::thread([&monitor] { EXPECT_FALSE(monitor.IsMonitoring()); }).join();
    EXPECT_TRUE(test::WaitUntil([&] { return monitor.btnMonitor->text() == QStringLiteral("Iniciar"); }));
    EXPECT_TRUE(monitor.udLimite->isEnabled());
}

} // namespace

TEST_F(MainWindowTest, NoTextOfTheMainWindowIsCutOrCoveredInAnyLanguage)
{
    for (const int language : {1, 2, 3, 4}) {
        SCOPED_TRACE(language);
        FreeForm();
        UseLanguage(language);
        MakeForm();
        form->resize(1024, 700);
        form->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(test::CutOrCoveredTexts(form.get()), std::vector<std::string>{});
    }
}
