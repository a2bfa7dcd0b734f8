// What the window system shows of the main window and its boxes: the titles
// they are given and nothing more, and the newer-data-file warning in the
// window's own language table.
#include "core/Application.h"
#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/Win1252.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/InterfaceUsuario.h"
#include "ui/Languages_form1.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

namespace {

using test::MainWindowTest;

// The title the window system shows for a window. Qt's desktop platforms
// (X11, Windows) append the application display name, once the program has
// set one, to every window title that does not already end with it; the
// offscreen platform the tests run on shows no title, so its rule is
// applied here to what the window hands the platform.
std::string ShownTitle(QWidget& window)
{
    window.winId(); // the platform window
    const QString title = window.windowHandle()->title();
    // Qt answers with the application name while no display name is set.
    const QString displayName = QGuiApplication::applicationDisplayName();
    if (displayName == QCoreApplication::applicationName() || title.endsWith(displayName))
        return FromQString(title);
    return FromQString(title.isEmpty() ? displayName : title + QStringLiteral(" \u2014 ") + displayName);
}

// The application title as start-up sets it, and back afterwards.
class TitledApplication {
public:
    TitledApplication() : m_saved(TApplication::Title()) { TApplication::SetTitle("Tavrol Viewer"); }
    ~TitledApplication() { TApplication::SetTitle(m_saved); }
    TitledApplication(const TitledApplication&) = delete;
    TitledApplication& operator=(const TitledApplication&) = delete;

private:
    std::string m_saved;
};

TEST_F(MainWindowTest, TheWindowAndTheLinkErrorBoxShowOnlyTheTitlesTheyAreGiven)
{
    const TitledApplication titled;
    EXPECT_EQ(TApplication::Title(), "Tavrol Viewer");

    EXPECT_EQ(ShownTitle(*form), form->BaseCaption);
    ASSERT_TRUE(form->OpenDataFile(MakeDataFile("site.vwr", 5005)));
    EXPECT_EQ(ShownTitle(*form), "site.vwr - " + form->BaseCaption);

    // The box a failed connection shows, titled with the server's name, as
    // the message service puts it on the screen.
    FirstServer()->ShowLinkError(Exception("Erro ao conectar"));
    ASSERT_EQ(script.Boxes.size(), 1u);
    std::string shown;
    test::OnNextModal([&shown](QWidget* box) {
        shown = ShownTitle(*box);
        static_cast<QDialog*>(box)->reject();
    });
    TMessageService::QtPresenter(script.Boxes[0]);
    EXPECT_EQ(shown, "Loja site.vwr");
}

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
