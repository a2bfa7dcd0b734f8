// Settings read on several threads at once: the polling threads of several
// servers read the link pass phrase while the main thread reads and writes
// settings of its own. Every settings object of the process shares one cache
// of Qt's, kept under Qt's own locks; the thread build checks that our
// threads never meet inside it unordered.
#include "cipher/LbClass.h"
#include "core/PollingThread.h"
#include "core/qvRegistryStorage.h"
#include "platform/Registry.h"
#include "platform/Secrets.h"
#include "tests/core/IsolatedFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kReaders = 4;
constexpr int kReadsEach = 20;

std::string LoginPassword(const std::string& phrase)
{
    TLbRijndael cipher(nullptr);
    cipher.SetCipherMode(cmECB);
    cipher.SetKeySize(ks128);
    cipher.GenerateKey(phrase);
    return cipher.EncryptString("");
}

using SettingsThreadsTest = IsolatedFoldersTest;

} // namespace

TEST_F(SettingsThreadsTest, MachineSettingsReadOnManyThreadsWhileTheMainThreadWrites)
{
    const std::string defaultPhrase = LinkPassPhrase();
    // With no machine-wide file every read falls back to its default; with
    // one, every read parses it.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "machine-wide file" : "no machine-wide file");
        const std::string phrase = stored ? "the site's own phrase" : defaultPhrase;
        if (stored)
            OpenRegistry(RegistryRoot::LocalMachine)
                ->setValue(RegistryGroupPath(std::string(kViewerKey) + "\\LinkPassPhrase"), QString::fromStdString(phrase));
        const std::string expected = LoginPassword(phrase);

        std::atomic<int> wrong {0};
        std::atomic<int> running {kReaders};
        std::latch start(kReaders + 1);
        std::vector<std::thread> readers;
        for (int i = 0; i < kReaders; ++i)
            readers.emplace_back([&] {
                start.arrive_and_wait();
                for (int read = 0; read < kReadsEach; ++read) {
                    // A fresh server reads the phrase for its first login.
                    const PolledServer server;
                    if (server.GetEncryptedPassword() != expected)
                        ++wrong;
                    if (ReadMachineSetting("NoSuchSetting", "fallback") != "fallback")
                        ++wrong;
                }
                --running;
            });

        // Meanwhile the main thread writes and reads per-user settings, as
        // the window does with its layout (a few writes: each one is synced
        // to disk).
        TqvRegistryStorage user;
        user.SetRootPath(kViewerKey);
        start.arrive_and_wait();
        for (int round = 0; running.load() > 0; ++round) {
            if (round < 3)
                user.WriteInteger("Top", round);
            EXPECT_EQ(user.ReadInteger("Top", -1), std::min(round, 2));
        }
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}
