/*
 * Checks the cipher component through its string and stream calls, comparing its key bytes with
 * GenerateLMDKeyA and its ciphertext with the oracle. Prepared builds the component in a fixed
 * order: the key size is set before GenerateKey, because the size at that moment decides how many
 * key bytes are derived. The tests then cover the key buffer, agreement between instances, wrong
 * keys, and the two kinds of error a caller must tell apart.
 */
#include "cipher/LbClass.h"
#include "tests/cipher/CipherOracle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Prepared the way the viewer prepares every component.
std::unique_ptr<TLbRijndael> Prepared(const std::string& passphrase)
{
    auto cipher = std::make_unique<TLbRijndael>(nullptr);
    cipher->SetCipherMode(cmECB);
    cipher->SetKeySize(ks128);
    cipher->GenerateKey(passphrase);
    return cipher;
}

std::string KeyBytes(const TLbRijndael& cipher)
{
    // Copies the whole 32-byte buffer whatever the key size, so the zero bytes past the derived
    // key take part in the comparisons.
    return std::string(reinterpret_cast<const char*>(cipher.Key().data()), cipher.Key().size());
}

std::string LmdKey(const std::string& text, int size)
{
    std::string digest(static_cast<std::size_t>(size), '\0');
    GenerateLMDKeyA(digest.data(), size, text);
    return digest;
}

} // namespace

TEST(Rijndael, NewComponentAndKeySizes)
{
    TLbRijndael cipher;
    EXPECT_EQ(cipher.CipherMode(), cmECB);
    EXPECT_EQ(cipher.KeySize(), ks128);
    EXPECT_EQ(cipher.KeyLength(), 16);
    EXPECT_EQ(KeyBytes(cipher), std::string(32, '\0'));

    cipher.GenerateKey("phrase");
    EXPECT_EQ(KeyBytes(cipher), LmdKey("phrase", 16) + std::string(16, '\0'));
    // Changing the size derives nothing: KeyLength goes from 16 to 32 while the buffer keeps the
    // old digest. A key that fills the new size needs another GenerateKey.
    cipher.SetKeySize(ks256);
    EXPECT_EQ(cipher.KeyLength(), 32);
    EXPECT_EQ(KeyBytes(cipher), LmdKey("phrase", 16) + std::string(16, '\0'));
    // The longer key is used as it stands, its bytes 16 to 31 still zero.
    EXPECT_EQ(cipher.EncryptString("text"), oracle::Base64(oracle::EncipherEcb("text", KeyBytes(cipher))));

    cipher.SetKeySize(ks192);
    EXPECT_EQ(cipher.KeyLength(), 24);
    cipher.GenerateKey("phrase");
    EXPECT_EQ(KeyBytes(cipher), LmdKey("phrase", 24) + std::string(8, '\0'));
}

TEST(Rijndael, SamePassPhraseSameTexts)
{
    const auto a = Prepared("link pass phrase");
    const auto b = Prepared("link pass phrase");
    const TLbCipher& viaBase = *b;
    // The 32-character text ends on a block boundary and so gains a third block. The last text
    // needs its explicit length of 3, since its first byte is zero.
    for (const std::string& text :
         std::initializer_list<std::string>{"", "x", "admin", "a text of 32 characters exactly!", {"\0\xFF\x80", 3}}) {
        const std::string enciphered = a->EncryptString(text);
        EXPECT_EQ(a->EncryptString(text), enciphered);
        EXPECT_EQ(viaBase.EncryptString(text), enciphered);
        EXPECT_EQ(viaBase.DecryptString(enciphered), text);
        EXPECT_EQ(a->DecryptString(b->EncryptString(text)), text);
    }
}

TEST(Rijndael, OtherPassPhraseDoesNotGiveTheTextBack)
{
    const auto right = Prepared("right");
    const auto wrong = Prepared("wrong");
    for (const std::string text : {"", "secret", "a longer secret text of forty bytes.."}) {
        const std::string enciphered = right->EncryptString(text);
        EXPECT_NE(wrong->EncryptString(text), enciphered);
        // Both outcomes are accepted: a wrong key garbles the final block's count byte, which is
        // refused at 16 or more and otherwise lets wrong bytes through.
        try {
            EXPECT_NE(wrong->DecryptString(enciphered), text);
        } catch (const ECipherException& error) {
            EXPECT_STREQ(error.what(), "Invalid file format");
        }
    }
}

TEST(Rijndael, StreamsAndErrors)
{
    const auto cipher = Prepared("streams");
    TMemoryStream plain(std::string("stream bytes")), enciphered, back;
    cipher->EncryptStream(plain, enciphered);
    EXPECT_EQ(enciphered.Bytes(), oracle::EncipherEcb("stream bytes", LmdKey("streams", 16)));
    // Deciphering reads from the current position but counts blocks from the whole size, so
    // without this rewind it would run short.
    enciphered.SetPosition(0);
    cipher->DecryptStream(enciphered, back);
    EXPECT_EQ(back.Bytes(), "stream bytes");

    TMemoryStream shortInput(std::string("short")), out;
    EXPECT_THROW(cipher->DecryptStream(shortInput, out), ECipherException);
    EXPECT_THROW(cipher->DecryptString(""), ECipherException);
    try {
        cipher->DecryptString("not base64!");
        ADD_FAILURE() << "no error";
    } catch (const ECipherException&) {
        ADD_FAILURE() << "a cipher error where a plain one belongs";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Invalid Base64 Character");
    }
}
