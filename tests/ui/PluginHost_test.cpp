/*
 * Runs the SMS plug-in host against real plug-in libraries copied into a temporary folder.
 * TPluginManager scans that folder into its Plugins list, and the lookups return pointers to
 * entries the manager still owns. A plug-in has to be loaded before it can send or have its
 * settings saved, and its items then travel between it and an SQLite store by name. The store's
 * current SubPath is shared state: the manager moves it while working and must leave it at
 * "Configs". Configuration windows block their caller, so a timer armed beforehand plays the user.
 */
#include "core/UdmGlobal.h"
#include "core/qvSqliteStorage.h"
#include "platform/bsCompressedStoredSkin.h"
#include "platform/bsSkinData.h"
#include "tests/core/IsolatedFolders.h"
#include "tests/ui/PluginTestSupport.h"
#include "ui/PluginManager.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using plugintest::BuiltPlugin;
using plugintest::Place;

class PluginHostTest : public IsolatedFoldersTest {
protected:
    // The base comes first because it provides the temporary folder in which the store's database
    // is placed.
    void SetUp() override
    {
        IsolatedFoldersTest::SetUp();
        store.SetDatabaseName(dir.File("cfViewer.db"));
        store.SetSubPath("Configs");
    }
    // Ends with a slash, so a file name can be appended directly and compared with the FileName a
    // scan reports.
    std::string Folder() const { return plugins.Path().toStdString() + "/"; }
    std::string Stored(const std::string& section, const std::string& name)
    {
        const std::string saved = store.SubPath();
        store.SetSubPath(section);
        const std::string value = store.ReadString(name, "<none>");
        store.SetSubPath(saved);
        return value;
    }

    test::TempDir plugins;
    TqvSqliteStorage store;
};

TEST_F(PluginHostTest, ScanListsTheUsablePluginsAndSkipsEverythingElse)
{
    Place(plugins, BuiltPlugin(QStringLiteral("Pellasend.so")), QStringLiteral("Pellasend.so"));
    Place(plugins, BuiltPlugin(QStringLiteral("Lyrasend.so")), QStringLiteral("Lyrasend.so"));
    Place(plugins, BuiltPlugin(QStringLiteral("Nullsend.so")), QStringLiteral("Nullsend.so"));
    // The same library under names that are not a plug-in's.
    for (const char* name : {"Upper.SO", "Versioned.so.1", "Nullsend.txt", ".hidden.so"})
        Place(plugins, BuiltPlugin(QStringLiteral("Nullsend.so")), QString::fromLatin1(name));
    // Three entries with the right suffix that still must be left out: a test library the scan
    // does not accept, a text file and a folder.
    Place(plugins, plugintest::TestPlugin(QStringLiteral("NoAutor.so")), QStringLiteral("NoAutor.so"));
    plugintest::WriteText(plugins, QStringLiteral("NotALibrary.so"), "just text\n");
    ASSERT_TRUE(QDir(plugins.Path()).mkdir(QStringLiteral("Folder.so")));

    TPluginManager manager(nullptr, Folder(), 77);
    manager.ScanFolder();
    // ASSERT, because the loop below indexes three entries.
    ASSERT_EQ(manager.Plugins.size(), 3u);
    struct Expected {
        const char* file;
        const char* id;
        const char* name;
        const char* version;
        const char* description;
        bool window;
    };
    // Listed by file name, although Pellasend was placed first: the scan's order does not follow
    // the order of copying. The texts hold 8-bit characters, such as E7 and E3 in "comunicação".
    const Expected expected[] = {
        {"Lyrasend.so", "sms.lyrasend", "Lyra Send", "1.0", "Plugin de comunica\xE7\xE3o SMS da Lyra Send", true},
        {"Nullsend.so", "sms.fake_to_test", "Fake plugin", "1.0", "Plugin que n\xE3o envia SMS!", false},
        {"Pellasend.so", "sms.pellasend", "HUMAN Mobile", "1.1", "Plugin de comunica\xE7\xE3o SMS da HUMAN Mobile",
         true},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const TPluginSMS& plugin = *manager.Plugins[i];
        EXPECT_EQ(plugin.FileName, Folder() + expected[i].file);
        EXPECT_EQ(plugin.Id, expected[i].id);
        EXPECT_EQ(plugin.Name, expected[i].name);
        EXPECT_EQ(plugin.Version, expected[i].version);
        EXPECT_EQ(plugin.Description, expected[i].description);
        EXPECT_EQ(plugin.HasConfig(), expected[i].window);
        EXPECT_EQ(plugin.HasIcon(), expected[i].window);
        // Scanning reads the details out of each library and leaves it unloaded; they stay
        // available in the entry's fields.
        EXPECT_FALSE(plugin.IsLoaded());
        // The stream exists even for a plug-in without an icon, where it is empty instead of null.
        ASSERT_TRUE(plugin.Icon);
        // A 64 by 64 bitmap at three bytes a pixel: 54 bytes of headers plus 12288 of pixels,
        // 12342 in all. A row takes 192 bytes, a multiple of four, so there is no padding to add.
        EXPECT_EQ(plugin.Icon->Size(), expected[i].window ? 54 + 64 * 64 * 3 : 0);
        // The stream is left at its start, ready to be read from the first byte.
        EXPECT_EQ(plugin.Icon->Position(), 0);
        if (expected[i].window) {
            EXPECT_EQ(plugin.Icon->Bytes().substr(0, 2), "BM");
        }
    }

    manager.StorePaths(&store);
    // The path goes under "Plugins" at the root of the store, while a plug-in's own items go under
    // "Configs\\Plugins".
    EXPECT_EQ(Stored("Plugins\\sms.pellasend\\Cfg", "NomeArquivo"), Folder() + "Pellasend.so");
    EXPECT_EQ(store.SubPath(), "Configs");
}

TEST_F(PluginHostTest, LookupsAreExactAndTheFirstOfTwoIdsWins)
{
    // Two copies of one library share their id and name, so the file name alone decides which
    // comes first: A.so before B.so.
    Place(plugins, BuiltPlugin(QStringLiteral("Nullsend.so")), QStringLiteral("A.so"));
    Place(plugins, BuiltPlugin(QStringLiteral("Nullsend.so")), QStringLiteral("B.so"));
    TPluginManager manager(nullptr, Folder(), 77);
    manager.ScanFolder();
    ASSERT_EQ(manager.Plugins.size(), 2u);
    EXPECT_EQ(manager.FindById("sms.fake_to_test"), manager.Plugins[0].get());
    EXPECT_EQ(manager.FindByName("Fake plugin"), manager.Plugins[0].get());
    EXPECT_EQ(manager.FindByName("fake plugin"), nullptr);
    EXPECT_EQ(manager.FindById("SMS.FAKE_TO_TEST"), nullptr);
    EXPECT_EQ(manager.NameOfId("sms.fake_to_test"), "Fake plugin");
    EXPECT_EQ(manager.IdOfName("Fake plugin"), "sms.fake_to_test");
    // The text lookups report an unknown name or id as an empty string, where the Find calls
    // return null.
    EXPECT_EQ(manager.NameOfId("sms.none"), "");
    EXPECT_EQ(manager.IdOfName("FAKE PLUGIN"), "");
}

TEST_F(PluginHostTest, NullsendAnswersEveryCallWithoutSending)
{
    Place(plugins, BuiltPlugin(QStringLiteral("Nullsend.so")), QStringLiteral("Nullsend.so"));
    TPluginManager manager(nullptr, Folder(), 77);
    manager.ScanFolder();
    TPluginSMS* plugin = manager.FindById("sms.fake_to_test");
    ASSERT_TRUE(plugin);
    // Before Load the calls are harmless: no error text, and sending reports failure.
    EXPECT_EQ(plugin->GetError(), ""); // not loaded
    EXPECT_FALSE(plugin->SendSMS("x", "1"));
    ASSERT_TRUE(plugin->Load());
    manager.LoadPluginSettings(plugin, &store);
    EXPECT_TRUE(plugin->SendSMS("#*wake*#", "+55 11 5555-0000"));
    EXPECT_EQ(plugin->GetError(), "");
    EXPECT_EQ(plugin->GetDataCount(), 0);
    // With no items to write, saving still counts as a success; false is kept for a plug-in that
    // is not loaded.
    EXPECT_TRUE(manager.SavePluginSettings(plugin, &store));
    // The language decides the description; any text but Portuguese is English.
    plugin->Language = "en";
    plugin->Init();
    EXPECT_EQ(plugin->GetDllDesc(), "Plugin that do not send SMS!");
    plugin->Language = "PT-br";
    plugin->Init();
    EXPECT_EQ(plugin->GetDllDesc(), "Plugin que n\xE3o envia SMS!");
    plugin->Unload();
    EXPECT_FALSE(plugin->IsLoaded());
    // The entry points went with the library.
    EXPECT_FALSE(plugin->SendSMS("x", "1"));
    EXPECT_EQ(plugin->GetDllId(), "");
}

TEST_F(PluginHostTest, OnlyAnAbsolutePathOfALibraryLoads)
{
    TPluginSMS plugin;
    // Relative paths are refused by both Probe and Open. The third path is absolute but names no
    // file, and fails as well.
    EXPECT_FALSE(plugin.Probe("Plugins/Nullsend.so"));
    EXPECT_FALSE(plugin.Open("Nullsend.so", "pt-BR", 1));
    EXPECT_FALSE(plugin.Probe(Folder() + "missing.so"));
    EXPECT_FALSE(plugin.IsLoaded());
    TPluginSMS other;
    // A successful probe answers whether the file is a usable plug-in and keeps nothing: the
    // object stays unloaded and without a file name.
    EXPECT_TRUE(other.Probe(BuiltPlugin(QStringLiteral("Nullsend.so")).toStdString()));
    EXPECT_FALSE(other.IsLoaded());
    EXPECT_TRUE(other.FileName.empty());
}

TEST_F(PluginHostTest, ItemsRoundTripThroughTheStoreWithTheSecretEnciphered)
{
    Place(plugins, BuiltPlugin(QStringLiteral("Lyrasend.so")), QStringLiteral("Lyrasend.so"));
    Place(plugins, BuiltPlugin(QStringLiteral("Pellasend.so")), QStringLiteral("Pellasend.so"));
    TPluginManager manager(nullptr, Folder(), 77);
    manager.ScanFolder();
    TPluginSMS* lyra = manager.FindById("sms.lyrasend");
    ASSERT_TRUE(lyra);
    EXPECT_FALSE(manager.SavePluginSettings(lyra, &store)); // not loaded
    ASSERT_TRUE(lyra->Load());
    // The literal is split because a hexadecimal escape takes all the hex digits after it:
    // unsplit, the "d" of "do" would become part of \xEA.
    const std::string secret = plugintest::EncipherItem("S3gr\xEA" "do-123");
    // The secret crosses the plug-in's boundary enciphered in both directions. Item names match
    // whatever their case, as this and the next call show, but not with a leading blank.
    lyra->SetData("credencial", secret);
    lyra->SetData("USUARIOPRINCIPAL", "principal");
    lyra->SetData(" UsuarioAuxiliar", "ignored"); // blanks name no item
    // Longer than an item can hold: 499 of the 600 characters are kept, as the stored value shows
    // below.
    lyra->SetData("UsuarioAuxiliar", std::string(600, 'a'));
    EXPECT_EQ(lyra->GetDataName(0), "Credencial");
    // Three items have indexes 0 to 2; an index past the end gives an empty name.
    EXPECT_EQ(lyra->GetDataName(3), "");
    EXPECT_TRUE(manager.SavePluginSettings(lyra, &store));
    lyra->Unload();
    EXPECT_EQ(store.SubPath(), "Configs");

    const std::string section = "Configs\\Plugins\\sms.lyrasend";
    const std::string stored = Stored(section, "Credencial");
    EXPECT_EQ(stored, secret);
    EXPECT_EQ(Stored(section, "UsuarioPrincipal"), "principal");
    EXPECT_EQ(Stored(section, "UsuarioAuxiliar"), std::string(499, 'a'));

    // A fresh load knows nothing until the stored items are handed back; the
    // secret then leaves enciphered exactly as stored.
    ASSERT_TRUE(lyra->Load());
    // Unloading dropped the items, so their values have to come from the store again.
    EXPECT_EQ(lyra->GetDataValue(1), "");
    manager.LoadPluginSettings(lyra, &store);
    EXPECT_EQ(store.SubPath(), "Configs");
    EXPECT_EQ(lyra->GetDataValue(0), stored);
    EXPECT_EQ(lyra->GetDataValue(1), "principal");
    // A value that does not decipher empties the secret; an empty one leaves
    // empty, not enciphered.
    lyra->SetData("Credencial", "not base64!");
    EXPECT_EQ(lyra->GetDataValue(0), "");
    lyra->Unload();

    // Pellasend's secret is its password, at index 1; an item stored for an
    // older plug-in is handed over and ignored.
    TPluginSMS* pella = manager.FindById("sms.pellasend");
    ASSERT_TRUE(pella && pella->Load());
    // Written straight to the store, past the plug-in, to plant an item that the plug-in does not
    // know. The part before the backslash in the name selects the plug-in's subsection.
    store.SetSubPath("Configs\\Plugins");
    store.WriteString("sms.pellasend\\Obsoleto", "x");
    store.SetSubPath("Configs");
    pella->SetData("senha", plugintest::EncipherItem("pw"));
    pella->SetData("nomeusuario", "conta");
    EXPECT_TRUE(manager.SavePluginSettings(pella, &store));
    pella->Unload();
    ASSERT_TRUE(pella->Load());
    manager.LoadPluginSettings(pella, &store);
    EXPECT_EQ(pella->GetDataValue(0), "conta");
    EXPECT_EQ(pella->GetDataValue(1), Stored("Configs\\Plugins\\sms.pellasend", "Senha"));
    EXPECT_EQ(pella->GetDataValue(1), plugintest::EncipherItem("pw"));
    pella->Unload();
}

TEST(PluginHostFolder, IsAbsoluteWithATrailingSlash)
{
    // A relative folder is turned into an absolute one, which matters because plug-ins load from
    // absolute paths alone.
    TPluginManager manager(nullptr, "relative/Plugins", 1);
    EXPECT_EQ(manager.Folder.front(), '/');
    EXPECT_EQ(manager.Folder.back(), '/');
    const std::string program = ProgramPluginFolder();
    // The text "/Plugins/" is nine characters long, so this compares the end of the path.
    EXPECT_EQ(program.substr(program.size() - 9), "/Plugins/");
}

} // namespace

namespace {

// Answers the next modal window with the action, from the event loop the
// window's exec runs.
void WhenModalShows(std::function<void(QWidget*)> action)
{
    // The window does not exist yet when this is called, so the timer looks for it every 10 ms. It
    // lives on the heap because the function returns long before the window opens.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            // Stopped before the action runs, so that a further tick cannot start the action again
            // while it is working on the window. Deletion is deferred because this lambda belongs
            // to the timer's own connection and is still running.
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

template <typename T>
T* Child(QWidget* window, const char* name)
{
    // The search goes through nested containers too, so fields inside group boxes are found by
    // object name. EXPECT is used because ASSERT cannot return a value.
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(child) << name;
    return child;
}

TEST_F(PluginHostTest, ConfigurationWindowsEditTheItemsAndCancelKeepsThem)
{
    Place(plugins, BuiltPlugin(QStringLiteral("Lyrasend.so")), QStringLiteral("Lyrasend.so"));
    Place(plugins, BuiltPlugin(QStringLiteral("Pellasend.so")), QStringLiteral("Pellasend.so"));
    TPluginManager manager(nullptr, Folder(), 77);
    manager.ScanFolder();
    TPluginSMS* lyra = manager.FindById("sms.lyrasend");
    TPluginSMS* pella = manager.FindById("sms.pellasend");
    ASSERT_TRUE(lyra && pella) << "the gateway plug-ins were not found in " << Folder()
                               << ": TAVROL_TOOLS_DIR must name the build's bin folder, which holds Plugins/";
    const std::string lyraSection = "Configs\\Plugins\\sms.lyrasend";
    // Seeds the store as an earlier session would have left it, with the credential enciphered.
    // The window must show it deciphered, as "antiga".
    store.SetSubPath("Configs\\Plugins");
    store.WriteString("sms.lyrasend\\Credencial", plugintest::EncipherItem("antiga"));
    store.WriteString("sms.lyrasend\\UsuarioPrincipal", "chefe");
    store.SetSubPath("Configs");

    // OK after emptying the credential: stored empty, not enciphered.
    WhenModalShows([](QWidget* window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("TfrmMobileConfig"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Lyra Send Config"));
        EXPECT_EQ(window->size(), QSize(277, 296));
        auto* credential = Child<QLineEdit>(window, "edCredencial");
        EXPECT_EQ(credential->text(), QStringLiteral("antiga"));
        EXPECT_EQ(credential->echoMode(), QLineEdit::Password);
        EXPECT_EQ(credential->maxLength(), 40);
        EXPECT_EQ(Child<QLineEdit>(window, "edUserPrincipal")->text(), QStringLiteral("chefe"));
        EXPECT_EQ(Child<QGroupBox>(window, "bsSkinGroupBox1")->title(), QString::fromUtf8("Configuração Lyra Send"));
        credential->clear();
        Child<QLineEdit>(window, "edUserAux")->setText(QString::fromUtf8("ajudante é"));
        Child<QPushButton>(window, "btnSalvar")->click();
    });
    manager.ConfigurePlugin(lyra, &store);
    EXPECT_EQ(Stored(lyraSection, "Credencial"), "");
    EXPECT_EQ(Stored(lyraSection, "UsuarioPrincipal"), "chefe");
    // The window works with Unicode text and the store receives 8-bit text, so "é" arrives as the
    // single byte E9.
    EXPECT_EQ(Stored(lyraSection, "UsuarioAuxiliar"), "ajudante \xE9");
    // The plug-in was not loaded beforehand either: ConfigurePlugin loads it for the window and
    // unloads it afterwards.
    EXPECT_FALSE(lyra->IsLoaded());
    EXPECT_EQ(store.SubPath(), "Configs");

    // Cancel changes nothing, whatever was typed.
    WhenModalShows([](QWidget* window) {
        Child<QLineEdit>(window, "edUserPrincipal")->setText(QStringLiteral("outro"));
        Child<QPushButton>(window, "btnCancel")->click();
    });
    manager.ConfigurePlugin(lyra, &store);
    EXPECT_EQ(Stored(lyraSection, "UsuarioPrincipal"), "chefe");

    // The window wears the viewer's skin, handed over before it shows.
    TdmGlobal module;
    TbsSkinData skin;
    TbsSkinElement panel = skin.Element("panel");
    panel.Face = QColor(10, 120, 200);
    skin.SetElement("panel", panel);
    module.bsCompressedStoredSkin->Store(skin);
    dmGlobal = &module;
    WhenModalShows([](QWidget* window) {
        EXPECT_EQ(window->palette().color(QPalette::Window), QColor(10, 120, 200));
        EXPECT_EQ(window->objectName(), QStringLiteral("TfrmHumanConfig"));
        EXPECT_EQ(window->size(), QSize(223, 238));
        EXPECT_EQ(Child<QLineEdit>(window, "edPass")->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(Child<QLabel>(window, "bsSkinLinkLabel1")->isVisibleTo(window)); // no address set
        Child<QLineEdit>(window, "edUserName")->setText(QStringLiteral("conta"));
        Child<QLineEdit>(window, "edPass")->setText(QStringLiteral("nova senha"));
        Child<QPushButton>(window, "btnSalvar")->click();
    });
    manager.ConfigurePlugin(pella, &store);
    // Cleared before the local module goes out of scope, so the global does not point at a
    // destroyed object.
    dmGlobal = nullptr;
    EXPECT_EQ(Stored("Configs\\Plugins\\sms.pellasend", "NomeUsuario"), "conta");
    // The password was typed as plain text and must reach the store enciphered, while the user
    // name beside it is stored as typed.
    EXPECT_EQ(Stored("Configs\\Plugins\\sms.pellasend", "Senha"), plugintest::EncipherItem("nova senha"));
}

} // namespace
