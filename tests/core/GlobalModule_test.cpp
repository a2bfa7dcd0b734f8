/*
 * Checks the global data module by preparing machine settings and folders, building a TdmGlobal
 * over them and reading back what it offers. In the language tests SetLang runs before the module
 * is built, because the expected texts belong to the language stored at that moment.
 * IsolatedFoldersTest points settings and data folders into a temporary directory, so values
 * written here stay out of the run's own settings. The remaining tests cover folder creation, the
 * settings store, the install record, the stored skin and the scaling of forms.
 */
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "core/qvRegistryStorage.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/bsCompressedStoredSkin.h"
#include "platform/bsSkinData.h"
#include "tests/core/IsolatedFolders.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QPushButton>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A global data module over settings and data folders of its own.
class GlobalModuleTest : public IsolatedFoldersTest {
protected:
    // The machine-wide "Lang": nullopt removes the value, an empty variant the key.
    void SetLang(const std::optional<QVariant>& value, bool withKey = true)
    {
        // Clearing the whole group first keeps Lang and Other from an earlier call out of the next
        // case.
        const auto machine = OpenRegistry(RegistryRoot::LocalMachine);
        machine->remove(QStringLiteral("Software/Quorvel/Tavrol"));
        // The settings have no empty groups, so a neighbouring value is what makes the key exist
        // while Lang is missing.
        if (withKey)
            machine->setValue(QStringLiteral("Software/Quorvel/Tavrol/Other"), 1);
        if (value)
            machine->setValue(QStringLiteral("Software/Quorvel/Tavrol/Lang"), *value);
        // Writes the changes out before the caller builds the module that reads them.
        machine->sync();
    }
};

} // namespace

TEST_F(GlobalModuleTest, LanguageComesFromTheMachineWideSetting)
{
    struct Case {
        const char* what;
        std::optional<QVariant> lang;
        bool withKey;
        std::int32_t language;
    };
    // Numbers 2 to 4 are accepted as they are, and the other inputs end at 1. The text "3"
    // converts to a number and gives Spanish, while a language's name does not convert and gives
    // 1. The key flag matters for the two nullopt rows, since writing Lang creates the key anyway.
    const Case cases[] = {
        {"no key", std::nullopt, false, 1},
        {"key without Lang", std::nullopt, true, 1},
        {"text value", QVariant(QStringLiteral("ingl\u00eas")), true, 1},
        {"zero", QVariant(0), true, 1},
        {"five", QVariant(5), true, 1},
        {"minus one", QVariant(-1), true, 1},
        {"English", QVariant(2), true, 2},
        {"Spanish as text digits", QVariant(QStringLiteral("3")), true, 3},
        {"French", QVariant(4), true, 4},
    };
    // A new module is built in each round after the setting changed. ReadLanguageSetting must
    // agree with it, so both ways of asking follow the same range rule.
    for (const Case& c : cases) {
        SetLang(c.lang, c.withKey);
        TdmGlobal module;
        EXPECT_EQ(module.CurrentLanguage, c.language) << c.what;
        EXPECT_EQ(ReadLanguageSetting(), c.language) << c.what;
    }
}

TEST_F(GlobalModuleTest, SkinAndCrashTextsFollowTheLanguage)
{
    SetLang(QVariant(1));
    {
        TdmGlobal module;
        // Texts are Windows-1252 bytes, so \xE3 is one character. The result differs from the
        // "&No" passed in, which shows that the Portuguese list was consulted.
        EXPECT_EQ(module.bsSkinData->ResourceString("MSG_BTN_NO", "&No"), "&N\xE3o");
        EXPECT_EQ(module.bsSkinData->ResourceStrings(), module.Data_PT_BR);
        EXPECT_EQ(module.CrashText("EXP_ExceptMsg"), "Houve uma ocorr\xEAncia inesperada:\n");
        EXPECT_EQ(module.CrashText("exp_titlebar"), "Ocorr\xEAncia em %appname%"); // names without regard to case
        EXPECT_EQ(module.CrashTexts->size(), 44u);
        EXPECT_EQ(module.CrashTexts->front(), "BTN_CONTINUE=Continuar");
        EXPECT_EQ(module.CrashTexts->at(18), "EXP_TITLEBAR=Ocorr\xEAncia em %appname%"); // keys upper-cased
    }
    SetLang(QVariant(2));
    {
        TdmGlobal module;
        EXPECT_TRUE(module.bsSkinData->ResourceStrings().empty()); // the skin's own English
        EXPECT_EQ(module.CrashText("EXP_CloseBtnCaption"), "Close application");
        EXPECT_EQ(module.SkinMsg->ButtonCaption(mbNo), "&No");
    }
    SetLang(QVariant(3));
    {
        TdmGlobal module;
        EXPECT_EQ(module.bsSkinData->ResourceStrings(), module.Data_Espanhol);
        EXPECT_EQ(module.SkinMsg->ButtonCaption(mbOK), "Aceptar");
        // The literal is split because the f of "fono" is a hexadecimal digit and would be taken
        // into the \xE9 escape.
        EXPECT_EQ(module.CrashText("CONTACT_FONE"), "Su tel\xE9" "fono:");
    }
    SetLang(QVariant(4));
    TdmGlobal module;
    EXPECT_EQ(module.SkinMsg->TypeCaption(mtWarning), "Avertissement");
    // Both names become EXTRA and both lines are appended: the list ends with EXTRA=one,
    // EXTRA=two. A lookup runs from the front and gives "one", so adding a name again does not
    // replace its text.
    module.AddCrashText("Extra", "one");
    module.AddCrashText("EXTRA", "two");
    EXPECT_EQ(module.CrashTexts->back(), "EXTRA=two");
    EXPECT_EQ(module.CrashText("extra"), "one"); // the first line wins
    EXPECT_EQ(module.CrashText("NOT_THERE"), "");
    // With the list released, a lookup must give an empty text instead of reading through the null
    // pointer.
    module.CrashTexts.reset();
    EXPECT_EQ(module.CrashText("EXP_TitleBar"), "");
}

TEST_F(GlobalModuleTest, QtsOwnTextsFollowTheLanguage)
{
    // The expected Portuguese, Spanish and French texts come from Qt's own translation files, so
    // the test is skipped where one is absent. English needs none, as Qt's source texts are
    // English.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_pt_BR", "qtbase_es", "qtbase_fr"}) {
        if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".qm")))
            GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n): no " << name << ".qm in "
                         << folder.toStdString();
    }
    struct Case {
        int lang;
        std::string cancel; // a standard button
        std::string lookIn; // a file dialog's label
        std::vector<std::string> plainButtons; // the class library's plain input box
        std::string skinnedAbort; // the program's own text, not Qt's
    };
    // Each module switches from the language of the one before.
    const Case cases[] = {
        {1, "Cancelar", "Procurar em:", {"OK", "Cancelar"}, "&Abortar"},
        {4, "Annuler", "Voir dans :", {"OK", "Annuler"}, "&Abandonner"},
        {2, "Cancel", "Look in:", {"OK", "Cancel"}, "&Abort"},
        {3, "Cancelar", "Ver en:", {"Aceptar", "Cancelar"}, "&Abortar"},
        {1, "Cancelar", "Procurar em:", {"OK", "Cancelar"}, "&Abortar"},
    };
    // The order matters: going from 4 to 2 must bring back "Cancel", which fails if the French
    // translation stays installed. Ending on 1 again shows that a language can return after others
    // were used.
    for (const Case& c : cases) {
        SetLang(QVariant(c.lang));
        TdmGlobal module;
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), c.cancel) << c.lang;
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), c.lookIn) << c.lang;

        // The script must exist before InputQuery runs, as it records the box and its buttons. The
        // query then returns false.
        TMessageScript script;
        const TbsSkinInputDialog plain(nullptr);
        std::string value;
        EXPECT_FALSE(plain.InputQuery("C\xF3" "digo", "Digite:", value));
        // Stops here when no box was recorded, because Boxes[0] is read next.
        ASSERT_EQ(script.Boxes.size(), 1u);
        std::vector<std::string> captions;
        for (const TMessageButton& button : script.Boxes[0].Buttons)
            captions.push_back(button.Caption);
        EXPECT_EQ(captions, c.plainButtons) << c.lang;
        // The skinned boxes keep the program's own texts.
        EXPECT_EQ(module.SkinMsg->ButtonCaption(mbAbort), c.skinnedAbort) << c.lang;
    }
}

TEST_F(GlobalModuleTest, FoldersAreMadeWithTheirParents)
{
    // The fixture names this folder in XDG_DATA_HOME without creating it, so the module has to
    // make three levels: data, Quorvel and the folder itself.
    const QString data = dir.Path() + QStringLiteral("/data");
    EXPECT_FALSE(QFileInfo::exists(data));
    {
        TdmGlobal module;
        EXPECT_EQ(module.DataFolder, FromQString(data) + "/Quorvel/TavrolViewer/");
        EXPECT_EQ(module.CrashFolder, FromQString(data) + "/Quorvel/ErrorLog/");
        EXPECT_TRUE(QFileInfo(ToQString(module.DataFolder)).isDir());
        EXPECT_TRUE(QFileInfo(ToQString(module.CrashFolder)).isDir());
        // Both application data identifiers lead to the one data folder, and an identifier that is
        // not known gives an empty text.
        EXPECT_EQ(TdmGlobal::GetSpecialFolder(CSIDL_APPDATA), FromQString(data));
        EXPECT_EQ(TdmGlobal::GetSpecialFolder(CSIDL_COMMON_APPDATA), FromQString(data));
        EXPECT_EQ(TdmGlobal::GetSpecialFolder(1234), "");
    }
    // An existing folder and what it holds are left as they are.
    QFile keep(data + QStringLiteral("/Quorvel/TavrolViewer/cfViewer.db"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("x");
    // Closing writes the byte to disk, so the size checked after the second module is built is the
    // file's real one.
    keep.close();
    TdmGlobal again;
    EXPECT_TRUE(keep.exists());
    EXPECT_EQ(keep.size(), 1);
}

TEST_F(GlobalModuleTest, SettingsStoreAndInstallRecord)
{
    TdmGlobal module;
    EXPECT_EQ(module.CfgStorage->GetRootReg(), TqvRegKey::hkCurrentUser);
    EXPECT_EQ(module.CfgStorage->RootPath(), "Software\\Quorvel\\TavrolViewer");
    module.CfgStorage->WriteString("LastFolder", "/dados");
    // Reads through separately opened settings, which shows that the backslash path of the store
    // and the slash path here name the same place.
    EXPECT_EQ(OpenRegistry(RegistryRoot::CurrentUser)->value(QStringLiteral("Software/Quorvel/TavrolViewer/LastFolder")),
              QStringLiteral("/dados"));

    // The starting text shows that a failed read leaves the caller's variable alone.
    std::string location = "unchanged";
    EXPECT_FALSE(module.ReadInstallValue("InstallLocation", location));
    EXPECT_EQ(location, "unchanged");
    const auto machine = OpenRegistry(RegistryRoot::LocalMachine);
    machine->setValue(QStringLiteral("SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/"
                                     "{5E2B71D8-3C94-4A06-B1F7-62D0AE8C941B}_is1/InstallLocation"),
                      QStringLiteral("/opt/tavrol/"));
    machine->sync();
    EXPECT_TRUE(module.ReadInstallValue("InstallLocation", location));
    EXPECT_EQ(location, "/opt/tavrol/");
    // Here the install key exists but this value does not: the read still fails and the location
    // found before is kept.
    EXPECT_FALSE(module.ReadInstallValue("DisplayName", location));
    EXPECT_EQ(location, "/opt/tavrol/");
}

TEST_F(GlobalModuleTest, StoredSkinGivesTheSkinDataItsLooks)
{
    TdmGlobal module;
    EXPECT_FALSE(module.bsCompressedStoredSkin->Empty());
    EXPECT_EQ(module.bsCompressedStoredSkin->FileName, "Option2.skn");
    TbsSkinData copy;
    // The copy starts with a blank button element, which ApplyTo has to replace with the one from
    // the stored skin.
    copy.SetElement("button", TbsSkinElement{});
    ASSERT_TRUE(module.bsCompressedStoredSkin->ApplyTo(copy));
    EXPECT_EQ(copy.Element("button").Face, module.bsSkinData->Element("button").Face);
}

namespace {

// MEMBER makes the field a property that can be read and written by name, so the scaling can reach
// it without knowing this class.
class ScaledCombo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int DefaultHeight MEMBER defaultHeight)
public:
    int defaultHeight = 20;
};

} // namespace

// The scaling matches classes by their names without namespace; this one
// stands for a skin combo box through its name alone.
namespace globalfake {
// Q_OBJECT is needed here although nothing is added: without it the meta-object would still report
// ScaledCombo as the class name and the match would fail.
class TbsSkinComboBox : public ScaledCombo {
    Q_OBJECT
};
} // namespace globalfake

TEST_F(GlobalModuleTest, ScaleToScreenOnlyAwayFrom96PixelsPerInch)
{
    TdmGlobal module;
    QWidget form;
    // The form owns the combo through setParent and deletes it when the test ends.
    auto* combo = new globalfake::TbsSkinComboBox;
    combo->setParent(&form);
    combo->resize(100, 20);
    // 96 is the design density, so nothing may change. At 120 the factor is 120 / 96 = 1.25 and 20
    // becomes 25, both in the property and in the widget's real height.
    module.ScaleToScreen(&form, 96);
    EXPECT_EQ(combo->defaultHeight, 20);
    EXPECT_EQ(combo->height(), 20);
    module.ScaleToScreen(&form, 120);
    EXPECT_EQ(combo->defaultHeight, 25);
    EXPECT_EQ(combo->height(), 25);
}

#include "GlobalModule_test.moc"
