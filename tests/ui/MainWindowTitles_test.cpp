// The newer-data-file warning in the main window's own language table.
#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/SkinMessage.h"
#include "platform/Win1252.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/InterfaceUsuario.h"
#include "ui/Languages_form1.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::MainWindowTest;

// The warning as the data-file code reads it from the main window's table:
// the first words, two line feeds, then the rest, which begins with a blank.
TEST(MainWindowTexts, TheNewerFileWarningBreaksTwoLinesAfterItsFirstWordsInEveryLanguage)
{
    struct Case {
        int language;
        const char* first;
        const char* rest;
    };
    const Case cases[] = {
        {1, "Atenção!!",
         " Este arquivo de dados foi criado por um Tavrol Viewer mais atualizado. É sugerido que atualize o seu "
         "programa."},
        {2, "Warning!!",
         " This data file was created on a more recent version of Tavrol Viewer. Please update your software."},
        {3, "¡Atención!!",
         " Este archivo de datos fue creado por un Tavrol Viewer más actualizado. Sugerimos que actualice su "
         "programa."},
        {4, "Attention!!",
         " Ce fichier de données a été créé par une version plus récente de Tavrol Viewer. Vous devriez actualiser "
         "votre programme."},
    };
    for (const Case& c : cases) {
        const Language language(Form1Table, Form1TableRows, c.language);
        EXPECT_EQ(language.Text("VERSAO_DB_MAIOR"), win1252::FromUtf8(std::string(c.first) + "\n\n" + c.rest))
            << "language " << c.language;
    }
}

TEST_F(MainWindowTest, ANewerDataFileOpensAfterTheWarning)
{
    const std::string path = MakeDataFile("nova.vwr", 5005);
    QByteArray out, error;
    ASSERT_EQ(test::RunProgram(QStringLiteral("sqlite3"),
                               {QString::fromStdString(path), QStringLiteral("update configuracao set versao = 9;")},
                               {}, &out, &error),
              0)
        << error.toStdString();

    ASSERT_TRUE(form->OpenDataFile(path));
    ASSERT_NE(ManipulaDadosDB, nullptr);
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Type, mtError);
    EXPECT_EQ(script.Boxes[0].Text, "Warning!!\n\n This data file was created on a more recent version of Tavrol "
                                    "Viewer. Please update your software.");
}

} // namespace
