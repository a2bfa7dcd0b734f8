// The login's enciphered password, against the tavrol-cipher program.
#include "cipher/LbClass.h"
#include "core/ServidorLocal.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Returns the program's output for the text as raw bytes. The text is passed with its length, so
// an empty one works too. A failed run is recorded by EXPECT and does not stop the caller, which
// then compares with whatever came out.
std::string ToolEncrypt(const std::string& phrase, const std::string& plain)
{
    const QString tool = test::ToolPath(QStringLiteral("tavrol-cipher"));
    EXPECT_FALSE(tool.isEmpty()) << "tavrol-cipher not built";
    QByteArray output, error;
    const int code = test::RunProgram(
        tool, {QStringLiteral("encrypt"), QStringLiteral("--pass-phrase"), QString::fromStdString(phrase)},
        QByteArray(plain.data(), static_cast<qsizetype>(plain.size())), &output, &error);
    EXPECT_EQ(code, 0) << error.toStdString();
    return output.toStdString();
}

} // namespace

// Checks the password's enciphered text in two ways: against the separate program, and by
// deciphering it with a cipher set up here from the same phrase.
TEST(ServerPassword, EncipheredUnderTheLinkPassPhrase)
{
    const std::string phrase = "B3E71C08A59D264F0E8B7C13D94A6E25";
    // The passwords run from empty to 32 bytes with one non-ASCII letter among them, so that
    // padding and byte handling are tried at several lengths.
    for (const std::string& password : {std::string(), std::string("admin"), std::string("S\xE3o 16 bytes!!!"),
                                        std::string("a password longer than one block")}) {
        TServidorLocal server;
        server.SetPassword(password);
        const std::string enciphered = server.GetEncryptedPassword();
        EXPECT_EQ(enciphered, ToolEncrypt(phrase, password)) << password;
        EXPECT_EQ(enciphered, server.GetEncryptedPassword()); // the kept cipher gives the same text

        TLbRijndael cipher(nullptr);
        // Mode, key size and phrase must match the ones the server uses, or the text does not
        // decipher. ECB takes no starting vector, so equal input gives equal output and the texts
        // can be compared directly.
        cipher.SetCipherMode(cmECB);
        cipher.SetKeySize(ks128);
        cipher.GenerateKey(phrase);
        EXPECT_EQ(cipher.DecryptString(enciphered), password);
    }
}

TEST(ServerPassword, PassPhraseIsTheMachineSetting)
{
    test::TempDir dir;
    RedirectRegistry(dir.Path());
    // Stored before the server exists, so the phrase is in place whenever the server comes to read
    // it.
    OpenRegistry(RegistryRoot::LocalMachine)
        ->setValue(RegistryGroupPath(std::string(kViewerKey) + "\\LinkPassPhrase"), QStringLiteral("another phrase"));
    TServidorLocal server;
    server.SetPassword("admin");
    EXPECT_EQ(server.GetEncryptedPassword(), ToolEncrypt("another phrase", "admin"));
    // Puts the run's own settings back before the temporary folder is deleted, so that later tests
    // do not look there.
    test::RedirectSettingsForRun();
}

TEST(ServerPassword, FirstCallsFromTwoThreadsMakeOneCipher)
{
    // A server has only one first call, so each round needs a new one. Twenty rounds give the
    // threads more chances to meet in it.
    for (int round = 0; round < 20; ++round) {
        TServidorLocal server;
        server.SetPassword("pw");
        std::vector<std::string> results(4);
        std::vector<std::thread> threads;
        // Each thread writes only its own element and the vector is not resized, so the results
        // need no lock. They are read after all threads have been joined.
        for (std::size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&server, &results, i] { results[i] = server.Polled()->GetEncryptedPassword(); });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::string& result : results)
            EXPECT_EQ(result, results[0]);
        // The threads asked the shared part and this call asks the server itself: both must give
        // the same text.
        EXPECT_EQ(server.GetEncryptedPassword(), results[0]);
    }
}
