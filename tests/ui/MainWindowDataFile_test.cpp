// The main window opening data files that are damaged, foreign or partly
// unreadable, as a careless user or an attacker hands them over: refused
// untouched before their password would be needed, or opened with the rows
// that read and the others named.
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorList.h"
#include "core/UConfiguracao.h"
#include "platform/QtText.h"
#include "tests/core/DataFileSupport.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/InterfaceUsuario.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using datafile::FileBytes;
using datafile::Shell;
using test::Child;
using test::OnNextModal;

const char* const kNotADataFile =
    "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o banco de dados.\nfile is not a database";

class MainWindowDataFileTest : public test::MainWindowTest {
protected:
    // Opens the file with a hand ready for a password prompt, which it
    // cancels; whether one was shown.
    bool OpenAsked(const std::string& path, bool* opened)
    {
        bool asked = false;
        QPointer<QTimer> hand = OnNextModal([&asked](QWidget* prompt) {
            asked = true;
            Child<QPushButton>(prompt, "Button2")->click();
        });
        *opened = form->OpenDataFile(path);
        delete hand.data();
        return asked;
    }
};

TEST_F(MainWindowDataFileTest, AProtectedFileWhoseSettingsDoNotReadIsRefusedWithoutOpening)
{
    for (const char* damage : {"update configuracao set pw_to_close = 'maybe';",
                               "update configuracao set versao = 'abc';"}) {
        SCOPED_TRACE(damage);
        const std::string path = MakeDataFile("guardada.vwr", 5005, "abc123", true);
        Shell(path, damage);
        const std::string before = FileBytes(path);
        script.Boxes.clear();

        bool opened = true;
        EXPECT_FALSE(OpenAsked(path, &opened));
        EXPECT_FALSE(opened);
        EXPECT_EQ(ManipulaDadosDB, nullptr);
        EXPECT_FALSE(form->actFileOptions->isEnabled());
        EXPECT_EQ(FromQString(form->windowTitle()), form->BaseCaption);
        ASSERT_EQ(script.Boxes.size(), 1u);
        EXPECT_EQ(script.Boxes[0].Type, mtError);
        EXPECT_EQ(script.Boxes[0].Title, form->BaseCaption);
        EXPECT_EQ(script.Boxes[0].Text, kNotADataFile);
        EXPECT_EQ(FileBytes(path), before);
        QFile::remove(QString::fromStdString(path));
    }
}

TEST_F(MainWindowDataFileTest, AForeignOrPartialFileIsRefusedUntouched)
{
    const std::string foreign = dir.File("agenda.vwr");
    Shell(foreign, "create table contatos (id integer primary key, nome text);"
                   "insert into contatos values (1, 'Ana');"
                   "create table configuracao (versao smallint not null, adm_name varchar(64), adm_email "
                   "varchar(50), adm_password varchar(32), pw_to_close char(1) not null);"
                   "insert into configuracao (versao, pw_to_close) values (8, '0');");
    const std::string partial = MakeDataFile("parcial.vwr", 5005);
    Shell(partial, "drop table servidor_gprs;");
    for (const std::string& path : {foreign, partial}) {
        SCOPED_TRACE(path);
        const std::string before = FileBytes(path);
        const std::string tables = Shell(path, "select name from sqlite_master order by name;");
        script.Boxes.clear();
        EXPECT_FALSE(form->OpenDataFile(path));
        EXPECT_EQ(ManipulaDadosDB, nullptr);
        EXPECT_EQ(form->tvwServidores->topLevelItemCount(), 0);
        ASSERT_EQ(script.Boxes.size(), 1u);
        EXPECT_EQ(script.Boxes[0].Type, mtError);
        EXPECT_EQ(script.Boxes[0].Text, kNotADataFile);
        // Closing the refused file wrote nothing either (no layout rows).
        EXPECT_TRUE(form->CloseDataFile());
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(Shell(path, "select name from sqlite_master order by name;"), tables);
    }
}

// A server or group row that does not convert hides only itself: the others
// are in the tree, and one box in the window's language names the skipped.
TEST_F(MainWindowDataFileTest, RowsThatDoNotConvertAreSkippedAndNamedOnceInTheWindowsLanguage)
{
    const struct {
        int language;
        const char* heading;
    } languages[] = {
        {2, "Rows of the data file that could not be read were skipped:"},
        {4, "Des lignes du fichier de donn\xE9" "es qui n\x92" "ont pas pu \xEAtre lues ont \xE9t\xE9 ignor\xE9" "es :"},
        {1, "Linhas do arquivo de dados que n\xE3o puderam ser lidas foram ignoradas:"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        FreeForm();
        UseLanguage(language.language);
        MakeForm();
        const std::string path = MakeDataFile("linhas" + std::to_string(language.language) + ".vwr", 5005);
        Shell(path, "insert into grupos values (1, 'Norte');"
                    "insert into grupos values (2, 'Sul');"
                    "insert into servidores values (2, 1, 'Centro', '1');"
                    "insert into servidor_local values (2, '10.0.0.2', 5005, 10, '', '');"
                    "insert into servidores values (3, 0, 'Porto', '1');"
                    "insert into servidor_local values (3, '10.0.0.3', 4294967297, 10, '', '');"
                    "insert into servidores values (4, 1, 'Modulo', '1');"
                    "insert into servidor_gprs values (4, '5511', 'cinco', '', '');"
                    "insert into grupos values (99999999999, 'Leste');");
        script.Boxes.clear();
        ASSERT_TRUE(form->OpenDataFile(path));
        ASSERT_EQ(form->Servers->Count(), 2);
        EXPECT_EQ(form->Servers->Get(0)->Name, "Centro");
        ASSERT_EQ(form->Groups->Count(), 2);
        // Top level: the two groups and the server without one.
        ASSERT_EQ(form->tvwServidores->topLevelItemCount(), 3);
        ASSERT_NE(form->Servers->Get(0)->TreeNode, nullptr);
        EXPECT_EQ(form->Servers->Get(0)->TreeNode->parent(), form->Groups->Get(0)->GetTreeNode());
        ASSERT_EQ(script.Boxes.size(), 1u);
        EXPECT_EQ(script.Boxes[0].Type, mtWarning);
        EXPECT_EQ(script.Boxes[0].Title, FromQString(form->windowTitle()));
        EXPECT_EQ(script.Boxes[0].Text, std::string(language.heading) +
                                            "\ngrupos id 99999999999 (Leste)"
                                            "\nservidor_local id 3 (Porto)\nservidor_gprs id 4 (Modulo)");
        EXPECT_TRUE(form->CloseDataFile());
    }
}

// A new data file holds the servers' passwords: the owner's only. An existing
// file keeps the mode its owner gave it through opening, saving and closing.
TEST_F(MainWindowDataFileTest, NewFilesAreTheOwnersOnlyAndExistingOnesKeepTheirMode)
{
    const mode_t oldMask = ::umask(022);
    const auto mode = [](const std::string& file) {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
    };
    const std::string fresh = dir.File("nova.vwr");
    ASSERT_TRUE(form->OpenDataFile(fresh));
    EXPECT_EQ(mode(fresh), 0600u);
    EXPECT_TRUE(form->CloseDataFile());

    const std::string shared = MakeDataFile("equipe.vwr", 5005);
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    ASSERT_TRUE(form->OpenDataFile(shared));
    TGrupoServidor group;
    group.Name = "Norte";
    ASSERT_TRUE(ManipulaDadosDB->AddGroup(group));
    EXPECT_TRUE(form->CloseDataFile()); // writes the layout
    EXPECT_EQ(mode(shared), 0640u);
    EXPECT_EQ(Shell(shared, "select count(*) from grupos;"), "1\n");
    ::umask(oldMask);
}

} // namespace
