// The real main window with its own GPRS module server against
// tools/gprs-sim through real sockets, driven from its menus as a user
// drives it: modules calling in and their alarms, the listener's status and
// retry, an instrument search with lost instruments, the alarm rules edited
// in the editor the window opens and a send kept after it closed, the clock,
// a function sent, the time-out dialog of a module that does not call in,
// and renaming an instrument.
#include "comm/GprsConnThread.h"
#include "comm/GprsPayloads.h"
#include "comm/GprsTimings.h"
#include "components/qvSkinListView.h"
#include "components/qvVistaChooseButton.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/UConfiguracao.h"
#include "platform/Label.h"
#include "platform/QtText.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinPanel.h"
#include "tests/ui/GprsWindowsSupport.h"
#include "ui/DadosConfigViewer.h"
#include "ui/InstrumentosPerdidos.h"
#include "ui/BarraProgresso.h"
#include "ui/InterfaceUsuario.h"
#include "ui/MsgTimeoutConexGprs.h"
#include "ui/Parametros.h"
#include "ui/TelaMonitor.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTcpServer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using gprs::GprsSim;
using gprs::Hex;
using gprsui::ChooseCondition;
using gprsui::ChooseInstrument;
using gprsui::ChooseVariable;
using gprsui::NewRow;
using gprsui::TypeValue;
using test::WaitUntil;

namespace {

// Setup frames long enough for every model, and no alarm recorded (the
// set's end mark only).
const std::string kQuiet = "\"frame_length\": 120, \"alarm_records\": [\"ff" + std::string(88, '0') + "\"]";

// Acts in the next modal window as the user, then closes it when the act
// left it open: a failed check there must not leave the test waiting.
void InNextModal(std::function<void(QWidget*)> act)
{
    test::OnNextModal([act = std::move(act)](QWidget* shown) {
        QPointer<QWidget> window(shown);
        act(shown);
        if (auto* dialog = qobject_cast<QDialog*>(window.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
}

// The window's open wait window. One that finished can still be a child of
// the window: it is freed by a deferred call, which inside a modal loop (an
// editor's) runs only once that loop ends.
TProgresso* OpenWait(TForm1& form)
{
    for (TProgresso* wait : form.findChildren<TProgresso*>())
        if (!wait->Finished())
            return wait;
    return nullptr;
}

// The wait window of the window's module server, taken while a question
// is open: whether it stood back for the question, and how often it showed
// again afterwards.
class WaitWindowWatch : public QObject {
public:
    void Take(TForm1& form)
    {
        m_wait = OpenWait(form);
        ASSERT_NE(m_wait, nullptr);
        coveredTheQuestion = m_wait->isVisible();
        m_wait->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shownAgain;
        return false;
    }
    bool coveredTheQuestion = true;
    int shownAgain = 0;

private:
    QPointer<TProgresso> m_wait;
};

// The fixture's own module server stays aside: the window makes and wires
// its own, as the program does, over the fixture's data file.
class MainWindowGprsTest : public gprsui::GprsWindowsTest {
protected:
    void SetUp() override
    {
        GprsWindowsTest::SetUp();
        // The window frees the data file it finds open: not the fixture's.
        ManipulaDadosDB = nullptr;
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        // The test plug-in wakes the modules without sending anything.
        form->Preferences->PluginSMS->PluginPadrao = "sms.fake_to_test";
        form->show();
    }
    void TearDown() override
    {
        form->CloseDataFile();
        form.reset();
        Form1 = nullptr;
        module.reset();
        GprsWindowsTest::TearDown();
    }
    // The data file waits for modules on the port (a free one unless told)
    // and is opened in the window.
    void OpenInWindow(int port = test::FreePort())
    {
        TConfiguracao config(db.get());
        ASSERT_TRUE(config.Load());
        config.WaitGprs = true;
        config.GprsPort = port;
        ASSERT_TRUE(config.Save());
        ASSERT_TRUE(form->OpenDataFile(path));
    }
    // The window's server of that name.
    TServidorGprs* Site(const std::string& name)
    {
        for (std::int32_t i = 0; i < form->Servers->Count(); ++i)
            if (form->Servers->Get(i)->Name == name)
                return dynamic_cast<TServidorGprs*>(form->Servers->Get(i));
        ADD_FAILURE() << name;
        return nullptr;
    }
    void Select(QTreeWidgetItem* node) { form->tvwServidores->setCurrentItem(node); }
    // The user sends one new rule from the server's editor (with the value
    // typed when given); the module answers configuration mode and keeps
    // its answer to the rules back while the user closes the editor, so
    // that the server keeps the send.
    // The editor closed while the module holds its answer to the set's one
    // page (answered 1), or to the entry into configuration mode (0).
    void KeepASend(TServidorGprs* server, const char* value = nullptr, int answered = 1)
    {
        GprsSim* sim = module.get();
        InNextModal([&](QWidget* shown) {
            auto* editor = qobject_cast<TfrmConfigAlarmesGprs*>(shown);
            ASSERT_NE(editor, nullptr);
            QApplication::setActiveWindow(editor);
            TfrmCadAlarmeGprs* row = NewRow(*editor, "Quente");
            ChooseVariable(row, 0);
            if (value)
                TypeValue(row->edtValor1, value);
            const std::size_t before = sim->FromViewer().size();
            sim->Command("hold " + std::to_string(answered));
            QTest::mouseClick(editor->btnEnviarAlarmes, Qt::LeftButton);
            ASSERT_TRUE(WaitUntil([&] { return sim->FromViewer().size() >= before + 1 + answered; }));
            EXPECT_EQ(sim->FromViewer().back().Command, answered == 0 ? 11 : 6);
            test::Click(editor, "btnFechar");
        });
        Select(server->TreeNode);
        form->actServGprsConfigAlrms->trigger();
    }
    // The user connects the server; its module, woken, calls in with the
    // scenario and reports its instruments, setups and alarms.
    std::unique_ptr<GprsSim> ConnectModule(TServidorGprs* server, const std::string& scenario)
    {
        Select(server->TreeNode);
        EXPECT_TRUE(form->actServerConnect->isEnabled());
        form->actServerConnect->trigger();
        EXPECT_EQ(TForm1::NodeImage(server->TreeNode), 13);
        auto sim = std::make_unique<GprsSim>(
            GprsServer->BoundPort(),
            QStringList {QStringLiteral("--imei"), QString::fromStdString(server->Imei), QStringLiteral("--conex"),
                         QStringLiteral("1"), QStringLiteral("--scenario-json"), QString::fromStdString(scenario)});
        EXPECT_TRUE(sim->WaitForViewer(17));
        EXPECT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0 && server->IsConnected(); }));
        return sim;
    }
    // The commands the viewer sent since the module's call was done with.
    static std::vector<int> SentAfterCall(GprsSim& sim)
    {
        std::vector<int> commands = sim.ViewerCommands();
        const auto end = std::find(commands.begin(), commands.end(), 17);
        commands.erase(commands.begin(), end == commands.end() ? end : end + 1);
        return commands;
    }
    static std::vector<std::string> NodeTexts(QTreeWidgetItem* node)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts.push_back(FromQString(node->child(i)->text(0)));
        return texts;
    }
    std::string GprsStatus() const { return FromQString(form->spServidorGPRS->text()); }
    // A server's image as its tree node and its panel's caption show it
    // (-2 for a panel it does not have).
    static std::pair<int, int> Images(const TServidor* server)
    {
        return {TForm1::NodeImage(server->TreeNode), server->Panel ? server->Panel->CaptionImageIndex() : -2};
    }
    static std::pair<int, int> Both(int image) { return {image, image}; }
    // The addresses of the server's instruments as the data file holds them.
    std::vector<int> StoredAddresses(TServidorGprs* server)
    {
        TServidorGprs stored;
        stored.Id = server->Id;
        EXPECT_TRUE(db->LoadInstruments(stored)) << db->GetLastError();
        std::vector<int> addresses;
        for (std::int32_t i = 0; i < stored.Instruments.Count(); ++i)
            addresses.push_back(stored.Instruments.Get(i)->Address);
        return addresses;
    }

    // A server with one instrument ("Camara" at 5, model 12), open in the
    // window, its module called in.
    TServidorGprs* CamaraSite(const std::string& name, const std::string& imei)
    {
        AddInstrument(AddServer(name, imei, imei), 5, 12, "Camara");
        OpenInWindow();
        TServidorGprs* server = Site(name);
        module = ConnectModule(server, std::string("{\"instruments\": [[5,12]], ") + kQuiet + "}");
        return server;
    }
    // Runs the case once for each way the operator closes, Arquivo > Fechar
    // and then Arquivo > Sair, on the site made again in between: the data
    // file opened again and its module connected.
    void EachClose(const std::string& name, const std::string& imei,
                   const std::function<void(TServidorGprs*, const std::function<void()>&)>& run)
    {
        const struct {
            const char* name;
            void (*close)(TForm1&);
        } closes[] = {
            {"Arquivo > Fechar", [](TForm1& window) { window.actFileClose->trigger(); }},
            {"Arquivo > Sair", [](TForm1& window) { window.close(); }},
        };
        TServidorGprs* server = CamaraSite(name, imei);
        for (const auto& c : closes) {
            SCOPED_TRACE(c.name);
            if (!server) {
                ASSERT_TRUE(form->OpenDataFile(path));
                server = Site(name);
                module.reset();
                module = ConnectModule(server, std::string("{\"instruments\": [[5,12]], ") + kQuiet + "}");
            }
            run(server, [&] { c.close(*form); });
            if (HasFatalFailure())
                return;
            server = nullptr;
        }
    }

    std::unique_ptr<TForm1> form;
    std::unique_ptr<GprsSim> module;
};


} // namespace

TEST_F(MainWindowGprsTest, ModulesCallInTheirInstrumentsAndAlarmsReachTheWindowAndTheirLinksShow)
{
    TServidorGprs* stored = AddServer("Loja A", "111", "5511");
    TInstrumento* camara = AddInstrument(stored, 5, 12, "Camara");
    AddRule(camara, 1, GprsOpPlaceholder, "");
    AddRule(camara, 2, GprsOpGreater, "Temperatura alta", GprsTypeInt16, 8, 50);
    AddServer("Loja B", "222", "5522");
    OpenInWindow();
    EXPECT_EQ(GprsStatus(), "QVGPRS Server: active");
    TServidorGprs* a = Site("Loja A");
    TServidorGprs* b = Site("Loja B");
    EXPECT_EQ(a->Instruments.Count(), 0); // read when the module reports them

    const std::string recorded = gprs::AlarmRecord(Now() - 1.0 / 24, {1});
    auto simA = ConnectModule(a, "{\"instruments\": [[5,12],[7,16]], \"frame_length\": 120, \"alarm_records\": [\"" +
                                     recorded + "\"]}");
    auto simB = ConnectModule(b, std::string("{\"instruments\": [[3,12]], ") + kQuiet + "}");
    EXPECT_EQ(GprsStatus(), "QVGPRS Server: 2 connections");

    // The known instrument from the data file, the new one stored there.
    EXPECT_EQ(NodeTexts(a->TreeNode), (std::vector<std::string> {"Camara", "Instrument 7"}));
    EXPECT_EQ(NodeTexts(b->TreeNode), std::vector<std::string> {"Instrument 3"});
    EXPECT_EQ(StoredAddresses(a), (std::vector<int> {5, 7}));
    // The server's panel is shown; a module reports no readings, so its
    // instruments get no panels of their own.
    ASSERT_NE(a->Panel, nullptr);
    ASSERT_NE(b->Panel, nullptr);
    EXPECT_FALSE(a->Panel->isHidden());
    EXPECT_EQ(a->Instruments.Get(0)->DisplayCount(), 0);

    // The module's alarm record, against the stored rules.
    ASSERT_EQ(form->lvwAlarmes->ItemCount(), 1);
    const std::vector<std::string> row = form->lvwAlarmes->Item(0)->SubItems();
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 3),
              (std::vector<std::string> {"Loja A", "Camara", "Temperatura alta"}));
    EXPECT_EQ(Images(a), Both(12));
    EXPECT_EQ(Images(b), Both(11));

    // Connect all while both modules are connected: they stay connected and
    // shown so, nothing wakes them, and each is read again on its link.
    form->actServerConnectAll->trigger();
    EXPECT_EQ(a->Status(), 1);
    EXPECT_EQ(b->Status(), 1);
    EXPECT_EQ(Images(a), Both(12));
    EXPECT_EQ(Images(b), Both(11));
    ASSERT_TRUE(simA->WaitForViewer(17, 2));
    ASSERT_TRUE(simB->WaitForViewer(17, 2));
    ASSERT_TRUE(WaitUntil([&] { return a->CurrentOperation() == 0 && b->CurrentOperation() == 0; }));
    EXPECT_EQ(form->lvwAlarmes->ItemCount(), 1);
    EXPECT_EQ(Images(a), Both(12));
    EXPECT_EQ(Images(b), Both(11));
    EXPECT_TRUE(boxes.Boxes.empty());

    // The links drop: with an active alarm 12, without 15, on the node and
    // on the server's panel alike.
    simA->Command("close");
    simB->Command("close");
    ASSERT_TRUE(WaitUntil([&] { return a->LinkState == 3 && b->LinkState == 3; }));
    EXPECT_EQ(Images(a), Both(12));
    EXPECT_EQ(Images(b), Both(15));
    EXPECT_EQ(GprsStatus(), "QVGPRS Server: active");
    EXPECT_TRUE(boxes.Boxes.empty());

    // Connect all asks for both modules; each panel follows its node back.
    form->actServerConnectAll->trigger();
    EXPECT_EQ(Images(a), Both(13));
    EXPECT_EQ(Images(b), Both(13));
    // B's module holds its answers once it is in: connected, not yet read.
    simB->Command("hold 0");
    simA->Command("connect");
    simB->Command("connect");
    ASSERT_TRUE(WaitUntil([&] { return b->IsConnected(); }));
    EXPECT_EQ(Images(b), Both(11));
    simB->Command("release");
    ASSERT_TRUE(simA->WaitForViewer(17, 3));
    ASSERT_TRUE(simB->WaitForViewer(17, 3));
    ASSERT_TRUE(WaitUntil([&] { return a->CurrentOperation() == 0 && b->CurrentOperation() == 0; }));
    EXPECT_EQ(Images(a), Both(12));
    EXPECT_EQ(Images(b), Both(11));
    EXPECT_EQ(form->lvwAlarmes->ItemCount(), 1);
    EXPECT_TRUE(boxes.Boxes.empty());

    // No listener without a data file.
    ASSERT_TRUE(form->CloseDataFile());
    EXPECT_EQ(GprsStatus(), "");
}

TEST_F(MainWindowGprsTest, APortInUseIsToldAndTheRetryButtonListensOnceItIsFree)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    const int port = other.serverPort();
    OpenInWindow(port);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Type, mtError);
    EXPECT_EQ(boxes.Boxes[0].Text, "It was not possible to start the communication on port " + std::to_string(port) +
                                       ". Make sure there is another application already using this port and try "
                                       "connecting again.");
    EXPECT_FALSE(form->btnListenGPRS->isHidden());
    EXPECT_FALSE(form->barraBotoesDireita->isHidden());
    EXPECT_EQ(GprsStatus(), "QVGPRS Server: disconected");

    // Still taken: the button stays.
    QTest::mouseClick(form->btnListenGPRS, Qt::LeftButton);
    EXPECT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_FALSE(form->btnListenGPRS->isHidden());

    other.close();
    QTest::mouseClick(form->btnListenGPRS, Qt::LeftButton);
    EXPECT_TRUE(GprsServer->IsActive());
    EXPECT_EQ(GprsServer->BoundPort(), port);
    EXPECT_TRUE(form->btnListenGPRS->isHidden());
    EXPECT_EQ(GprsStatus(), "QVGPRS Server: active");
    EXPECT_EQ(boxes.Boxes.size(), 2u);
}

TEST_F(MainWindowGprsTest, APortOutsideTheTcpRangeInTheFileIsRefusedAndTheStatusSaysWhy)
{
    for (const int port : {-1, 0, 65536, 65536 + 5009}) {
        OpenInWindow(port);
        EXPECT_FALSE(GprsServer->IsActive()) << port;
        EXPECT_EQ(GprsStatus(), "Invalid QVGPRS port: " + std::to_string(port));
        EXPECT_TRUE(boxes.Boxes.empty()) << port;
        form->CloseDataFile();
    }
}

TEST_F(MainWindowGprsTest, ASearchFindsNewAndLostInstrumentsAndRemovesTheChosenOnesFromTreeAndFile)
{
    TServidorGprs* stored = AddServer("Loja C", "333", "5533");
    AddInstrument(stored, 5, 12, "Camara");
    AddInstrument(stored, 6, 16, "Balcao");
    AddInstrument(stored, 8, 16, "Estufa");
    OpenInWindow();
    TServidorGprs* server = Site("Loja C");
    auto sim = ConnectModule(server, std::string("{\"instruments\": [[5,12],[6,16],[8,16]], "
                                                 "\"search\": [[5,12],[9,16]], ") +
                                         kQuiet + "}");
    EXPECT_EQ(NodeTexts(server->TreeNode), (std::vector<std::string> {"Balcao", "Camara", "Estufa"}));

    // The user keeps "Estufa" and removes the other one not found; the
    // search's wait window stands back meanwhile and comes back as the
    // search goes on.
    std::vector<std::string> offered;
    WaitWindowWatch wait;
    InNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<TfrmInstrumentosPerdidos*>(shown);
        ASSERT_NE(dialog, nullptr);
        wait.Take(*form);
        TqvSkinListView* list = dialog->lvwInstrumentos;
        for (int i = 0; i < list->ItemCount(); ++i) {
            offered.push_back(list->Item(i)->SubItems().at(1));
            if (list->Item(i)->SubItems().at(0) == "8")
                list->Item(i)->SetChecked(false);
        }
        test::Click(dialog, "btnRemover");
    });
    Select(server->TreeNode);
    ASSERT_TRUE(form->actServGprsFindInstr->isEnabled());
    form->actServGprsFindInstr->trigger();
    // A search that found instruments sends the stored rules again, through
    // the window's hidden editor.
    ASSERT_TRUE(sim->WaitForViewer(17, 2));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_EQ(offered, (std::vector<std::string> {"Balcao", "Estufa"}));
    EXPECT_FALSE(wait.coveredTheQuestion);
    EXPECT_GE(wait.shownAgain, 1);
    EXPECT_EQ(NodeTexts(server->TreeNode), (std::vector<std::string> {"Camara", "Estufa", "Instrument 9"}));
    EXPECT_EQ(StoredAddresses(server), (std::vector<int> {5, 8, 9}));
    EXPECT_EQ(SentAfterCall(*sim), (std::vector<int> {11, 3, 4, 4, 4, 11, 6, 17}));
    EXPECT_EQ(sim->With("RULES ").size(), 1u);
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(boxes.Boxes.back().Text, "Alarm configurations successfully sent!");
}

// A search that finds the same instruments asks whether to send the
// viewer's alarms, in a real box that stands above the search's wait window;
// refused, the wait window comes back while the module leaves configuration.
TEST_F(MainWindowGprsTest, TheSearchsQuestionStandsAboveItsWaitWindowWhichComesBackAfter)
{
    TServidorGprs* server = CamaraSite("Loja Q", "777");
    boxes.Boxes.clear();
    test::QtBoxes qtBoxes;
    WaitWindowWatch wait;
    bool asked = false;
    InNextModal([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        ASSERT_NE(box, nullptr);
        asked = true;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Alarms"));
        EXPECT_EQ(box->text(), QStringLiteral("Do you want to send the alarms of the Viewer to QVGPRS?"));
        wait.Take(*form);
        test::Press(shown, QMessageBox::RejectRole);
    });
    Select(server->TreeNode);
    ASSERT_TRUE(form->actServGprsFindInstr->isEnabled());
    form->actServGprsFindInstr->trigger();
    ASSERT_TRUE(module->WaitForViewer(17, 2));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(wait.coveredTheQuestion);
    EXPECT_GE(wait.shownAgain, 1);
    EXPECT_EQ(SentAfterCall(*module), (std::vector<int> {11, 3, 4, 17}));
}

TEST_F(MainWindowGprsTest, RulesEditedInTheWindowsEditorGoOutInPagesAndReadBackTheSame)
{
    TServidorGprs* stored = AddServer("Loja D", "444", "5544");
    AddInstrument(stored, 5, 12, "Camara");
    TInstrumento* balcao = AddInstrument(stored, 9, 27, "Balcao");
    AddRule(balcao, 1, GprsOpGreater, "Morna", GprsTypeInt16, 6, 29);
    OpenInWindow();
    TServidorGprs* server = Site("Loja D");
    auto sim = ConnectModule(server, std::string("{\"instruments\": [[5,12],[9,27]], ") + kQuiet + "}");
    boxes.Boxes.clear();

    std::vector<StoredRule> readBack;
    InNextModal([&](QWidget* shown) {
        auto* editor = qobject_cast<TfrmConfigAlarmesGprs*>(shown);
        ASSERT_NE(editor, nullptr);
        // The offscreen platform leaves the main window active.
        QApplication::setActiveWindow(editor);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Configure QVGPRS alarms"));
        // The instrument selected in the tree comes first.
        EXPECT_EQ(editor->lstInstrumentos->currentItem()->text(), QStringLiteral("Balcao (1)"));
        ASSERT_EQ(editor->lstInstrumentos->item(1)->text(), QStringLiteral("Camara"));
        ChooseInstrument(*editor, 1);
        for (int i = 0; i < 40; ++i) {
            TfrmCadAlarmeGprs* row = NewRow(*editor, QStringLiteral("Faixa %1").arg(i));
            ChooseVariable(row, 0);
            ChooseCondition(row, gprsui::InsideInclusive);
            TypeValue(row->edtValor1, QStringLiteral("-%1.5").arg(i));
            TypeValue(row->edtValor2, QStringLiteral("%1").arg(i + 10));
        }
        QTest::mouseClick(editor->btnEnviarAlarmes, Qt::LeftButton);
        ASSERT_TRUE(WaitForBox());
        EXPECT_EQ(boxes.Boxes.back().Text, "Alarm configurations successfully sent!");
        boxes.Boxes.clear();
        QTest::mouseClick(editor->btnLerAlarmes, Qt::LeftButton);
        ASSERT_TRUE(WaitForBox());
        EXPECT_EQ(boxes.Boxes.back().Text, "Reading operation successful!");
        for (std::int32_t i = 0; i < editor->Alarmes.Count(); ++i) {
            const TqvAlarmGprs& rule = *editor->Alarmes.Get(i);
            const TqvAlarmCondicaoGprs& c = *rule.Condicao;
            readBack.emplace_back(rule.Instrumento->Address, "", c.TipoDado, c.PosPacote, c.Operacao, c.ValComp1,
                                  c.Operacao >= GprsOpInsideInclusive ? c.ValComp2 : 0);
        }
        test::Click(editor, "btnFechar");
    });
    Select(server->FindInstrument(9)->TreeNode);
    ASSERT_TRUE(form->actServGprsConfigAlrms->isEnabled());
    form->actServGprsConfigAlrms->trigger();

    // Configuration mode, two pages, out again; then the read.
    const std::vector<int> sent = SentAfterCall(*sim);
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + 6), (std::vector<int> {11, 12, 14, 17, 11, 7}));
    EXPECT_EQ(sent.back(), 17);
    // In the server's order of instruments ("Balcao" first).
    std::vector<StoredRule> expected {{9, "Morna", GprsTypeInt16, 6, GprsOpGreater, 29, 0}};
    for (int i = 0; i < 40; ++i)
        expected.emplace_back(5, "Faixa " + std::to_string(i), GprsTypeInt16, 8, GprsOpInsideInclusive,
                              -(i * 10 + 5), (i + 10) * 10);
    EXPECT_EQ(StoredRules(server), expected);
    // The module's set is the stored one, page for page; read back it gives
    // the same rules (the module keeps no messages).
    std::size_t length = 0;
    EXPECT_EQ(sim->With("RULES "), std::vector<std::string> {StoredSetHex(server, GprsServer->FrameLengths(), length)});
    EXPECT_GT(length, GprsAlarmPageSize);
    for (StoredRule& rule : expected)
        std::get<1>(rule) = "";
    EXPECT_EQ(readBack, expected);
}

TEST_F(MainWindowGprsTest, AnEditorClosedDuringASendKeepsTheServersEditorShutUntilTheSendHasEnded)
{
    TServidorGprs* server = CamaraSite("Loja F", "666");
    GprsSim* sim = module.get();
    boxes.Boxes.clear();
    KeepASend(server, "7.5");

    // Meanwhile the server's editor does not open: it would show the set
    // from before the one under way, and send that back.
    bool opened = false;
    QPointer<QTimer> hand = test::OnNextModal([&](QWidget* shown) {
        opened = true;
        if (auto* dialog = qobject_cast<QDialog*>(shown))
            dialog->reject();
    });
    form->actServGprsConfigAlrms->trigger();
    delete hand.data();
    EXPECT_FALSE(opened);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {
                               {mtWarning, "Loja F", "Another process is in progress. Please wait..."}}));

    sim->Command("release");
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {
                               {mtWarning, "Loja F", "Alarm configurations successfully sent!"}}));
    EXPECT_EQ(StoredRules(server), (std::vector<StoredRule> {{5, "Quente", GprsTypeInt16, 8, GprsOpEqual, 75, 0}}));

    // Once it has ended, the editor opens on the set sent.
    std::string caption;
    InNextModal([&](QWidget* shown) {
        auto* editor = qobject_cast<TfrmConfigAlarmesGprs*>(shown);
        ASSERT_NE(editor, nullptr);
        caption = FromQString(editor->lstInstrumentos->item(0)->text());
        test::Click(editor, "btnFechar");
    });
    form->actServGprsConfigAlrms->trigger();
    EXPECT_EQ(caption, "Camara (1)");
}

TEST_F(MainWindowGprsTest, EscOnTheWaitWindowEndsAKeptSendAndTheServersEditorOpensAgain)
{
    TServidorGprs* server = CamaraSite("Loja G", "777");
    GprsSim* sim = module.get();
    boxes.Boxes.clear();
    // Cut short as it enters configuration mode.
    KeepASend(server, nullptr, 0);
    ASSERT_EQ(GprsServer->KeptRuleTransfers(), 1u);

    // Esc on the wait window, whose Cancel the send hides.
    TProgresso* wait = OpenWait(*form);
    ASSERT_NE(wait, nullptr);
    ASSERT_TRUE(wait->isVisible());
    QTest::keyClick(wait, Qt::Key_Escape);
    sim->Command("release");
    ASSERT_TRUE(WaitUntil([&] { return GprsServer->KeptRuleTransfers() == 0; }, 5000));
    gprs::Pump(300);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {}));
    EXPECT_EQ(StoredRules(server), std::vector<StoredRule> {});

    // The editor opens on the set the data file still holds.
    bool opened = false;
    InNextModal([&](QWidget* shown) {
        auto* editor = qobject_cast<TfrmConfigAlarmesGprs*>(shown);
        ASSERT_NE(editor, nullptr);
        opened = true;
        EXPECT_EQ(editor->lstInstrumentos->item(0)->text(), QStringLiteral("Camara"));
        test::Click(editor, "btnFechar");
    });
    form->actServGprsConfigAlrms->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {}));
}

TEST_F(MainWindowGprsTest, ClosingTheDataFileOrTheProgramWithAKeptSendTellsNothing)
{
    // The editor closed while its send waits: the server keeps the send.
    // The operator then closes the data file, or the program, whose window
    // goes before anything could be told.
    EachClose("Loja H", "888", [&](TServidorGprs* server, const std::function<void()>& close) {
        boxes.Boxes.clear();
        KeepASend(server);
        ASSERT_EQ(GprsServer->KeptRuleTransfers(), 1u);
        close();
        EXPECT_EQ(GprsServer->KeptRuleTransfers(), 0u);
        module->Command("release");
        gprs::Pump(500);
        EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {}));
        const TProgresso* wait = OpenWait(*form);
        EXPECT_TRUE(!wait || !wait->isVisible());
    });
}

TEST_F(MainWindowGprsTest, ClosingTheDataFileOrTheProgramRightAfterAKeepAliveBringsTheModuleOutOfConfiguration)
{
    // A search waits for the module's instrument list, the module in
    // configuration mode; the module's keep-alive has just come, its reply
    // waiting out the real spacing, when the operator closes the data file
    // or the program. The leave owed to the module goes out behind the
    // reply before its link closes.
    GprsTimings().Spacing = 1000ms;
    EachClose("Loja K", "919", [&](TServidorGprs* server, const std::function<void()>& close) {
        const std::vector<int> before = module->ViewerCommands();
        module->Command("hold 1");
        Select(server->TreeNode);
        ASSERT_TRUE(form->actServGprsFindInstr->isEnabled());
        form->actServGprsFindInstr->trigger();
        ASSERT_TRUE(WaitUntil([&] { return module->ViewerCommands().size() >= before.size() + 2; }));
        ASSERT_EQ(module->ViewerCommands().back(), 3);
        ASSERT_TRUE(WaitUntil([&] { return module->InConfigMode(); }));
        auto* thread = dynamic_cast<TGprsConnThread*>(GprsServer->FindConnection(server->ConnectionId));
        ASSERT_NE(thread, nullptr);
        const int keepAlives = static_cast<int>(module->With("SENT ").size());
        module->Command("keepalive");
        // Sent, read, and its connection still answering it.
        ASSERT_TRUE(module->WaitForCount("SENT ", keepAlives + 1));
        ASSERT_TRUE(WaitUntil([&] { return thread->Answering(); }));
        gprs::Pump(100);
        close();
        ASSERT_TRUE(module->WaitForCount("CLOSED", 1));
        const std::vector<int> after = module->ViewerCommands();
        ASSERT_GT(after.size(), before.size() + 2);
        EXPECT_EQ(after.back(), 17);
        EXPECT_EQ(std::count(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end(), 17), 1);
        EXPECT_TRUE(boxes.Boxes.empty());
    });
}

TEST_F(MainWindowGprsTest, TheClockIsSetAndAFunctionGoesToAnInstrumentAndToAGroup)
{
    TServidorGprs* server = CamaraSite("Loja E", "555");
    GprsSim* sim = module.get();

    Select(server->TreeNode);
    ASSERT_TRUE(form->actServGprsSyncRTC->isVisible());
    const TDateTime sentAt = Now();
    form->actServGprsSyncRTC->trigger();
    ASSERT_TRUE(sim->WaitForViewer(22));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    std::string rtc;
    for (const gprs::WirePackage& p : sim->FromViewer())
        if (p.Command == 22)
            rtc = p.Payload;
    ASSERT_EQ(rtc.size(), 14u);
    const auto byte = [&](int i) { return std::stoi(rtc.substr(2 * i, 2), nullptr, 16); };
    EXPECT_NEAR(EncodeDateTime(2000 + byte(2), byte(1), byte(0), byte(3), byte(4), byte(5)), sentAt, 3.0 / 86400);

    // The send-function command is offered once the monitor exists.
    QTreeWidgetItem* camara = server->FindInstrument(5)->TreeNode;
    Select(camara);
    EXPECT_FALSE(form->mnEnviarFuncao->isVisible());
    TfrmTelaMonitor monitor;
    frmTelaMonitor = &monitor;
    Select(server->TreeNode);
    Select(camara);
    ASSERT_TRUE(form->mnEnviarFuncao->isVisible());
    InNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<TfrmParametros*>(shown);
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        EXPECT_EQ(dialog->edtNomeInstrumento->Text(), "Camara");
        ASSERT_TRUE(WaitUntil([&] { return dialog->btnEnviar->isEnabled(); }));
        test::Type(dialog, "edtFuncao", QStringLiteral("12"));
        test::Type(dialog, "edtValor", QStringLiteral("-300"));
        test::Click(dialog, "btnEnviar");
        ASSERT_TRUE(sim->WaitForViewer(5));
        QTest::mouseClick(dialog->ckGrupo, Qt::LeftButton);
        test::Type(dialog, "edtGrupo", QStringLiteral("44"));
        test::Type(dialog, "edtValor", QStringLiteral("7"));
        // Each value answered, the dialog's configuration mode holds.
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == GprsOperationConfigMode; }));
        test::Click(dialog, "btnEnviar");
        ASSERT_TRUE(sim->WaitForViewer(5, 2));
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == GprsOperationConfigMode; }));
        // Esc on the window itself closes it.
        dialog->setFocus();
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
    });
    form->mnEnviarFuncao->trigger();
    // Closing leaves configuration mode (the clock left it as it was).
    EXPECT_TRUE(sim->WaitForViewer(17, 2));
    std::vector<std::string> functions;
    for (const gprs::WirePackage& p : sim->FromViewer())
        if (p.Command == 5)
            functions.push_back(p.Payload);
    TGprsFunctionParams one;
    one.Address = 5;
    one.Function = 12;
    one.Values[0] = -300;
    TGprsFunctionParams group = one;
    group.Group = 44;
    group.Values[0] = 7;
    group.Command = 'A';
    const auto payload = [](const TGprsFunctionParams& params, bool toGroup) {
        const std::vector<std::uint8_t> bytes = GprsFunctionPayload(params, toGroup);
        return Hex(std::string(bytes.begin(), bytes.end()));
    };
    EXPECT_EQ(functions, (std::vector<std::string> {payload(one, false), payload(group, true)}));
    EXPECT_TRUE(boxes.Boxes.empty());
    frmTelaMonitor = nullptr;
}

// The operator's own Conectar, Desconectar and Conectar em todos, and the
// module's call, bring the Servidor menu up to date with the selection left
// where it was.
TEST_F(MainWindowGprsTest, TheServerActionsFollowConectarAndDesconectarWithoutANewSelection)
{
    TServidorGprs* server = CamaraSite("Loja M", "777");
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(form->tvwServidores->currentItem(), server->TreeNode);
    GprsSim* sim = module.get();
    const auto calls = [&] {
        sim->Command("connect");
        return WaitUntil([&] { return server->IsConnected() && server->CurrentOperation() == 0; });
    };
    const struct {
        const char* step;
        std::function<bool()> run;
        bool connect, disconnect, gprs;
    } steps[] = {
        {"Servidor > Desconectar", [&] { form->actServerDisconnect->trigger(); return sim->WaitFor("CLOSED"); },
         true, false, false},
        {"Servidor > Conectar", [&] { form->actServerConnect->trigger(); return true; }, false, true, false},
        {"the module calls in", calls, false, true, true},
        {"Servidor > Desconectar again",
         [&] { form->actServerDisconnect->trigger(); return WaitUntil([&] { return sim->Count("CLOSED") == 2; }); },
         true, false, false},
        {"Servidor > Conectar em todos", [&] { form->actServerConnectAll->trigger(); return true; }, false, true,
         false},
        {"the module calls in again", calls, false, true, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        ASSERT_TRUE(step.run());
        EXPECT_EQ(form->actServerConnect->isEnabled(), step.connect);
        EXPECT_EQ(form->actServerDisconnect->isEnabled(), step.disconnect);
        for (QAction* action : {form->actServGprsFindInstr, form->actServGprsConfigAlrms, form->actServGprsSyncRTC})
            EXPECT_EQ(action->isEnabled(), step.gprs) << FromQString(action->text());
    }
    EXPECT_EQ(form->tvwServidores->currentItem(), server->TreeNode);
}

TEST_F(MainWindowGprsTest, AModuleThatDoesNotCallInBringsTheTimeoutDialog)
{
    GprsTimings().ConnectTimeout = 0s;
    GprsTimings().ConnectCheckPeriod = 50ms;
    AddServer("Loja F", "666", "5566");
    OpenInWindow();
    TServidorGprs* server = Site("Loja F");
    Select(server->TreeNode);
    form->actServerConnect->trigger();
    ASSERT_TRUE(WaitUntil([&] { return frmMsgTimeoutConexGprs && frmMsgTimeoutConexGprs->isVisible(); }, 5000));
    EXPECT_EQ(frmMsgTimeoutConexGprs->Servidor(), server);
    EXPECT_TRUE(frmMsgTimeoutConexGprs->lblHeader->text().contains(QStringLiteral("'Loja F'")));
    // Stop waiting: the server is disconnected.
    QTest::mouseClick(frmMsgTimeoutConexGprs->btnParar->ClickSurface(), Qt::LeftButton);
    EXPECT_EQ(server->Status(), 2);
    EXPECT_EQ(TForm1::NodeImage(server->TreeNode), 14);
}

TEST_F(MainWindowGprsTest, AnInstrumentIsRenamedToThirtyCharactersOrKeptWhenCancelled)
{
    TServidorGprs* server = CamaraSite("Loja G", "777");
    TInstrumento* camara = server->FindInstrument(5);
    Select(camara->TreeNode);
    ASSERT_TRUE(form->actDeviceRename->isVisible());
    EXPECT_FALSE(form->actDeviceVirtualAlarms->isVisible());

    boxes.Boxes.clear();
    boxes.Answer(mrOk, "Camara de congelados numero 1 - fundos");
    form->actDeviceRename->trigger();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].BoxKind, TMessageBox::Kind::Input);
    EXPECT_EQ(boxes.Boxes[0].Title, "Rename");
    EXPECT_EQ(boxes.Boxes[0].Text, "Enter the instrument name:");
    EXPECT_EQ(boxes.Boxes[0].Value, "Camara");
    const std::string thirty = "Camara de congelados numero 1 ";
    EXPECT_EQ(camara->Description, thirty);
    EXPECT_EQ(FromQString(camara->TreeNode->text(0)), thirty);
    TServidorGprs reread;
    reread.Id = server->Id;
    ASSERT_TRUE(db->LoadInstruments(reread));
    EXPECT_EQ(reread.Instruments.Get(0)->Description, thirty);

    boxes.Answer(mrCancel, "Outro");
    form->actDeviceRename->trigger();
    EXPECT_EQ(camara->Description, thirty);
}
