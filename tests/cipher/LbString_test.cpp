#include "cipher/LbCipher.h"
#include "cipher/LbString.h"
#include "tests/cipher/CipherOracle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kStringKey = "fedcba9876543210";

std::string Encode(const std::string& bytes)
{
    TMemoryStream in(bytes), out;
    LbEncodeBase64A(in, out);
    return out.Bytes();
}

// Decodes with the stream form; the whole-text form must agree with it, in
// its errors too.
std::string Decode(const std::string& text)
{
    std::string whole, wholeError;
    try {
        LbDecodeBase64Into(text, whole);
    } catch (const Exception& error) {
        wholeError = error.what();
    }
    TMemoryStream in(text), out;
    try {
        LbDecodeBase64A(in, out);
    } catch (const Exception& error) {
        EXPECT_EQ(wholeError, error.what()) << text;
        throw;
    }
    EXPECT_EQ(wholeError, "") << text;
    EXPECT_EQ(whole, out.Bytes()) << text;
    return out.Bytes();
}

std::string Bytes(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>(i * 53 + 7);
    return text;
}

// The message of the error decoding raises, "" when none; a cipher error is
// told apart from the plain one.
std::string DecodeError(const std::string& text)
{
    try {
        Decode(text);
    } catch (const ECipherException& error) {
        return std::string("cipher: ") + error.what();
    } catch (const Exception& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(RdlString, EncipheredTextLengths)
{
    const struct {
        std::size_t plain, characters;
        const char* ending;
    } cases[] = {
        {0, 24, "=="}, {15, 24, "=="}, {16, 44, "="}, {31, 44, "="},
        {32, 64, ""},  {47, 64, ""},   {48, 88, "=="}, {63, 88, "=="},
    };
    for (const auto& c : cases) {
        const std::string text = RDLEncryptStringExA(Bytes(c.plain), kStringKey.data(), 16, true);
        EXPECT_EQ(text.size(), c.characters) << c.plain;
        const std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
        EXPECT_EQ(text.substr(text.size() - padding), c.ending) << c.plain;
        EXPECT_EQ(RDLEncryptStringExA(text, kStringKey.data(), 16, false), Bytes(c.plain)) << c.plain;
    }
}

TEST(RdlString, DecipheringErrorsReachTheCaller)
{
    const auto error = [](const std::string& text) -> std::string {
        try {
            RDLEncryptStringExA(text, kStringKey.data(), 16, false);
        } catch (const ECipherException& e) {
            return std::string("cipher: ") + e.what();
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(error(""), "cipher: Invalid file format");
    EXPECT_EQ(error("QUJD"), "cipher: Invalid file format"); // 3 bytes: shorter than a block
    EXPECT_EQ(error("QUJD QUJD"), "Invalid Base64 Character");
}

TEST(Base64, DecodingQuirksStoredTextsMayRelyOn)
{
    EXPECT_EQ(Decode("-___"), "\xFF\xFF\xFF"); // URL-safe characters count as 127
    EXPECT_EQ(Decode("QQ==QUJD"), "AABC"); // a padded group does not end the decoding
    EXPECT_EQ(Decode("QUI="), "AB");
    EXPECT_EQ(Decode("QQ=A"), "A"); // "=" third: one byte, whatever the fourth
    EXPECT_EQ(Decode(""), "");
}

TEST(Base64, CharactersOutsidePlusToZAreRefused)
{
    for (int c = 0; c < 256; ++c) {
        const std::string group = std::string("QU") + static_cast<char>(c) + "D";
        const bool inRange = c >= '+' && c <= 'z';
        EXPECT_EQ(DecodeError(group), inRange ? "" : "Invalid Base64 Character") << c;
    }
    // A part group at the end is refused like an invalid character.
    for (const char* text : {"Q", "QU", "QUJ", "QUJDQ", "QUJDQUJ"})
        EXPECT_EQ(DecodeError(text), "Invalid Base64 Character") << text;
}

// Lines break the text at the first line feed; the chunks of 88 characters
// before the one holding it stay written.
TEST(Base64, ErrorKeepsEarlierChunks)
{
    const std::string text = Encode(Bytes(150)); // 200 characters
    TMemoryStream in(text.substr(0, 100) + "\r\n" + text.substr(100)), out;
    EXPECT_THROW(LbDecodeBase64A(in, out), Exception);
    EXPECT_EQ(out.Bytes(), Bytes(66));
}

TEST(Base64, ChunkBoundariesDoNotShow)
{
    for (const std::size_t length : {0, 1, 2, 3, 44, 45, 46, 66, 67, 89, 90, 132, 135, 200, 1000}) {
        const std::string bytes = Bytes(length);
        const std::string text = Encode(bytes);
        ASSERT_EQ(text, oracle::Base64(bytes)) << length;
        ASSERT_EQ(Decode(text), bytes) << length;
    }
}

TEST(Base64, WorksFromTheStreamPositions)
{
    TMemoryStream in("skipABC"), out("head");
    in.SetPosition(4);
    out.Seek(0, TStream::Origin::End);
    LbEncodeBase64A(in, out);
    EXPECT_EQ(out.Bytes(), "headQUJD");

    TMemoryStream text("..QUJD"), bytes("x");
    text.SetPosition(2);
    bytes.Seek(0, TStream::Origin::End);
    LbDecodeBase64A(text, bytes);
    EXPECT_EQ(bytes.Bytes(), "xABC");
}
