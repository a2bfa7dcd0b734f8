// Our stream and text forms against OpenSSL's libcrypto on random texts and keys.
#include "cipher/LbProc.h"
#include "cipher/LbString.h"
#include "tests/cipher/CipherOracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Takes one draw per byte and advances the caller's generator, so adding or reordering calls
// changes every later key and text.
std::string RandomBytes(std::mt19937& random, std::size_t length)
{
    std::string bytes(length, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

} // namespace

TEST(OpenSslOracle, StreamAndTextFormsMatchLibcrypto)
{
    // The fixed seed repeats the same keys and texts on each run, so a failing trial can be
    // reproduced.
    std::mt19937 random(20240229);
    for (int trial = 0; trial < 400; ++trial) {
        const std::string key = RandomBytes(random, 16);
        // Lengths run from 0 to 100, which takes in empty texts, part blocks and whole blocks; 100
        // bytes encipher to 112.
        const std::string plain = RandomBytes(random, random() % 101);
        const std::string expected = oracle::EncipherEcb(plain, key);

        TMemoryStream in(plain), out;
        RDLEncryptStream(in, out, key.data(), 16, true);
        ASSERT_EQ(oracle::Hex(out.Bytes()), oracle::Hex(expected)) << "length " << plain.size();

        const std::string text = RDLEncryptStringExA(plain, key.data(), 16, true);
        ASSERT_EQ(text, oracle::Base64(expected)) << "length " << plain.size();
        ASSERT_EQ(RDLEncryptStringExA(text, key.data(), 16, false), plain) << "length " << plain.size();
    }
}

TEST(OpenSslOracle, LongerKeysMatchLibcrypto)
{
    std::mt19937 random(7);
    for (const int keySize : {24, 32}) {
        for (int trial = 0; trial < 50; ++trial) {
            // The key must hold exactly keySize bytes: the stream call gets a bare pointer and a
            // size, while the oracle gets only the string.
            const std::string key = RandomBytes(random, static_cast<std::size_t>(keySize));
            const std::string plain = RandomBytes(random, random() % 70);
            TMemoryStream in(plain), out, back;
            RDLEncryptStream(in, out, key.data(), keySize, true);
            ASSERT_EQ(out.Bytes(), oracle::EncipherEcb(plain, key)) << keySize;
            // The same stream is now the input, so it has to go back to its start.
            out.SetPosition(0);
            RDLEncryptStream(out, back, key.data(), keySize, false);
            ASSERT_EQ(back.Bytes(), plain) << keySize;
        }
    }
}
