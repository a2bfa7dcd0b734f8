#include "cipher/LbCipher.h"
#include "cipher/LbProc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kProcKey = "0123456789abcdef";

std::string Encipher(const std::string& plain)
{
    TMemoryStream in(plain), out;
    RDLEncryptStream(in, out, kProcKey.data(), 16, true);
    return out.Bytes();
}

std::string Decipher(const std::string& cipher)
{
    TMemoryStream in(cipher), out;
    RDLEncryptStream(in, out, kProcKey.data(), 16, false);
    return out.Bytes();
}

std::string Text(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>(i * 37 + 11);
    return text;
}

// Runs the stream and reports the message of the error it raised ("" when none)
// and what it wrote.
std::string RunCatching(TStream& in, TStream& out, bool encrypt)
{
    try {
        RDLEncryptStream(in, out, kProcKey.data(), 16, encrypt);
    } catch (const ECipherException& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(RdlStream, EncipheredLengthAndRoundTrip)
{
    for (const auto& [plain, cipher] : {std::pair{0, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}})
        EXPECT_EQ(Encipher(Text(plain)).size(), static_cast<std::size_t>(cipher)) << plain;
    for (std::size_t length = 0; length <= 70; ++length) {
        const std::string cipher = Encipher(Text(length));
        ASSERT_EQ(Decipher(cipher), Text(length)) << length;
        // Bytes after the last whole block are never read.
        for (std::size_t extra = 1; extra < 16; extra += 7)
            ASSERT_EQ(Decipher(cipher + std::string(extra, 'x')), Text(length)) << length << "+" << extra;
    }
}

TEST(RdlStream, ShortInputIsRefusedAndWritesNothing)
{
    for (std::size_t length = 0; length < 16; ++length) {
        TMemoryStream in(Text(length)), out;
        EXPECT_EQ(RunCatching(in, out, false), "Invalid file format") << length;
        EXPECT_EQ(out.Size(), 0) << length;
    }
}

// The blocks are counted from the input's whole size, so an input that is not
// at its start runs short; what was written before the short read stays.
TEST(RdlStream, InputNotAtItsStartRunsShort)
{
    TMemoryStream in(Text(40)), out;
    in.SetPosition(16);
    EXPECT_EQ(RunCatching(in, out, true), "Invalid file format");
    EXPECT_EQ(out.Bytes(), Encipher(Text(40)).substr(16, 16));

    const std::string cipher = Encipher(Text(40));
    TMemoryStream cipherIn(cipher), plainOut;
    cipherIn.SetPosition(1);
    EXPECT_EQ(RunCatching(cipherIn, plainOut, false), "Invalid file format");
    EXPECT_EQ(plainOut.Size(), 32);
}

TEST(RdlStream, WritesAtTheOutputPosition)
{
    TMemoryStream in(Text(5)), out("head");
    out.Seek(0, TStream::Origin::End);
    RDLEncryptStream(in, out, kProcKey.data(), 16, true);
    EXPECT_EQ(out.Bytes(), "head" + Encipher(Text(5)));
}

// A final block whose count byte is 16 or more only comes from a wrong key or
// damaged data: it is refused, and no more than the earlier blocks is written.
TEST(RdlStream, FinalBlockCountingMoreThanFifteenIsRefused)
{
    TRDLContext context;
    InitEncryptRDL(kProcKey.data(), 16, context, true);
    for (const int count : {16, 17, 255}) {
        std::string last = Text(16);
        last[15] = static_cast<char>(count);
        EncryptRDL(context, last.data());
        const std::string first = Encipher(Text(16)).substr(0, 16);

        TMemoryStream in(first + last), out;
        EXPECT_EQ(RunCatching(in, out, false), "Invalid file format") << count;
        EXPECT_EQ(out.Bytes(), Text(16)) << count;
    }
}

// The buffer form deciphers as the stream does, past the stream's chunk of
// 256 blocks too, with the same refusals; bytes after the last whole block
// are ignored by both.
TEST(RdlBuffer, DeciphersAsTheStreamDoes)
{
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 4095u, 4096u, 4097u, 9000u}) {
        const std::string cipher = Encipher(Text(length)) + "xyz";
        EXPECT_EQ(Decipher(cipher), Text(length)) << length;
        std::string buffer = cipher;
        const std::size_t plain = RDLDecryptBuffer(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size(),
                                                   kProcKey.data(), 16);
        EXPECT_EQ(buffer.substr(0, plain), Text(length)) << length;
    }

    std::string shortText = "fifteen bytes..";
    EXPECT_THROW((void)RDLDecryptBuffer(reinterpret_cast<std::uint8_t*>(shortText.data()), shortText.size(),
                                        kProcKey.data(), 16),
                 ECipherException);
    TRDLContext context;
    InitEncryptRDL(kProcKey.data(), 16, context, true);
    std::string last = Text(16);
    last[15] = 16;
    EncryptRDL(context, last.data());
    try {
        (void)RDLDecryptBuffer(reinterpret_cast<std::uint8_t*>(last.data()), last.size(), kProcKey.data(), 16);
        ADD_FAILURE() << "a final count of 16 was taken";
    } catch (const ECipherException& error) {
        EXPECT_STREQ(error.what(), "Invalid file format");
    }
}
