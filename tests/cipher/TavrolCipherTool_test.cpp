// The tavrol-cipher program as a real process, against the openssl program.
#include "cipher/LbCipher.h"
#include "tests/cipher/CipherOracle.h"
#include "tests/support/TestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kPhrase = "a pass phrase for the tool test";

// Passes the length explicitly, so zero bytes inside the text survive.
QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

int RunTool(const char* command, const QByteArray& input, QByteArray* output, QByteArray* error)
{
    const QString tool = test::ToolPath(QStringLiteral("tavrol-cipher"));
    // -100 marks a tool that was not found, apart from the exit codes 0, 1 and 2 the tests expect;
    // output and error are left untouched.
    if (tool.isEmpty())
        return -100;
    const QStringList arguments{QString::fromLatin1(command), QStringLiteral("--pass-phrase"),
                                QString::fromLatin1(kPhrase)};
    return test::RunProgram(tool, arguments, input, output, error);
}

} // namespace

TEST(TavrolCipherTool, MatchesOpensslAndRoundTrips)
{
    const QString openssl = test::ToolPath(QStringLiteral("openssl"));
    ASSERT_FALSE(openssl.isEmpty()) << "openssl program not found";
    std::string key(16, '\0');
    // The openssl program is given the raw key in hex through -K, so the key is derived here from
    // the same phrase the tool receives.
    GenerateLMDKeyA(key.data(), 16, kPhrase);

    for (const std::string& plain : {std::string(), std::string("admin"), std::string(16, 'p'),
                                    std::string("bytes \0\xE3\xFF and more than one block of text", 40)}) {
        QByteArray enciphered, error;
        ASSERT_EQ(RunTool("encrypt", Bytes(plain), &enciphered, &error), 0) << error.toStdString();

        QByteArray raw, base64;
        // HandPadded has already filled the last block, so -nopad keeps openssl from adding
        // padding of its own. The 16-byte text shows the difference: it must come to 32 bytes, not
        // 48.
        ASSERT_EQ(test::RunProgram(openssl,
                                   {QStringLiteral("enc"), QStringLiteral("-aes-128-ecb"), QStringLiteral("-nopad"),
                                    QStringLiteral("-K"), QString::fromStdString(oracle::Hex(key))},
                                   Bytes(oracle::HandPadded(plain)), &raw, &error),
                  0)
            << error.toStdString();
        // With -A the Base64 is one line, as the tool writes it; longer texts would otherwise be
        // broken by line feeds.
        ASSERT_EQ(test::RunProgram(openssl, {QStringLiteral("base64"), QStringLiteral("-A")}, raw, &base64, &error), 0);
        EXPECT_EQ(enciphered.toStdString(), base64.trimmed().toStdString()) << plain.size();
        EXPECT_EQ(enciphered.toStdString(), oracle::Base64(oracle::EncipherEcb(plain, key)));

        QByteArray back;
        ASSERT_EQ(RunTool("decrypt", enciphered, &back, &error), 0) << error.toStdString();
        EXPECT_EQ(back.toStdString(), plain);
    }
}

TEST(TavrolCipherTool, ErrorsAndUsage)
{
    QByteArray output, error;
    // The line feed between the groups lies below '+', the lowest character the decoder takes, so
    // decoding fails with exit code 1 and no output.
    EXPECT_EQ(RunTool("decrypt", QByteArrayLiteral("QUJD\nQUJD"), &output, &error), 1);
    EXPECT_EQ(error.trimmed(), QByteArrayLiteral("Invalid Base64 Character"));
    EXPECT_TRUE(output.isEmpty());
    // Empty input decodes to no bytes, which is less than the one block even an empty text
    // enciphers to.
    EXPECT_EQ(RunTool("decrypt", QByteArray(), &output, &error), 1);
    EXPECT_EQ(error.trimmed(), QByteArrayLiteral("Invalid file format"));

    EXPECT_EQ(RunTool("scramble", QByteArray(), &output, &error), 2);
    EXPECT_TRUE(error.startsWith("usage:"));
    const QString tool = test::ToolPath(QStringLiteral("tavrol-cipher"));
    // Runs the program directly because RunTool adds the pass phrase itself; leaving it out gives
    // exit code 2, as an unknown command does.
    EXPECT_EQ(test::RunProgram(tool, {QStringLiteral("encrypt")}, QByteArray(), &output, &error), 2);
}
