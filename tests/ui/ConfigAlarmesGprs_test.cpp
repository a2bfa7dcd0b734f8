// The GPRS alarm-rule editor driven as a user drives it: rows added, edited,
// moved and removed; every check before a send; a set sent in pages to
// tools/gprs-sim through the module server, stored, read back and compared;
// a set too large for the module refused before anything goes out; a send
// kept after the editor closed, cut short or met by the send-function
// dialog; and the hidden editor that re-sends a server's stored rules.
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinMenuButton.h"
#include "platform/bsSkinNumericEdit.h"
#include "platform/bsSkinPopupMenu.h"
#include "tests/ui/GprsWindowsSupport.h"
#include "tests/ui/TextFit.h"
#include "ui/CadAlarmeGprs.h"
#include "ui/ConfigAlarmesGprs.h"
#include "ui/GprsDialogs.h"
#include "ui/Parametros.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using gprs::Hex;
using gprsui::ChooseCondition;
using gprsui::ChooseInstrument;
using gprsui::ChooseVariable;
using gprsui::NewRow;
using gprsui::TypeValue;
using test::WaitUntil;

namespace {

constexpr const char* kTitle = "Configure QVGPRS alarms";

// Model 12: "Temperatura" (16 bits at 8, one decimal), then the on/off
// outputs OUT1 to OUT3 and BUZZ (bit 1 of bytes 2 to 5). Model 27:
// "Temperatura" (16 bits at 6, two decimals), "Saida" at 10, then on/off
// alarms.
enum Variable { Temperatura = 0, Out1 = 1, Out2 = 2 };
using enum gprsui::Condition;

class ConfigAlarmesGprsTest : public gprsui::GprsWindowsTest {
protected:
    // The commands the viewer sent after welcoming the module.
    static std::vector<int> Sent(gprs::GprsSim& sim)
    {
        std::vector<int> commands = sim.ViewerCommands();
        if (!commands.empty() && commands.front() == 15)
            commands.erase(commands.begin());
        return commands;
    }
    TServidorGprs* Site(const std::string& imei)
    {
        TServidorGprs* server = AddServer("Loja " + imei, imei, imei);
        camara = AddInstrument(server, 5, 12, "Camara");
        balcao = AddInstrument(server, 9, 27, "Balcao");
        return server;
    }
    std::unique_ptr<TfrmConfigAlarmesGprs> Open(TServidorGprs* server, std::int32_t address = 0)
    {
        auto editor = std::make_unique<TfrmConfigAlarmesGprs>();
        editor->SetServidor(server);
        editor->EnderecoInstrumento = address;
        editor->show();
        QCoreApplication::processEvents();
        return editor;
    }
    // An editor closed while the module holds back its answer to the one
    // rule sent (configuration mode answered, AddAlarm not): the module
    // server keeps the send.
    // Closes the editor while the module holds its answer to the send's
    // entry into configuration mode (answered 0) or to its one page (1).
    void CloseDuringSend(TServidorGprs* server, gprs::GprsSim& sim, int answered = 1)
    {
        auto editor = Open(server);
        TfrmCadAlarmeGprs* row = NewRow(*editor, "Quente");
        ChooseVariable(row, Temperatura);
        TypeValue(row->edtValor1, "7.5");
        const std::size_t before = sim.FromViewer().size();
        sim.Command("hold " + std::to_string(answered));
        QTest::mouseClick(editor->btnEnviarAlarmes, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return sim.FromViewer().size() >= before + 1 + answered; }));
        ASSERT_EQ(sim.FromViewer().back().Command, answered == 0 ? 11 : 6);
        QTest::mouseClick(editor->btnFechar, Qt::LeftButton);
        editor.reset();
        ASSERT_EQ(manager->KeptRuleTransfers(), 1u);
    }
    // Sends and waits for the editor's box.
    std::string Send(TfrmConfigAlarmesGprs& editor)
    {
        boxes.Boxes.clear();
        QTest::mouseClick(editor.btnEnviarAlarmes, Qt::LeftButton);
        EXPECT_TRUE(WaitForBox());
        gprs::Pump(50);
        return boxes.Boxes.empty() ? "" : boxes.Boxes.back().Text;
    }

    // Sends a value the editor refuses: one error box, its row selected,
    // nothing sent to the module.
    void ExpectRefused(TfrmConfigAlarmesGprs& editor, gprs::GprsSim& sim, TfrmCadAlarmeGprs* row,
                       const std::string& title, const std::string& message)
    {
        boxes.Boxes.clear();
        QTest::mouseClick(editor.btnEnviarAlarmes, Qt::LeftButton);
        EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {
                                   {mtError, title, message}}));
        EXPECT_EQ(editor.LinhaSelecionada, row);
        gprs::Pump(300);
        EXPECT_EQ(Sent(sim), std::vector<int> {});
    }

    TInstrumento* camara = nullptr;
    TInstrumento* balcao = nullptr;
};

} // namespace

TEST_F(ConfigAlarmesGprsTest, NoTextOfTheEditorOrOfItsRowsIsCutOrCoveredInAnyLanguage)
{
    TServidorGprs* server = Site("356000000000111");
    for (const std::int32_t language : {1, 2, 3, 4}) {
        SCOPED_TRACE(language);
        module->CurrentLanguage = language;
        const auto editor = Open(server);
        ChooseInstrument(*editor, 0);
        NewRow(*editor, "Alta");
        QCoreApplication::processEvents();
        EXPECT_EQ(test::CutOrCoveredTexts(editor.get()), std::vector<std::string>{});
    }
}

TEST_F(ConfigAlarmesGprsTest, EveryCheckBeforeASendStopsItOnTheRowAndSendsNothing)
{
    struct Case {
        const char* name;
        // Prepares the editor's rows; the row that must fail.
        std::function<TfrmCadAlarmeGprs*(ConfigAlarmesGprsTest&, TfrmConfigAlarmesGprs&)> prepare;
        std::string message;
        int instrumentShown;
    };
    const std::vector<Case> cases = {
        {"no description",
         [](ConfigAlarmesGprsTest&, TfrmConfigAlarmesGprs& editor) {
             TfrmCadAlarmeGprs* row = NewRow(editor, "");
             ChooseVariable(row, Temperatura);
             return row;
         },
         "The description field must be filled in!", 0},
        {"no variable",
         [](ConfigAlarmesGprsTest&, TfrmConfigAlarmesGprs& editor) {
             // Model 12 has no variable at frame position 0: a new row shows none.
             TfrmCadAlarmeGprs* row = NewRow(editor, "Alta");
             EXPECT_EQ(row->cmbVariavel->currentIndex(), -1);
             return row;
         },
         "Variable not selected!", 0},
        {"a value that is no number",
         [](ConfigAlarmesGprsTest&, TfrmConfigAlarmesGprs& editor) {
             TfrmCadAlarmeGprs* row = NewRow(editor, "Alta");
             ChooseVariable(row, Temperatura);
             TypeValue(row->edtValor1, "-");
             return row;
         },
         "Error sending alarm configurations!\n\n\"-\" is not a value the module can compare.", 0},
        {"an empty second value",
         [](ConfigAlarmesGprsTest&, TfrmConfigAlarmesGprs& editor) {
             TfrmCadAlarmeGprs* row = NewRow(editor, "Faixa");
             ChooseVariable(row, Temperatura);
             ChooseCondition(row, InsideInclusive);
             TypeValue(row->edtValor2, "");
             return row;
         },
         "Error sending alarm configurations!\n\n\"\" is not a value the module can compare.", 0},
        {"a row of an instrument not shown",
         [](ConfigAlarmesGprsTest&, TfrmConfigAlarmesGprs& editor) {
             ChooseInstrument(editor, 1);
             TfrmCadAlarmeGprs* row = NewRow(editor, "");
             ChooseInstrument(editor, 0);
             TfrmCadAlarmeGprs* good = NewRow(editor, "Alta");
             ChooseVariable(good, Temperatura);
             return row;
         },
         "The description field must be filled in!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = Site(std::string("10") + std::to_string(&c - cases.data()));
        auto sim = Connected(server);
        auto editor = Open(server);
        TfrmCadAlarmeGprs* failing = c.prepare(*this, *editor);
        boxes.Boxes.clear();
        QTest::mouseClick(editor->btnEnviarAlarmes, Qt::LeftButton);
        EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {
                                   {mtError, kTitle, c.message}}));
        EXPECT_EQ(editor->lstInstrumentos->currentRow(), c.instrumentShown);
        EXPECT_EQ(editor->LinhaSelecionada, failing);
        EXPECT_TRUE(failing->Selecionada);
        EXPECT_TRUE(failing->isVisible());
        gprs::Pump(300);
        EXPECT_EQ(Sent(*sim), std::vector<int> {});
        EXPECT_EQ(StoredRules(server), std::vector<StoredRule> {});
    }

    // Blanks are a description.
    TServidorGprs* server = Site("199");
    auto sim = Connected(server);
    auto editor = Open(server);
    ChooseVariable(NewRow(*editor, "   "), Temperatura);
    EXPECT_EQ(Send(*editor), "Alarm configurations successfully sent!");
    EXPECT_EQ(StoredRules(server), (std::vector<StoredRule> {{5, "   ", GprsTypeInt16, 8, GprsOpEqual, 0, 0}}));
}

// A compare value beyond what its variable's data type holds ("Temperatura",
// 16 bits signed with one decimal: -3276.8 to 3276.7) is told in the
// window's language, with the value as the operator typed it and the range
// that fits in the variable's units; the send stops on the row, nothing
// goes out.
TEST_F(ConfigAlarmesGprsTest, ACompareValueOutOfItsVariablesRangeIsToldInTheWindowsLanguage)
{
    struct Case {
        std::int32_t language;
        const char* first;
        const char* second; // nullptr: one compare value
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {1, "99999", nullptr, "Configurar Alarmes QVGPRS",
         "Erro ao enviar configura\xE7\xF5" "es de alarmes!\n\nO valor \"99999\" n\xE3o cabe na vari\xE1vel: informe "
         "um valor de -3276.8 a 3276.7."},
        {2, "-3276.9", nullptr, kTitle,
         "Error sending alarm configurations!\n\nThe value \"-3276.9\" does not fit the variable: enter a value from "
         "-3276.8 to 3276.7."},
        {4, "1", "3276.8", "Configurer les Alertes QVGPRS",
         "Erreur d'envoi des configurations d'alerte !\n\nLa valeur \"3276.8\" ne tient pas dans la variable : "
         "saisissez une valeur de -3276.8 \xE0 3276.7."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        module->CurrentLanguage = c.language;
        TServidorGprs* server = Site("13" + std::to_string(c.language));
        auto sim = Connected(server);
        auto editor = Open(server);
        TfrmCadAlarmeGprs* row = NewRow(*editor, "Alta");
        ChooseVariable(row, Temperatura);
        if (c.second)
            ChooseCondition(row, InsideInclusive);
        TypeValue(row->edtValor1, c.first);
        if (c.second)
            TypeValue(row->edtValor2, c.second);
        ExpectRefused(*editor, *sim, row, c.title, c.message);
    }
    // The ends of the range go.
    module->CurrentLanguage = 2;
    TServidorGprs* server = Site("139");
    auto sim = Connected(server);
    auto editor = Open(server);
    TfrmCadAlarmeGprs* row = NewRow(*editor, "Faixa");
    ChooseVariable(row, Temperatura);
    ChooseCondition(row, InsideInclusive);
    TypeValue(row->edtValor1, "-3276.8");
    TypeValue(row->edtValor2, "3276.7");
    EXPECT_EQ(Send(*editor), "Alarm configurations successfully sent!");
    EXPECT_EQ(StoredRules(server), (std::vector<StoredRule> {
                                       {5, "Faixa", GprsTypeInt16, 8, GprsOpInsideInclusive, -32768, 32767}}));
}

// An unsigned 32-bit variable (model 28's "Aparente", one decimal) holds 0
// to 214748364.7: the stored integer's positive half. Below it ("-0.1",
// which would reach the module as 4294967295) or above it, the value is
// told with its range in the window's language, and nothing is stored or
// sent; its top end goes.
TEST_F(ConfigAlarmesGprsTest, AValueBeyondAnUnsigned32BitVariableIsToldWithItsRangeAndNothingGoes)
{
    constexpr int Aparente = 3;
    viewers[28].frameLength = 69;
    const struct {
        std::int32_t language;
        const char* typed;
        const char* title;
        const char* message;
    } cases[] = {
        {1, "-0.1", "Configurar Alarmes QVGPRS",
         "Erro ao enviar configura\xE7\xF5" "es de alarmes!\n\nO valor \"-0.1\" n\xE3o cabe na vari\xE1vel: informe "
         "um valor de 0.0 a 214748364.7."},
        {2, "-0.1", kTitle,
         "Error sending alarm configurations!\n\nThe value \"-0.1\" does not fit the variable: enter a value from "
         "0.0 to 214748364.7."},
        {2, "214748364.8", kTitle,
         "Error sending alarm configurations!\n\nThe value \"214748364.8\" does not fit the variable: enter a value "
         "from 0.0 to 214748364.7."},
    };
    int imei = 140;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.language));
        module->CurrentLanguage = c.language;
        TServidorGprs* server = Site(std::to_string(++imei));
        AddInstrument(server, 11, 28, "Medidor");
        auto sim = Connected(server);
        auto editor = Open(server);
        ChooseInstrument(*editor, 2);
        TfrmCadAlarmeGprs* row = NewRow(*editor, "Alta");
        ChooseVariable(row, Aparente);
        ASSERT_EQ(row->cmbVariavel->currentText(), QStringLiteral("Aparente"));
        TypeValue(row->edtValor1, c.typed);
        ExpectRefused(*editor, *sim, row, c.title, c.message);
        EXPECT_EQ(StoredRules(server), std::vector<StoredRule> {});
    }
    module->CurrentLanguage = 2;
    TServidorGprs* server = Site(std::to_string(++imei));
    AddInstrument(server, 11, 28, "Medidor");
    auto sim = Connected(server);
    auto editor = Open(server);
    ChooseInstrument(*editor, 2);
    TfrmCadAlarmeGprs* row = NewRow(*editor, "Alta");
    ChooseVariable(row, Aparente);
    TypeValue(row->edtValor1, "214748364.7");
    EXPECT_EQ(Send(*editor), "Alarm configurations successfully sent!");
    EXPECT_EQ(StoredRules(server), (std::vector<StoredRule> {
                                       {11, "Alta", GprsTypeUInt32, 31, GprsOpEqual, 2147483647, 0}}));
}

TEST_F(ConfigAlarmesGprsTest, RulesEditedGoOutInPagesAreStoredAndReadBackTheSame)
{
    TServidorGprs* server = Site("200");
    // 0.29 kept by the data file as 29 hundredths.
    AddRule(balcao, 1, GprsOpGreater, "Morna", GprsTypeInt16, 6, 29);
    auto sim = Connected(server);
    auto editor = Open(server, 9);
    EXPECT_EQ(editor->windowTitle(), QString::fromLatin1(kTitle));
    EXPECT_EQ(editor->btnEnviarAlarmes->text(), QStringLiteral("Send to QVGPRS"));
    EXPECT_EQ(editor->lstInstrumentos->item(0)->text(), QStringLiteral("Camara"));
    EXPECT_EQ(editor->lstInstrumentos->item(1)->text(), QStringLiteral("Balcao (1)"));
    ASSERT_EQ(editor->lstInstrumentos->currentRow(), 1);
    ASSERT_EQ(editor->ShownRows().size(), 1u);
    // Shown at its variable's two decimals, as the module checks it.
    TfrmCadAlarmeGprs* stored = editor->ShownRows()[0];
    EXPECT_EQ(stored->edtValor1->text(), QStringLiteral("0.29"));
    EXPECT_EQ(stored->btnCondicao->Caption(), ">");
    EXPECT_EQ(stored->cmbVariavel->currentText(), QStringLiteral("Temperatura"));

    // Forty ranges on the first instrument make more than one page.
    ChooseInstrument(*editor, 0);
    EXPECT_EQ(editor->ShownRows().size(), 0u);
    for (int i = 0; i < 40; ++i) {
        TfrmCadAlarmeGprs* row = NewRow(*editor, QStringLiteral("Faixa %1").arg(i));
        ChooseVariable(row, Temperatura);
        ChooseCondition(row, i % 2 ? InsideInclusive : OutsideExclusive);
        EXPECT_TRUE(row->edtValor2->isVisible());
        EXPECT_EQ(row->lblAte->text(), QStringLiteral("to"));
        TypeValue(row->edtValor1, QStringLiteral("-%1,5").arg(i));
        TypeValue(row->edtValor2, QStringLiteral("%1.25").arg(i + 10));
    }
    // On and off of two outputs.
    TfrmCadAlarmeGprs* on = NewRow(*editor, "Compressor");
    ChooseVariable(on, Out1);
    EXPECT_FALSE(on->btnCondicao->isEnabled());
    EXPECT_TRUE(on->cbLigDeslig->isVisible());
    EXPECT_FALSE(on->edtValor1->isVisible());
    TfrmCadAlarmeGprs* off = NewRow(*editor, "Ventilador");
    ChooseVariable(off, Out2);
    off->cbLigDeslig->setCurrentIndex(1);
    EXPECT_EQ(off->cbLigDeslig->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(editor->lstInstrumentos->item(0)->text(), QStringLiteral("Camara (42)"));

    EXPECT_EQ(Send(*editor), "Alarm configurations successfully sent!");
    EXPECT_EQ(boxes.Boxes.back().Type, mtWarning);
    EXPECT_EQ(boxes.Boxes.back().Title, kTitle);
    // Configuration mode, the pages, and out of it again.
    const std::vector<int> commands = Sent(*sim);
    EXPECT_EQ(commands, (std::vector<int> {11, 12, 14, 17}));

    std::vector<StoredRule> expected;
    for (int i = 0; i < 40; ++i)
        expected.emplace_back(5, "Faixa " + std::to_string(i), GprsTypeInt16, 8,
                              i % 2 ? GprsOpInsideInclusive : GprsOpOutsideExclusive, -(i * 10 + 5), (i + 10) * 10 + 2);
    expected.emplace_back(5, "Compressor", GprsTypeUInt8, 2, GprsOpOn, 1, 0);
    expected.emplace_back(5, "Ventilador", GprsTypeUInt8, 3, GprsOpOff, 1, 0);
    // Unedited, the stored 0.29 goes back as 29.
    expected.emplace_back(9, "Morna", GprsTypeInt16, 6, GprsOpGreater, 29, 0);
    EXPECT_EQ(StoredRules(server), expected);
    // The module got the very bytes of the stored set.
    std::size_t length = 0;
    const std::string set = StoredSetHex(server, manager->FrameLengths(), length);
    EXPECT_GT(length, GprsAlarmPageSize);
    ASSERT_EQ(sim->With("RULES ").size(), 1u);
    EXPECT_EQ(sim->With("RULES ")[0], set);

    // Read back, the module's set shows the same rules (without their
    // messages, which the module does not keep).
    boxes.Boxes.clear();
    QTest::mouseClick(editor->btnLerAlarmes, Qt::LeftButton);
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(boxes.Boxes.back().Text, "Reading operation successful!");
    ASSERT_EQ(editor->Alarmes.Count(), 43);
    for (std::int32_t i = 0; i < editor->Alarmes.Count(); ++i) {
        const TqvAlarmGprs& rule = *editor->Alarmes.Get(i);
        const TqvAlarmCondicaoGprs& c = *rule.Condicao;
        EXPECT_EQ((StoredRule {rule.Instrumento->Address, "", c.TipoDado, c.PosPacote, c.Operacao, c.ValComp1,
                               c.Operacao >= GprsOpInsideInclusive ? c.ValComp2 : 0}),
                  (StoredRule {std::get<0>(expected[i]), "", std::get<2>(expected[i]), std::get<3>(expected[i]),
                               std::get<4>(expected[i]), std::get<5>(expected[i]), std::get<6>(expected[i])}))
            << i;
    }
    EXPECT_EQ(editor->lstInstrumentos->item(0)->text(), QStringLiteral("Camara (42)"));
    ASSERT_EQ(editor->ShownRows().size(), 42u);
    EXPECT_EQ(editor->ShownRows()[0]->edtValor1->text(), QStringLiteral("-0.5"));
    EXPECT_EQ(editor->ShownRows()[41]->cbLigDeslig->currentIndex(), 1);
    // Reading stores nothing.
    EXPECT_EQ(StoredRules(server), expected);
}

TEST_F(ConfigAlarmesGprsTest, ClosingTheEditorDuringATransferLeavesTheModuleAndTheDataFileWithOneSet)
{
    // The ways the window ends: the user's three, and its owner freeing it.
    enum class Closing { CloseButton, Escape, WindowCloseButton, Freed };
    struct Case {
        const char* name;
        int answered; // the module's answers before it keeps one back
        int awaited;  // the command whose answer is kept back
        Closing closing;
    };
    const Case cases[] = {
        {"entering configuration mode, Close", 0, 11, Closing::CloseButton},
        {"first page, Esc", 1, 12, Closing::Escape},
        {"middle page, the window's close button", 2, 13, Closing::WindowCloseButton},
        {"last page, freed by its owner", 3, 14, Closing::Freed},
        {"leaving configuration mode, Close", 4, 17, Closing::CloseButton},
    };
    auto waitDialogUp = [this] {
        const auto& log = window.progressLog;
        return std::find(log.rbegin(), log.rend(), "show") < std::find(log.rbegin(), log.rend(), "finish");
    };
    auto close = [](std::unique_ptr<TfrmConfigAlarmesGprs>& editor, Closing closing) {
        switch (closing) {
        case Closing::CloseButton:
            QTest::mouseClick(editor->btnFechar, Qt::LeftButton);
            break;
        case Closing::Escape:
            QTest::keyClick(editor.get(), Qt::Key_Escape);
            break;
        case Closing::WindowCloseButton:
            editor->close();
            break;
        case Closing::Freed:
            break;
        }
        if (closing != Closing::Freed) {
            EXPECT_FALSE(editor->isVisible());
        }
        // As the main window frees its modal editor once it has closed.
        editor.reset();
    };
    // 48 stored ranges of 32-bit values (11 bytes each), stored in one go.
    TServidorGprs* server = Site("900");
    {
        TqvAlarmGprsList stored;
        for (int i = 0; i < 48; ++i) {
            auto* rule = new TqvAlarmGprs;
            rule->Instrumento = balcao;
            rule->Sequencia = i + 1;
            rule->Ativo = true;
            rule->MsgErro = "Faixa " + std::to_string(i);
            rule->Condicao->Sequenc = 1;
            rule->Condicao->TipoDado = GprsTypeInt32;
            rule->Condicao->PosPacote = 6;
            rule->Condicao->Operacao = GprsOpInsideInclusive;
            rule->Condicao->ValComp1 = -i;
            rule->Condicao->ValComp2 = 70000 + i;
            stored.Add(rule);
        }
        EXPECT_TRUE(db->ReplaceGprsAlarms(*server, stored)) << db->GetLastError();
        for (std::int32_t i = 0; i < stored.Count(); ++i)
            delete stored.Get(i);
    }
    std::vector<StoredRule> ranges;
    for (int i = 0; i < 48; ++i)
        ranges.emplace_back(9, "Faixa " + std::to_string(i), GprsTypeInt32, 6, GprsOpInsideInclusive, -i, 70000 + i);
    auto sim = Connected(server);
    std::vector<StoredRule> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rule on the first instrument each time: every stored rule
        // after it takes a new place in the set, of more than 548 bytes in
        // three pages.
        auto editor = Open(server);
        const std::string name = "Quente " + std::to_string(expected.size());
        TfrmCadAlarmeGprs* row = NewRow(*editor, QString::fromStdString(name));
        ChooseVariable(row, Temperatura);
        TypeValue(row->edtValor1, "7.5");
        expected.emplace_back(5, name, GprsTypeInt16, 8, GprsOpEqual, 75, 0);
        std::vector<StoredRule> all = expected;
        all.insert(all.end(), ranges.begin(), ranges.end());

        const std::size_t before = sim->FromViewer().size();
        sim->Command("hold " + std::to_string(c.answered));
        boxes.Boxes.clear();
        QTest::mouseClick(editor->btnEnviarAlarmes, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return sim->FromViewer().size() > before + c.answered; }));
        EXPECT_EQ(sim->FromViewer().back().Command, c.awaited);
        close(editor, c.closing);
        sim->Command("release");

        // The transfer goes on without the window, to the end the window
        // would have given it.
        EXPECT_TRUE(WaitForBox(5000));
        EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {
                                   {mtWarning, server->Name, "Alarm configurations successfully sent!"}}));
        gprs::Pump(100);
        const std::vector<int> commands = sim->ViewerCommands();
        EXPECT_EQ(std::vector<int>(commands.begin() + static_cast<std::ptrdiff_t>(before), commands.end()),
                  (std::vector<int> {11, 12, 13, 14, 17}));
        EXPECT_EQ(StoredRules(server), all);
        std::size_t length = 0;
        const std::string set = StoredSetHex(server, manager->FrameLengths(), length);
        EXPECT_GT(length, 2 * GprsAlarmPageSize);
        const std::vector<std::string> written = sim->With("RULES ");
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_EQ(written.empty() ? "" : written.back(), set);
        EXPECT_FALSE(waitDialogUp());
        EXPECT_EQ(server->CurrentOperation(), 0);
        EXPECT_FALSE(server->NextStep());
        EXPECT_FALSE(server->StepError());
        EXPECT_FALSE(server->PendingAction());
    }

    // A read goes on as well and leaves configuration mode; the data file
    // keeps what it had. What it read went with the window: it is not told
    // as done.
    std::vector<StoredRule> all = expected;
    all.insert(all.end(), ranges.begin(), ranges.end());
    auto editor = Open(server);
    const std::size_t before = sim->FromViewer().size();
    sim->Command("hold 1");
    boxes.Boxes.clear();
    QTest::mouseClick(editor->btnLerAlarmes, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return sim->FromViewer().size() > before + 1; }));
    EXPECT_EQ(sim->FromViewer().back().Command, 7);
    close(editor, Closing::Escape);
    sim->Command("release");
    EXPECT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0 && !waitDialogUp(); }, 5000));
    gprs::Pump(100);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {}));
    EXPECT_EQ(manager->KeptRuleTransfers(), 0u);
    const std::vector<int> commands = sim->ViewerCommands();
    ASSERT_GT(commands.size(), before);
    EXPECT_EQ(commands[before], 11);
    EXPECT_EQ(commands[before + 1], 7);
    EXPECT_EQ(commands.back(), 17);
    EXPECT_EQ(StoredRules(server), all);
    EXPECT_FALSE(waitDialogUp());
    EXPECT_EQ(server->CurrentOperation(), 0);
    EXPECT_FALSE(server->NextStep());
}

TEST_F(ConfigAlarmesGprsTest, AKeptSendCutShortIsToldUnderItsServersNameUnlessTheUserCancelledIt)
{
    // Cut short at its entry it was not sent; at its one page, which went
    // out unanswered, the module may hold the set.
    const char* notSent = "Error sending alarm configurations!";
    const char* unconfirmed = "The QVGPRS did not confirm the alarm configurations sent. Read the alarms from the "
                              "QVGPRS to know which ones it holds.";
    struct Case {
        const char* name;
        int answered; // before the module holds its answer: the entry's, or its one page's
        std::function<void(gprs::GprsSim&)> act;
        const char* told;
    };
    const Case cases[] = {
        {"the wait cancelled", 0, [this](gprs::GprsSim&) { window.lastProgress->Cancel(); }, nullptr},
        {"another sleeping module woken", 1,
         [this](gprs::GprsSim&) { ASSERT_TRUE(AddServer("Nova", "", "9")->Connect()); }, unconfirmed},
        {"its link lost", 1, [](gprs::GprsSim& sim) { sim.Command("close"); }, unconfirmed},
        {"its link lost at the entry", 0, [](gprs::GprsSim& sim) { sim.Command("close"); }, notSent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = Site(std::string("61") + std::to_string(&c - cases));
        AddRule(camara, 1, GprsOpGreater, "Antiga", GprsTypeInt16, 8, 50);
        const std::vector<StoredRule> stored = StoredRules(server);
        auto sim = Connected(server);
        CloseDuringSend(server, *sim, c.answered);
        boxes.Boxes.clear();
        c.act(*sim);
        sim->Command("release");
        ASSERT_TRUE(WaitUntil([&] { return manager->KeptRuleTransfers() == 0; }, 5000));
        gprs::Pump(300);
        using Boxes = std::vector<std::tuple<TMsgDlgType, std::string, std::string>>;
        EXPECT_EQ(TakeBoxes(), (c.told ? Boxes {{mtError, server->Name, c.told}} : Boxes()));
        EXPECT_FALSE(manager->KeepsRuleTransferOf(server, false));
        EXPECT_EQ(server->CurrentOperation(), 0);
        EXPECT_EQ(StoredRules(server), stored);
        manager->CancelWait();
        if (c.told)
            continue;
        // The server's editor opens again, and sends.
        auto editor = Open(server);
        EXPECT_EQ(editor->lstInstrumentos->item(0)->text(), QStringLiteral("Camara (1)"));
        ChooseVariable(NewRow(*editor, "Nova"), Temperatura);
        EXPECT_EQ(Send(*editor), "Alarm configurations successfully sent!");
        EXPECT_EQ(StoredRules(server).size(), 2u);
    }
}

TEST_F(ConfigAlarmesGprsTest, ACancelOnceTheLastPageWentOutTellsWhatTheModuleTook)
{
    // The one page of the set is on the wire when the user cancels the wait:
    // the window stays, says it awaits the answer and offers Cancel again;
    // the module's answer decides, and the data file follows it. A second
    // Cancel stops waiting: nobody knows which set the module keeps, and
    // the user is told to read it.
    struct Case {
        const char* name;
        const char* scenario;
        bool secondCancel;
        const char* told;
        bool stored;
    };
    const Case cases[] = {
        {"taken", "{}", false, "Alarm configurations successfully sent!", true},
        {"refused", R"({"refuse": [6]})", false, "Error sending alarm configurations!", false},
        {"a second Cancel", "{}", true,
         "The QVGPRS did not confirm the alarm configurations sent. Read the alarms from the QVGPRS to know which "
         "ones it holds.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = Site(std::string("62") + std::to_string(&c - cases));
        AddRule(camara, 1, GprsOpGreater, "Antiga", GprsTypeInt16, 8, 50);
        auto sim = Connected(server, c.scenario);
        auto editor = Open(server);
        ChooseVariable(NewRow(*editor, "Quente"), Temperatura);
        sim->Command("hold 1");
        boxes.Boxes.clear();
        QTest::mouseClick(editor->btnEnviarAlarmes, Qt::LeftButton);
        ASSERT_TRUE(sim->WaitForViewer(6));
        const std::size_t logged = window.progressLog.size();
        window.lastProgress->Cancel();
        EXPECT_TRUE(boxes.Boxes.empty());
        EXPECT_NE(server->CurrentOperation(), 0);
        EXPECT_EQ(manager->AwaitedServer(), server);
        const std::vector<std::string> since(window.progressLog.begin() + static_cast<std::ptrdiff_t>(logged),
                                             window.progressLog.end());
        ASSERT_EQ(since, (std::vector<std::string> {
                             "cancel shown", "key -1",
                             "message Waiting for the QVGPRS to answer what was already sent..."}));
        if (c.secondCancel) {
            window.lastProgress->Cancel();
            EXPECT_EQ(manager->AwaitedServer(), nullptr);
        }
        sim->Command("release");
        ASSERT_TRUE(WaitForBox());
        EXPECT_EQ(boxes.Boxes.back().Text, c.told);
        EXPECT_EQ(boxes.Boxes.back().Type, c.stored ? mtWarning : mtError);
        ASSERT_TRUE(sim->WaitForViewer(17));
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
        EXPECT_EQ(StoredRules(server).size(), c.stored ? 2u : 1u);
        EXPECT_EQ(boxes.Boxes.size(), 1u);
    }
}

TEST_F(ConfigAlarmesGprsTest, TheSendFunctionDialogOpenedDuringAKeptSendTakesNothingOfIt)
{
    TServidorGprs* server = Site("620");
    auto sim = Connected(server);
    CloseDuringSend(server, *sim);
    boxes.Boxes.clear();
    const std::size_t before = sim->FromViewer().size();
    {
        TfrmParametros dialog;
        dialog.SetInstrumento(camara);
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {
                                   {mtWarning, server->Name, "Another process is in progress. Please wait..."}}));
        EXPECT_FALSE(dialog.btnEnviar->isEnabled());
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible());
    }
    // Neither the dialog's configuration mode nor its leaving went out.
    gprs::Pump(300);
    EXPECT_EQ(sim->FromViewer().size(), before);

    sim->Command("release");
    ASSERT_TRUE(WaitForBox(5000));
    EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {
                               {mtWarning, server->Name, "Alarm configurations successfully sent!"}}));
    gprs::Pump(100);
    EXPECT_EQ(Sent(*sim), (std::vector<int> {11, 6, 17}));
    EXPECT_EQ(StoredRules(server), (std::vector<StoredRule> {{5, "Quente", GprsTypeInt16, 8, GprsOpEqual, 75, 0}}));
    std::size_t length = 0;
    const std::string set = StoredSetHex(server, manager->FrameLengths(), length);
    EXPECT_EQ(sim->With("RULES "), std::vector<std::string> {set});
    EXPECT_EQ(manager->KeptRuleTransfers(), 0u);
    EXPECT_FALSE(server->NextStep());
    EXPECT_EQ(server->CurrentOperation(), 0);
}

TEST_F(ConfigAlarmesGprsTest, RowsAreAddedMovedAndRemovedAmongTheirInstrumentsRules)
{
    TServidorGprs* server = Site("300");
    auto editor = Open(server);
    EXPECT_FALSE(editor->btnRemove->isEnabled());
    TfrmCadAlarmeGprs* a = NewRow(*editor, "A");
    TfrmCadAlarmeGprs* b = NewRow(*editor, "B");
    ChooseInstrument(*editor, 1);
    TfrmCadAlarmeGprs* other = NewRow(*editor, "Outro");
    // A new row: no description, "=", values 0, the variable at position 0
    // (none on either model).
    EXPECT_EQ(other->btnCondicao->Caption(), "=");
    EXPECT_EQ(other->edtValor1->text(), QStringLiteral("0.0"));
    EXPECT_FALSE(other->edtValor2->isVisible());
    ChooseInstrument(*editor, 0);
    TfrmCadAlarmeGprs* c = NewRow(*editor, "C");
    auto shown = [&] {
        std::vector<std::string> texts;
        for (TfrmCadAlarmeGprs* row : editor->ShownRows())
            texts.push_back(row->edtDescricao->Text());
        return texts;
    };
    EXPECT_EQ(shown(), (std::vector<std::string> {"A", "B", "C"}));
    // C is last of its instrument: down does nothing.
    EXPECT_TRUE(editor->btnUp->isEnabled());
    EXPECT_FALSE(editor->btnDown->isEnabled());
    QTest::mouseClick(editor->btnUp, Qt::LeftButton);
    QTest::mouseClick(editor->btnUp, Qt::LeftButton);
    EXPECT_EQ(shown(), (std::vector<std::string> {"C", "A", "B"}));
    EXPECT_FALSE(editor->btnUp->isEnabled());
    QTest::mouseClick(editor->btnUp, Qt::LeftButton);
    EXPECT_EQ(shown(), (std::vector<std::string> {"C", "A", "B"}));
    QTest::mouseClick(editor->btnDown, Qt::LeftButton);
    EXPECT_EQ(shown(), (std::vector<std::string> {"A", "C", "B"}));
    // The rules follow their rows; the other instrument's rule stays where it was.
    std::vector<TqvAlarmGprs*> rules;
    for (std::int32_t i = 0; i < editor->Alarmes.Count(); ++i)
        rules.push_back(editor->Alarmes.Get(i));
    EXPECT_EQ(rules, (std::vector<TqvAlarmGprs*> {a->Alarme, c->Alarme, b->Alarme, other->Alarme}));

    // The arrow keys move the selection within the instrument.
    a->edtDescricao->setFocus();
    EXPECT_EQ(editor->LinhaSelecionada, a);
    QTest::keyClick(a->edtDescricao, Qt::Key_Down);
    EXPECT_EQ(editor->LinhaSelecionada, c);
    EXPECT_TRUE(c->edtDescricao->hasFocus());
    EXPECT_FALSE(a->Selecionada);
    QTest::keyClick(c->edtDescricao, Qt::Key_Up);
    QTest::keyClick(a->edtDescricao, Qt::Key_Up);
    EXPECT_EQ(editor->LinhaSelecionada, a);

    // Removing selects the next row of the instrument, else the previous one.
    QTest::mouseClick(editor->btnRemove, Qt::LeftButton);
    EXPECT_EQ(editor->LinhaSelecionada, c);
    EXPECT_EQ(shown(), (std::vector<std::string> {"C", "B"}));
    EXPECT_EQ(editor->Alarmes.Count(), 3);
    EXPECT_EQ(editor->lstInstrumentos->item(0)->text(), QStringLiteral("Camara (2)"));
    QTest::mouseClick(editor->btnDown, Qt::LeftButton);
    QTest::mouseClick(editor->btnRemove, Qt::LeftButton);
    EXPECT_EQ(editor->LinhaSelecionada, b);
    QTest::mouseClick(editor->btnRemove, Qt::LeftButton);
    EXPECT_EQ(editor->LinhaSelecionada, nullptr);
    EXPECT_FALSE(editor->btnRemove->isEnabled());
    EXPECT_EQ(editor->lstInstrumentos->item(0)->text(), QStringLiteral("Camara"));
    EXPECT_EQ(editor->lstInstrumentos->item(1)->text(), QStringLiteral("Balcao (1)"));
}

TEST_F(ConfigAlarmesGprsTest, ARowShowsWhatItsConditionAndVariableNeed)
{
    TServidorGprs* server = Site("400");
    auto editor = Open(server);
    TfrmCadAlarmeGprs* row = NewRow(*editor, "Faixa");
    ChooseVariable(row, Temperatura);
    ChooseCondition(row, InsideInclusive);
    EXPECT_EQ(row->btnCondicao->Caption(), "><=");
    EXPECT_TRUE(row->edtValor2->isVisible());
    EXPECT_TRUE(row->lblAte->isVisible());
    TypeValue(row->edtValor2, "12.5");
    row->StoreToAlarm();
    EXPECT_EQ(row->Alarme->Condicao->Operacao, GprsOpInsideInclusive);
    EXPECT_EQ(row->Alarme->Condicao->ValComp2, 125);
    // Back to "=": the second value goes, and what it stored stays.
    ChooseCondition(row, Equal);
    EXPECT_FALSE(row->edtValor2->isVisible());
    EXPECT_FALSE(row->lblAte->isVisible());
    TypeValue(row->edtValor2, "99");
    row->StoreToAlarm();
    EXPECT_EQ(row->Alarme->Condicao->Operacao, GprsOpEqual);
    EXPECT_EQ(row->Alarme->Condicao->ValComp2, 125);
    // The menu checks the condition shown.
    QTest::mouseClick(row->btnCondicao, Qt::LeftButton);
    EXPECT_TRUE(row->pmCondicoes->Item(Equal)->isChecked());
    EXPECT_FALSE(row->pmCondicoes->Item(InsideInclusive)->isChecked());
    EXPECT_EQ(TbsSkinPopupMenu::Caption(row->pmCondicoes->Item(InsideInclusive)), "><= Inter-range (inclusive)");
    row->pmCondicoes->hide();
    // A digital variable: "=" only, on or off with the variable's mask.
    ChooseCondition(row, Greater);
    ChooseVariable(row, Out1);
    EXPECT_EQ(row->btnCondicao->Caption(), "=");
    EXPECT_FALSE(row->btnCondicao->isEnabled());
    row->StoreToAlarm();
    EXPECT_EQ(row->Alarme->Condicao->Operacao, GprsOpOn);
    EXPECT_EQ(row->Alarme->Condicao->ValComp1, 1);
    // A value typed with two decimals on a one-decimal variable is cut.
    ChooseVariable(row, Temperatura);
    EXPECT_TRUE(row->btnCondicao->isEnabled());
    TypeValue(row->edtValor1, "-7.99");
    row->StoreToAlarm();
    EXPECT_EQ(row->Alarme->Condicao->ValComp1, -79);
}

// The wheel turned over the rule list scrolls it, wherever the pointer
// stops: over a row's variable or on/off choice that the user is not
// editing it changes nothing and takes no focus (a choice changed unseen
// goes to the module with the next send). A choice being edited, with the
// keyboard, takes the wheel as a combo box does.
TEST_F(ConfigAlarmesGprsTest, TheWheelOverAChoiceNotBeingEditedScrollsTheListAndChangesNothing)
{
    TServidorGprs* server = Site("410");
    auto editor = Open(server);
    std::vector<TfrmCadAlarmeGprs*> rows;
    for (int i = 0; i < 12; ++i) {
        rows.push_back(NewRow(*editor, QStringLiteral("R%1").arg(i)));
        ChooseVariable(rows.back(), i == 1 ? Out1 : Temperatura);
    }
    QScrollBar* bar = editor->scrollAlarmes->verticalScrollBar();
    ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0; }));
    // A wheel turned towards the user, over the middle of the control.
    auto turn = [](QWidget* target) {
        const QPointF at = QRectF(target->rect()).center();
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    };
    const struct {
        const char* what;
        QComboBox* choice;
        bool editing;
    } cases[] = {
        {"the variable of a row not being edited", rows[0]->cmbVariavel, false},
        {"the on/off state of a row not being edited", rows[1]->cbLigDeslig, false},
        {"the variable being edited", rows[0]->cmbVariavel, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setValue(0);
        ASSERT_TRUE(c.choice->isVisible());
        QWidget* keyboard = c.editing ? static_cast<QWidget*>(c.choice) : rows[5]->edtDescricao;
        keyboard->setFocus();
        ASSERT_TRUE(keyboard->hasFocus());
        const int chosen = c.choice->currentIndex();
        turn(c.choice);
        if (c.editing) {
            EXPECT_EQ(c.choice->currentIndex(), chosen + 1);
            EXPECT_EQ(bar->value(), 0);
        } else {
            EXPECT_EQ(c.choice->currentIndex(), chosen);
            EXPECT_FALSE(c.choice->hasFocus());
            EXPECT_GT(bar->value(), 0);
        }
    }
    // What a send would store: the rules as chosen, but the one edited.
    for (TfrmCadAlarmeGprs* row : rows)
        row->StoreToAlarm();
    EXPECT_EQ(rows[0]->Alarme->Condicao->Operacao, GprsOpOn);
    EXPECT_EQ(rows[1]->Alarme->Condicao->Operacao, GprsOpOn);
    EXPECT_EQ(rows[1]->cbLigDeslig->currentIndex(), 0);
    EXPECT_EQ(rows[2]->Alarme->Condicao->Operacao, GprsOpEqual);
}

TEST_F(ConfigAlarmesGprsTest, AValueKeepsItsExactDigitsThroughChangesOfVariableAndIsStoredAsItShows)
{
    // Three numeric variables of 2, 1 and 0 decimals, each at its own position.
    enum { Hundredths = 0, Tenths = 1, Whole = 2, Typing = -1 };
    TqvAlarmVariaveisGprsList variables;
    variables.Add(new TqvAlarmVariavelGprs("Centesimos", GprsTypeInt16, 6, 2));
    variables.Add(new TqvAlarmVariavelGprs("Decimos", GprsTypeInt16, 8, 1));
    variables.Add(new TqvAlarmVariavelGprs("Inteiros", GprsTypeInt16, 10, 0));
    const std::int32_t positions[] = {6, 8, 10};

    // A variable chosen (and what both value edits then show), or a value
    // typed into both.
    struct Step {
        int variable;
        const char* text;
    };
    struct Case {
        const char* name;
        int loadedVariable;
        std::int32_t loadedValue; // both compare values of a stored range rule
        std::vector<Step> steps;
        std::int32_t stored;
    };
    const std::vector<Case> cases = {
        // Sent as it was stored.
        {"stored, unedited", Hundredths, 29, {}, 29},
        // The exact value stays through a change of variable; shown at each
        // variable's decimals, and stored as shown at the last one's.
        {"stored, there and back", Hundredths, 29, {{Tenths, "0.3"}, {Hundredths, "0.29"}}, 29},
        {"typed, through fewer decimals and none",
         Tenths,
         0,
         {{Hundredths, "0.00"}, {Typing, "0.29"}, {Tenths, "0.3"}, {Whole, "0"}, {Hundredths, "0.29"}},
         29},
        {"negative through none", Hundredths, -29, {{Whole, "0"}, {Hundredths, "-0.29"}}, -29},
        {"rounded on the way, exact at the end",
         Tenths,
         0,
         {{Hundredths, "0.00"}, {Typing, "12.55"}, {Tenths, "12.6"}, {Whole, "13"}, {Hundredths, "12.55"}},
         1255},
        // A value with more decimals than the variable chosen at the send
        // takes is stored as it shows at that variable's decimals.
        {"sent on fewer decimals", Hundredths, 29, {{Tenths, "0.3"}}, 3},
        {"negative, sent on fewer decimals", Hundredths, -29, {{Tenths, "-0.3"}}, -3},
        {"a half, sent on fewer decimals", Hundredths, 25, {{Tenths, "0.3"}}, 3},
        {"a negative half, sent on fewer decimals", Hundredths, -25, {{Tenths, "-0.3"}}, -3},
        {"sent on none", Hundredths, 150, {{Whole, "2"}}, 2},
        {"sent on fewer decimals, through more", Tenths, 0,
         {{Hundredths, "0.00"}, {Typing, "12.55"}, {Tenths, "12.6"}}, 126},
        // What is typed replaces the value, even a text typed again as it
        // shows.
        {"typed over a loaded value", Hundredths, 29, {{Typing, "0.3"}}, 30},
        {"retyped as shown after a change", Hundredths, 29,
         {{Tenths, "0.3"}, {Typing, "0.3"}, {Hundredths, "0.30"}}, 30},
        {"typed after a change replaces the value",
         Hundredths,
         29,
         {{Tenths, "0.3"}, {Typing, "0.7"}, {Hundredths, "0.70"}, {Tenths, "0.7"}},
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TqvAlarmGprs rule;
        rule.Ativo = true;
        rule.Condicao->TipoDado = GprsTypeInt16;
        rule.Condicao->PosPacote = static_cast<std::uint8_t>(positions[c.loadedVariable]);
        rule.Condicao->Operacao = GprsOpInsideInclusive;
        rule.Condicao->ValComp1 = c.loadedValue;
        rule.Condicao->ValComp2 = c.loadedValue;
        TfrmCadAlarmeGprs row;
        row.Variaveis = &variables;
        row.SetAlarm(&rule);
        row.show();
        ASSERT_EQ(row.cmbVariavel->currentIndex(), c.loadedVariable);
        ASSERT_TRUE(row.edtValor2->isVisible());
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.text);
            if (step.variable == Typing) {
                TypeValue(row.edtValor1, step.text);
                TypeValue(row.edtValor2, step.text);
                continue;
            }
            ChooseVariable(&row, step.variable);
            EXPECT_EQ(row.edtValor1->text().toStdString(), step.text);
            EXPECT_EQ(row.edtValor2->text().toStdString(), step.text);
        }
        row.StoreToAlarm();
        EXPECT_EQ(row.ValueError(), std::nullopt);
        EXPECT_EQ(rule.Condicao->ValComp1, c.stored);
        EXPECT_EQ(rule.Condicao->ValComp2, c.stored);
    }

    // A value that is no number stays as typed through a change, and is
    // told at the send as typed.
    TqvAlarmGprs rule;
    rule.Condicao->PosPacote = 6;
    TfrmCadAlarmeGprs row;
    row.Variaveis = &variables;
    row.SetAlarm(&rule);
    row.show();
    TypeValue(row.edtValor1, "-");
    ChooseVariable(&row, Tenths);
    EXPECT_EQ(row.edtValor1->text().toStdString(), "-");
    row.StoreToAlarm();
    EXPECT_EQ(row.ValueError(), "-");
}

TEST_F(ConfigAlarmesGprsTest, LoadedRulesShowTheValuesTheModuleChecksAndGoBackUnchanged)
{
    // Whole volts (model 24, at 16), tenths (model 12, at 8) and hundredths
    // (model 27, at 6).
    TServidorGprs* server = AddServer("Loja 600", "600", "600");
    TInstrumento* tensao = AddInstrument(server, 3, 24, "Tensao");
    camara = AddInstrument(server, 5, 12, "Camara");
    balcao = AddInstrument(server, 9, 27, "Balcao");
    viewers[24].frameLength = 64;
    // Stored ranges, and what their two value edits show.
    struct Case {
        TInstrumento* instrument;
        int position;
        std::int32_t value1, value2;
        const char* shown1;
        const char* shown2;
    };
    const std::vector<Case> cases = {
        {tensao, 16, 0, 220, "0", "220"},
        {tensao, 16, -5, 32767, "-5", "32767"},
        {camara, 8, 29, 1235, "2.9", "123.5"},
        {camara, 8, -5, -2000, "-0.5", "-200.0"},
        {balcao, 6, 29, 1235, "0.29", "12.35"},
        {balcao, 6, -5, -1235, "-0.05", "-12.35"},
        {balcao, 6, 25, -32768, "0.25", "-327.68"},
        {balcao, 6, 0, 150, "0.00", "1.50"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        AddRule(cases[i].instrument, static_cast<std::int32_t>(i + 1), GprsOpInsideInclusive,
                "Regra " + std::to_string(i), GprsTypeInt16, cases[i].position, cases[i].value1, cases[i].value2);
    const std::vector<StoredRule> stored = StoredRules(server);
    auto sim = Connected(server);
    auto editor = Open(server);

    std::size_t next = 0;
    for (int instrument = 0; instrument < 3; ++instrument) {
        ChooseInstrument(*editor, instrument);
        for (TfrmCadAlarmeGprs* row : editor->ShownRows()) {
            ASSERT_LT(next, cases.size());
            const Case& c = cases[next++];
            SCOPED_TRACE(row->edtDescricao->Text());
            EXPECT_EQ(row->Alarme->Instrumento, c.instrument);
            EXPECT_EQ(row->edtValor1->text().toStdString(), c.shown1);
            EXPECT_EQ(row->edtValor2->text().toStdString(), c.shown2);
        }
    }
    EXPECT_EQ(next, cases.size());

    // Sent unedited, the module gets the very values stored before.
    EXPECT_EQ(Send(*editor), "Alarm configurations successfully sent!");
    EXPECT_EQ(StoredRules(server), stored);
    std::size_t length = 0;
    const std::string set = StoredSetHex(server, manager->FrameLengths(), length);
    ASSERT_EQ(sim->With("RULES ").size(), 1u);
    EXPECT_EQ(sim->With("RULES ")[0], set);
}

TEST_F(ConfigAlarmesGprsTest, ARowShowsEachRuleItLoadsAtThatRulesVariablesDecimals)
{
    TqvAlarmVariaveisGprsList variables;
    variables.Add(new TqvAlarmVariavelGprs("Centesimos", GprsTypeInt16, 6, 2));
    variables.Add(new TqvAlarmVariavelGprs("Inteiros", GprsTypeInt16, 10, 0));
    // One row loads these rules in turn; the user chooses the whole
    // variable after the first, which the next rules do not inherit.
    struct Load {
        int position;
        std::int32_t value;
        const char* shown;
    };
    const std::vector<Load> loads = {
        {6, -1235, "-12.35"},
        {10, 29, "29"},
        // No variable at that position: the stored number, with one decimal.
        {20, -29, "-29.0"},
        {6, 5, "0.05"},
    };
    TfrmCadAlarmeGprs row;
    row.Variaveis = &variables;
    std::vector<std::unique_ptr<TqvAlarmGprs>> rules;
    for (const Load& load : loads) {
        SCOPED_TRACE(load.shown);
        auto& rule = rules.emplace_back(std::make_unique<TqvAlarmGprs>());
        rule->Condicao->TipoDado = GprsTypeInt16;
        rule->Condicao->PosPacote = static_cast<std::uint8_t>(load.position);
        rule->Condicao->Operacao = GprsOpInsideInclusive;
        rule->Condicao->ValComp1 = load.value;
        rule->Condicao->ValComp2 = load.value;
        row.SetAlarm(rule.get());
        EXPECT_EQ(row.edtValor1->text().toStdString(), load.shown);
        EXPECT_EQ(row.edtValor2->text().toStdString(), load.shown);
        if (rules.size() == 1) {
            ChooseVariable(&row, 1);
            EXPECT_EQ(row.edtValor1->text().toStdString(), "-12");
        }
    }
}

TEST_F(ConfigAlarmesGprsTest, AServerWithoutInstrumentsSendsTheEmptySet)
{
    TServidorGprs* server = AddServer("Vazia", "500", "500");
    auto sim = Connected(server);
    auto editor = Open(server);
    EXPECT_EQ(editor->lstInstrumentos->count(), 0);
    for (QPushButton* button : {editor->btnAdd, editor->btnRemove, editor->btnUp, editor->btnDown})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(Send(*editor), "Alarm configurations successfully sent!");
    EXPECT_EQ(sim->With("RULES "), std::vector<std::string> {"ff"});
}

TEST_F(ConfigAlarmesGprsTest, TheRuleLimitAndTheModulesRoomAreKeptBeforeAnythingIsSent)
{
    TServidorGprs* server = Site("600");
    // 128 stored rules: none more can be added, on any instrument.
    for (int i = 0; i < 128; ++i)
        AddRule(balcao, i + 1, GprsOpInsideInclusive, "Faixa " + std::to_string(i), GprsTypeInt16, 6, -i, i);
    auto sim = Connected(server);
    auto editor = Open(server);
    EXPECT_FALSE(editor->btnAdd->isEnabled());
    EXPECT_FALSE(editor->btnNovoAlarme->isEnabled());
    ChooseInstrument(*editor, 1);
    EXPECT_FALSE(editor->btnAdd->isEnabled());
    EXPECT_EQ(editor->ShownRows().size(), 128u);
    // They fit (7 bytes each): sent in four pages.
    EXPECT_EQ(Send(*editor), "Alarm configurations successfully sent!");
    EXPECT_EQ(Sent(*sim), (std::vector<int> {11, 12, 13, 13, 14, 17}));

    // 230 stored ones do not fit the module's 1584 bytes: refused, nothing
    // goes out and the stored set stays.
    TServidorGprs* full = Site("601");
    for (int i = 0; i < 230; ++i)
        AddRule(balcao, i + 1, GprsOpInsideInclusive, "Faixa " + std::to_string(i), GprsTypeInt16, 6, -i, i);
    auto fullSim = Connected(full);
    auto fullEditor = Open(full);
    const std::string message = Send(*fullEditor);
    EXPECT_EQ(message.rfind("Error sending alarm configurations!\n\n", 0), 0u) << message;
    EXPECT_NE(message.find("1584"), std::string::npos) << message;
    EXPECT_EQ(boxes.Boxes.back().Type, mtError);
    gprs::Pump(300);
    EXPECT_EQ(Sent(*fullSim), std::vector<int> {});
    EXPECT_EQ(StoredRules(full).size(), 230u);
    EXPECT_EQ(fullEditor->Alarmes.Count(), 230);
    EXPECT_TRUE(fullEditor->btnEnviarAlarmes->isEnabled());
}

TEST_F(ConfigAlarmesGprsTest, ReadingDropsRulesOfAddressesTheServerDoesNotHave)
{
    // Address 5 with one "> 2.5" rule, address 7 (not an instrument here)
    // with one rule, and the end.
    TServidorGprs* server = Site("700");
    auto sim = Connected(server, R"({"rules": "050c230200000000030805001907062302000000000308050019ff"})");
    auto editor = Open(server);
    boxes.Boxes.clear();
    QTest::mouseClick(editor->btnLerAlarmes, Qt::LeftButton);
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(boxes.Boxes.back().Text, "Reading operation successful!");
    ASSERT_EQ(editor->Alarmes.Count(), 1);
    EXPECT_EQ(editor->Alarmes.Get(0)->Instrumento, camara);
    EXPECT_EQ(editor->lstInstrumentos->item(0)->text(), QStringLiteral("Camara (1)"));
    ASSERT_EQ(editor->ShownRows().size(), 1u);
    EXPECT_EQ(editor->ShownRows()[0]->edtValor1->text(), QStringLiteral("2.5"));
    EXPECT_EQ(editor->ShownRows()[0]->btnCondicao->Caption(), ">");
}

TEST_F(ConfigAlarmesGprsTest, TheHiddenEditorResendsTheStoredRulesAndFreesItself)
{
    TServidorGprs* server = Site("800");
    AddRule(camara, 1, GprsOpGreater, "Quente", GprsTypeInt16, 8, 75);
    AddRule(balcao, 2, GprsOpLess, "Fria", GprsTypeInt16, 6, -150);
    auto sim = Connected(server);
    TGprsDialogs real;
    manager->SetDialogs(&real);
    ASSERT_TRUE(real.SendRulesFromEditor(server));
    ASSERT_EQ(real.HiddenEditors().size(), 1u);
    EXPECT_FALSE(real.HiddenEditors()[0]->isVisible());
    ASSERT_TRUE(WaitForBox());
    EXPECT_EQ(boxes.Boxes.back().Text, "Alarm configurations successfully sent!");
    EXPECT_TRUE(WaitUntil([&] { return real.HiddenEditors().empty(); }));
    EXPECT_EQ(StoredRules(server), (std::vector<StoredRule> {{5, "Quente", GprsTypeInt16, 8, GprsOpGreater, 75, 0},
                                                             {9, "Fria", GprsTypeInt16, 6, GprsOpLess, -150, 0}}));
    EXPECT_EQ(Sent(*sim), (std::vector<int> {11, 6, 17}));
    EXPECT_FALSE(server->NextStep());

    // A stored rule the editor refuses sends nothing: the module, out of
    // configuration mode, gets nothing more.
    boxes.Boxes.clear();
    AddRule(camara, 3, GprsOpGreater, "", GprsTypeInt16, 8, 75);
    ASSERT_TRUE(real.SendRulesFromEditor(server));
    EXPECT_EQ(TakeBoxes(), (std::vector<std::tuple<TMsgDlgType, std::string, std::string>> {
                               {mtError, kTitle, "The description field must be filled in!"}}));
    gprs::Pump(300);
    EXPECT_EQ(Sent(*sim), (std::vector<int> {11, 6, 17}));
    EXPECT_EQ(server->CurrentOperation(), 0);
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return real.HiddenEditors().empty();
    }));
    manager->SetDialogs(&dialogs);
}
