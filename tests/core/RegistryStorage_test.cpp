/*
 * Each test writes through the storage class into settings files kept in a temporary folder, then
 * reads the values back. A value's place comes from the registry root, the root path, the section
 * and the key, and the tests change these one at a time. Reads that find nothing, or a value of
 * another type, are checked against the default passed in.
 */
#include "core/qvRegistryStorage.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class RegistryStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the first use of the store, so that nothing is read from or written to the
        // real settings of whoever runs the tests.
        RedirectRegistry(dir.Path());
        store.SetRootPath("\\\\Software\\Quorvel\\TavrolViewer\\");
    }
    // Runs before the members are destroyed, so the settings no longer point into the temporary
    // folder when it goes.
    void TearDown() override { test::RedirectSettingsForRun(); }
    test::TempDir dir;
    TqvRegistryStorage store;
};

} // namespace

TEST_F(RegistryStorageTest, KeysSplitUnderRootAndSection)
{
    // The doubled backslash in front and the one at the end are both dropped from the path that
    // was set.
    EXPECT_EQ(store.RootPath(), "Software\\Quorvel\\TavrolViewer");
    EXPECT_EQ(store.SplitKeyPath("Top"), std::make_pair(std::string("Software\\Quorvel\\TavrolViewer"), std::string("Top")));
    store.SetSubPath("\\Form1\\");
    // Only the part after the last backslash is the value's name. "Grid" joins the path after the
    // root and the section "Form1", and "Width" is left as the name.
    EXPECT_EQ(store.SplitKeyPath("\\Grid\\Width"),
              std::make_pair(std::string("Software\\Quorvel\\TavrolViewer\\Form1\\Grid"), std::string("Width")));
}

TEST_F(RegistryStorageTest, ValuesRoundTripWithTheirTypes)
{
    EXPECT_EQ(store.ReadInteger("Top", -1), -1);
    EXPECT_EQ(store.ReadString("Folder", "def"), "def");
    store.WriteInteger("Top", 120);
    store.WriteBoolean("Max", true);
    // The byte E3 is the Windows-1252 letter that the wide read below must return as U+00E3.
    store.WriteString("Folder", "C:\\Dados\\S\xE3o Paulo");
    store.WriteFloat("Ratio", 0.75);
    store.WriteMultiSz("Recent", {QStringLiteral("a.vwr"), QStringLiteral("b.vwr")});
    const char raw[] = {1, 2, 3};
    store.WriteBinary("Raw", raw, 3);
    EXPECT_EQ(store.ReadInteger("Top", 0), 120);
    EXPECT_TRUE(store.ReadBoolean("Max", false));
    EXPECT_EQ(store.ReadString("Folder", ""), "C:\\Dados\\S\xE3o Paulo");
    EXPECT_EQ(store.ReadWideString("Folder", {}), QStringLiteral("C:\\Dados\\S\u00e3o Paulo"));
    EXPECT_DOUBLE_EQ(store.ReadFloat("Ratio", 0), 0.75);
    // "Top" was stored as an integer and "Folder" as text, so reading them as another type gives
    // the default, here 9 and 5, and does not convert.
    EXPECT_DOUBLE_EQ(store.ReadFloat("Top", 9), 9);
    EXPECT_EQ(store.ReadInteger("Folder", 5), 5);
    EXPECT_EQ(store.ReadMultiSz("Recent"), (QStringList{QStringLiteral("a.vwr"), QStringLiteral("b.vwr")}));
    EXPECT_EQ(store.ReadMultiSz("None", {QStringLiteral("x")}), QStringList{QStringLiteral("x")});
    char back[8] = {};
    EXPECT_EQ(store.ReadBinary("Raw", back, 8), 3);
    EXPECT_EQ(std::string(back, 3), std::string(raw, 3));
    // ReadBinary takes no default, so a missing value raises an exception where the other reads
    // would fall back.
    EXPECT_THROW(store.ReadBinary("NoRaw", back, 8), Exception);

    // The per-user settings file holds them under the registry key's group.
    const auto settings = OpenRegistry(RegistryRoot::CurrentUser);
    EXPECT_EQ(settings->value(QStringLiteral("Software/Quorvel/TavrolViewer/Top")).toInt(), 120);

    // A write in read-only mode is dropped without an error, so the old 120 is still there.
    store.SetReadOnly(true);
    store.WriteInteger("Top", 1);
    EXPECT_EQ(store.ReadInteger("Top", 0), 120);
}

TEST_F(RegistryStorageTest, MachineScopeIsSeparate)
{
    TqvRegistryStorage machine;
    machine.SetRootReg(TqvRegKey::hkLocalMachine);
    machine.SetRootPath("\\Software\\Quorvel\\Tavrol");
    machine.WriteInteger("Lang", 3);
    EXPECT_EQ(machine.ReadInteger("Lang", 1), 3);
    // The same path as the machine store but under the other root: the 3 written there must not
    // show, and the default 1 comes back.
    store.SetRootPath("Software\\Quorvel\\Tavrol");
    EXPECT_EQ(store.ReadInteger("Lang", 1), 1);
}

TEST_F(RegistryStorageTest, ControlPlacementByName)
{
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    form.setGeometry(10, 20, 300, 200);
    // Position is saved from the first geometry and size from the second, so the restored 10, 20,
    // 50, 60 proves that each flag stores and reads only its own half.
    store.WriteControlInformation(form, qvcpPosition);
    form.setGeometry(0, 0, 50, 60);
    store.WriteControlInformation(form, qvcpSize);
    form.setGeometry(1, 2, 3, 4);
    store.ReadControlInformation(form, qvcpPosition | qvcpSize);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 50, 60));
    QWidget other;
    other.setObjectName(QStringLiteral("Other"));
    other.setGeometry(5, 6, 70, 80);
    store.ReadControlInformation(other, qvcpPosition | qvcpSize); // nothing stored: unchanged
    EXPECT_EQ(other.geometry(), QRect(5, 6, 70, 80));
}
