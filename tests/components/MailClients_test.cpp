// The mail-client list over the desktop entries that handle "mailto:".
#include "components/qvManipulaMAPI.h"
#include "platform/Exception.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Points the XDG data variables at folders under a temporary directory, so that entries installed
// on the machine don't reach the list, and puts the variables back after the test. The home folder
// stands for the user's entries and system for the shared ones.
class MailClients : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedHome = qgetenv("XDG_DATA_HOME");
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", (dir.Path() + QStringLiteral("/home")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (dir.Path() + QStringLiteral("/system")).toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_savedHome);
        // qgetenv gives an empty array for an unset variable, so an empty value is restored by
        // removing it.
        if (m_savedDirs.isEmpty())
            qunsetenv("XDG_DATA_DIRS");
        else
            qputenv("XDG_DATA_DIRS", m_savedDirs);
    }
    // A failed ASSERT leaves Entry but not the calling test. The name may hold a subfolder, hence
    // mkpath on the file's own folder.
    void Entry(const QString& where, const QString& name, const QByteArray& text)
    {
        const QString folder = dir.Path() + QLatin1Char('/') + where + QStringLiteral("/applications");
        QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + name).path());
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    test::TempDir dir;

private:
    QByteArray m_savedHome;
    QByteArray m_savedDirs;
};

TEST_F(MailClients, ListsTheMailtoHandlersUserFirstAndCopiesOneByIndex)
{
    Entry(QStringLiteral("home"), QStringLiteral("correio.desktop"),
          "[Desktop Entry]\nType=Application\nName=Correio\nName[fr]=Courrier\nExec=sh -c true %u\n"
          "MimeType=text/plain;x-scheme-handler/mailto;\n");
    // The user hides the system's entry of the same id.
    Entry(QStringLiteral("home"), QStringLiteral("velho.desktop"), "[Desktop Entry]\nHidden=true\n");
    Entry(QStringLiteral("system"), QStringLiteral("velho.desktop"),
          "[Desktop Entry]\nType=Application\nName=Velho\nExec=sh\nMimeType=x-scheme-handler/mailto;\n");
    // Same id as the user's correio.desktop, which must win.
    Entry(QStringLiteral("system"), QStringLiteral("correio.desktop"),
          "[Desktop Entry]\nType=Application\nName=Sombra\nExec=sh\nMimeType=x-scheme-handler/mailto;\n");
    Entry(QStringLiteral("system"), QStringLiteral("editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Editor\nExec=sh\nMimeType=text/plain;\n");
    // Listed although its program doesn't exist, with Valid false. The Name in the later group
    // must not replace Sumido.
    Entry(QStringLiteral("system"), QStringLiteral("org/sumido.desktop"),
          "[Desktop Entry]\nType=Application\nName=Sumido\nExec=\"/nao/existe/correio\" %u\n"
          "MimeType=x-scheme-handler/mailto\n[Desktop Action nova]\nName=Outro\n");

    const TJclSimpleMapi mapi;
    // The user's Correio and the system's Sumido remain: velho is hidden, Sombra is shadowed and
    // Editor doesn't take mailto.
    ASSERT_EQ(mapi.ClientCount(), 2);
    TJclMapiClient client;
    GetClient(mapi, client, 0);
    EXPECT_EQ(client.ClientName, "Correio");
    EXPECT_EQ(client.RegKeyName, "correio.desktop");
    // The first word of Exec, looked up on the search path.
    EXPECT_EQ(client.ClientPath, QStandardPaths::findExecutable(QStringLiteral("sh")).toStdString());
    EXPECT_TRUE(client.Valid);
    GetClient(mapi, client, 1);
    EXPECT_EQ(client.ClientName, "Sumido");
    // The subfolder's slash becomes a dash in the id.
    EXPECT_EQ(client.RegKeyName, "org-sumido.desktop");
    EXPECT_EQ(client.ClientPath, "/nao/existe/correio");
    EXPECT_FALSE(client.Valid);
    // Valid indexes are 0 and 1; the next on either side is refused.
    EXPECT_THROW(GetClient(mapi, client, 2), Exception);
    EXPECT_THROW(GetClient(mapi, client, -1), Exception);
}

TEST_F(MailClients, NoHandlerGivesAnEmptyList)
{
    EXPECT_EQ(TJclSimpleMapi().ClientCount(), 0);
}

} // namespace
