#pragma once

// What the tests of the GPRS windows share: the module server against
// tools/gprs-sim (the comm tests' fixture) with the globals the windows
// reach: the data file, the module server, the model registry and a global
// data module in English; and a user's hand in the alarm-rule editor.
#include "comm/GprsServerManager.h"
#include "core/ManipulaDadosDB.h"
#include "core/UdmGlobal.h"
#include "platform/Registry.h"
#include "tests/comm/GprsServerFixture.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinMenuButton.h"
#include "platform/bsSkinNumericEdit.h"
#include "platform/bsSkinPopupMenu.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CadAlarmeGprs.h"
#include "ui/ConfigAlarmesGprs.h"
#include "viewers/ManipulaModelosVwr.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace gprsui {

// Positions in a rule row's condition menu.
enum Condition { Equal = 0, Greater = 4, InsideInclusive = 6, OutsideExclusive = 9 };

// The instrument of that row of the editor's list, clicked.
inline void ChooseInstrument(TfrmConfigAlarmesGprs& editor, int index)
{
    QListWidget* list = editor.lstInstrumentos;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
    ASSERT_EQ(list->currentRow(), index);
}
// A new row of the editor, with its description typed.
inline TfrmCadAlarmeGprs* NewRow(TfrmConfigAlarmesGprs& editor, const QString& description)
{
    EXPECT_TRUE(editor.btnNovoAlarme->isEnabled());
    QTest::mouseClick(editor.btnNovoAlarme, Qt::LeftButton);
    TfrmCadAlarmeGprs* row = editor.Linhas.back();
    EXPECT_EQ(editor.LinhaSelecionada, row);
    EXPECT_TRUE(row->edtDescricao->hasFocus());
    QTest::keyClicks(row->edtDescricao, description);
    return row;
}
inline TfrmCadAlarmeGprs* NewRow(TfrmConfigAlarmesGprs& editor, const char* description)
{
    return NewRow(editor, QString::fromLatin1(description));
}
inline void ChooseVariable(TfrmCadAlarmeGprs* row, int index)
{
    row->cmbVariavel->setCurrentIndex(index);
    emit row->cmbVariavel->activated(index);
}
inline void ChooseCondition(TfrmCadAlarmeGprs* row, int item)
{
    QTest::mouseClick(row->btnCondicao, Qt::LeftButton);
    ASSERT_TRUE(row->pmCondicoes->isVisible());
    row->pmCondicoes->Item(item)->trigger();
    row->pmCondicoes->hide();
}
inline void TypeValue(TbsSkinNumericEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
inline void TypeValue(TbsSkinNumericEdit* edit, const char* text)
{
    TypeValue(edit, QString::fromLatin1(text));
}

class GprsWindowsTest : public gprs::GprsServerTest {
protected:
    void SetUp() override
    {
        RedirectRegistry(folders.Path() + QStringLiteral("/settings"));
        qputenv("XDG_DATA_HOME", (folders.Path() + QStringLiteral("/data")).toLocal8Bit());
        module = std::make_unique<TdmGlobal>();
        dmGlobal = module.get();
        module->CurrentLanguage = 2;
        gprs::GprsServerTest::SetUp();
        registry = std::make_unique<TManipulaModelos>(nullptr);
        ManipulaModelos = registry.get();
        ManipulaDadosDB = db.get();
        GprsServer = manager.get();
        // The frame lengths of the models the tests use.
        viewers[27].frameLength = 40;
    }
    void TearDown() override
    {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->inherits("QDialog"))
                windows.emplace_back(window);
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        GprsServer = nullptr;
        ManipulaDadosDB = nullptr;
        gprs::GprsServerTest::TearDown();
        ManipulaModelos = nullptr;
        registry.reset();
        dmGlobal = nullptr;
        module.reset();
        test::RedirectSettingsForRun();
    }

    // The server's rules as the data file holds them, placeholders left
    // out: (address, message, type, position, operation, value 1, value 2).
    using StoredRule = std::tuple<int, std::string, int, int, int, int, int>;
    std::vector<StoredRule> StoredRules(TServidorGprs* server)
    {
        TqvAlarmGprsList list;
        EXPECT_TRUE(db->LoadGprsAlarmsOfServer(*server, list)) << db->GetLastError();
        list.SortBySequence();
        std::vector<StoredRule> rules;
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            const TqvAlarmGprs& rule = *list.Get(i);
            const TqvAlarmCondicaoGprs& c = *rule.Condicao;
            if (c.Operacao != GprsOpPlaceholder)
                rules.emplace_back(rule.Instrumento->Address, rule.MsgErro, c.TipoDado, c.PosPacote, c.Operacao,
                                   c.ValComp1, c.ValComp2);
            delete list.Get(i);
        }
        return rules;
    }
    // The server's stored set in the module's byte form, as hex, and its
    // length in bytes.
    std::string StoredSetHex(TServidorGprs* server, const GprsFrameLengthOf& lengths, std::size_t& length)
    {
        TqvAlarmGprsList all;
        EXPECT_TRUE(db->LoadGprsAlarmsOfServer(*server, all)) << db->GetLastError();
        all.SortBySequence();
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(SerializeAlarms(all, lengths, bytes, error)) << error;
        for (std::int32_t i = 0; i < all.Count(); ++i)
            delete all.Get(i);
        length = bytes.size();
        return gprs::Hex(std::string(bytes.begin(), bytes.end()));
    }
    // The boxes shown since the last call, as (type, title, text).
    std::vector<std::tuple<TMsgDlgType, std::string, std::string>> TakeBoxes()
    {
        std::vector<std::tuple<TMsgDlgType, std::string, std::string>> shown;
        for (const TMessageBox& box : boxes.Boxes)
            shown.emplace_back(box.Type, box.Title, box.Text);
        boxes.Boxes.clear();
        return shown;
    }
    bool WaitForBox(int timeoutMs = 30000)
    {
        return test::WaitUntil([&] { return !boxes.Boxes.empty(); }, timeoutMs);
    }

    test::TempDir folders;
    std::unique_ptr<TdmGlobal> module;
    std::unique_ptr<TManipulaModelos> registry;
};

} // namespace gprsui
