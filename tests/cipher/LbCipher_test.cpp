/*
 * Pins the digest, the two block ciphers and the key derivation to fixed results, so that a change
 * in their output bytes shows up. Known digests and blocks are compared first; other tests check
 * properties, such as split input giving the same digest, deciphering restoring the block, and
 * both Rijndael forms agreeing. Key sizes outside the standard ones are checked against OpenSSL
 * through the oracle header. Random input uses fixed seeds, so a failure can be repeated.
 */
#include "cipher/LbCipher.h"
#include "tests/cipher/CipherOracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using oracle::FromHex;

namespace {

std::string Lmd(const std::string& data, int size = 16)
{
    // A negative size would turn into a huge length, so the buffer is clamped to empty while
    // HashLMD still receives the size as given.
    std::string digest(static_cast<std::size_t>(std::max(size, 0)), '\0');
    HashLMD(digest.data(), size, data.data(), static_cast<int>(data.size()));
    return digest;
}

std::string Bytes(int from, int count)
{
    std::string out;
    // Values wrap after 255, so Bytes(7, 600) runs from 7 to 255 and then starts again at 0.
    for (int i = 0; i < count; ++i)
        out += static_cast<char>((from + i) & 0xFF);
    return out;
}

} // namespace

// The digests the key derivation is pinned to; the longer inputs are the
// cases where padding, stirring and the wrap of the digest position matter.
TEST(Lmd, DigestsOfKnownTexts)
{
    // The data is a std::string because one case holds a zero byte; its explicit length of 3 keeps
    // the "b", which a plain C string would lose.
    const struct {
        std::string data;
        const char* digest;
    } cases[] = {
        {"", "0B D1 32 AA 83 1C 56 AC 1F 92 E6 10 84 A3 42 D2"},
        {"abc", "2A A1 7B AA 76 A4 C4 CD 4B 73 A5 F9 34 B4 CC 1A"},
        {"abcdefghijklmnopqrstuvwxyz", "89 52 71 19 E3 CA 8A 0D 2A 81 53 09 5B 88 5F BE"},
        {"1234567", "24 FC 3C DB 60 45 55 98 E1 01 56 96 70 7C C1 39"}, // padded with 0x01 alone
        {"12345678", "B7 1B CC FC 7A 8C 64 AA E7 E3 B7 C6 71 6A D7 D6"}, // stirred twice
        {std::string("a\0b", 3), "51 4F 1C 75 60 E3 31 27 0F E6 83 C2 49 23 35 05"},
        {Bytes(0, 256) + Bytes(0, 44), "8A 3B D2 09 2B 82 E6 CD 30 96 56 45 1C 69 03 79"}, // wraps
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lmd(c.data), FromHex(c.digest)) << oracle::Hex(c.data);
}

TEST(Lmd, DigestSizeCutsTheWholeDigest)
{
    // 256 bytes is the whole digest. A shorter request returns its start, so 5 bytes must equal
    // the first 5 of these.
    const std::string full = Lmd("abc", 256);
    EXPECT_EQ(full.substr(240), FromHex("DE C1 A1 96 E7 C7 65 C1 84 3E C1 F0 F2 5A 1C F7"));
    EXPECT_EQ(Lmd("abc", 5), full.substr(0, 5));

    // The filler shows where writing stops: of 300 bytes, 256 are digest and the last 44 must
    // still be EE.
    std::string big(300, '\xEE');
    HashLMD(big.data(), 300, "abc", 3);
    EXPECT_EQ(big.substr(0, 256), full);
    EXPECT_EQ(big.substr(256), std::string(44, '\xEE'));

    // A size of zero or less must write nothing, so all eight filler bytes survive.
    for (const int size : {0, -1}) {
        std::string untouched(8, '\xEE');
        HashLMD(untouched.data(), size, "abc", 3);
        EXPECT_EQ(untouched, std::string(8, '\xEE'));
    }
}

TEST(Lmd, AnySplitOfTheInputGivesTheSameDigest)
{
    const std::string data = Bytes(7, 600);
    const std::string whole = Lmd(data, 256);
    std::mt19937 random(42);
    for (int trial = 0; trial < 50; ++trial) {
        TLmdState state;
        InitLMD(state);
        std::size_t at = 0;
        while (at < data.size()) {
            // Pieces are 0 to 19 bytes long, so empty updates are tried too; the minimum keeps the
            // last piece inside the data.
            const std::size_t piece = std::min<std::size_t>(random() % 20, data.size() - at);
            UpdateLMD(state, data.data() + at, static_cast<int>(piece));
            at += piece;
        }
        std::string digest(256, '\0');
        FinalizeLMD(state, digest.data(), 256);
        // ASSERT ends the test at the first differing trial, and the trial number identifies the
        // split.
        ASSERT_EQ(digest, whole) << "trial " << trial;
    }
}

TEST(Lmd, GeneratedKeyWritesOnlyItsSize)
{
    // The buffer is twice the first key's size, so an overrun would damage the AA bytes in its
    // second half.
    std::string key(32, '\xAA');
    GenerateLMDKeyA(key.data(), 16, "abc");
    // This is the digest listed for "abc" above: the generated key is the plain digest of the
    // text, cut to the key size.
    EXPECT_EQ(key.substr(0, 16), FromHex("2A A1 7B AA 76 A4 C4 CD 4B 73 A5 F9 34 B4 CC 1A"));
    EXPECT_EQ(key.substr(16), std::string(16, '\xAA'));
    GenerateLMDKeyA(key.data(), 32, "abc");
    EXPECT_EQ(key, Lmd("abc", 32));
    // The zero byte counts as part of the text, so the key must come from all three bytes and not
    // from "a" alone.
    GenerateLMDKeyA(key.data(), 16, std::string("a\0b", 3));
    EXPECT_EQ(key.substr(0, 16), Lmd(std::string("a\0b", 3)));
}

TEST(Lbc, RoundsAreClampedToFourThroughSixteen)
{
    // Asking for 2 rounds must give the same block as asking for 4, and 20 is cut to 16; 8 lies
    // within the range and stays.
    const std::string key = Bytes(0, 16);
    const struct {
        int asked, used;
        std::string block;
        const char* result;
    } cases[] = {
        {2, 4, std::string(16, '\0'), "57 8F 64 97 90 30 C7 48 92 29 3B A4 0F 38 C7 A0"},
        {4, 4, std::string(16, '\0'), "57 8F 64 97 90 30 C7 48 92 29 3B A4 0F 38 C7 A0"},
        {8, 8, Bytes(0, 16), "87 D5 E8 52 CF 17 CC 09 1E 2C 3C 05 17 ED 6A 78"},
        {20, 16, std::string(16, '\0'), "F2 93 20 49 7F 8F 31 EE 93 1D 81 7E 0E 65 FD DB"},
    };
    for (const auto& c : cases) {
        TLBCContext context;
        InitEncryptLBC(key.data(), context, c.asked, true);
        EXPECT_EQ(context.rounds, c.used);
        std::string block = c.block;
        EncryptLBC(context, block.data());
        EXPECT_EQ(block, FromHex(c.result)) << c.asked;

        // The direction lies in the context, so EncryptLBC also deciphers. The block still holds
        // the enciphered bytes, and the context is set up again with the same key and round count.
        InitEncryptLBC(key.data(), context, c.asked, false);
        EncryptLBC(context, block.data());
        EXPECT_EQ(block, c.block) << "deciphering " << c.asked;
    }
}

std::vector<TRdlForm> AvailableForms()
{
    // The table form is listed without a check; the instruction form joins only where the
    // processor has it, so callers can run each entry.
    std::vector<TRdlForm> forms{TRdlForm::Table};
    if (RdlFormAvailable(TRdlForm::AesInstructions))
        forms.push_back(TRdlForm::AesInstructions);
    return forms;
}

// FIPS-197 Appendix C, on each form and on the one chosen.
TEST(Rijndael, StandardExamplesForEveryKeySize)
{
    const std::string plain = FromHex("00112233445566778899aabbccddeeff");
    const struct {
        int keySize, rounds;
        const char* cipher;
    } cases[] = {
        {16, 10, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, 12, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, 14, "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        // The standard's example keys are the bytes 00, 01, 02 and so on. The rounds are the key's
        // 32-bit words plus 6: 16 bytes are 4 words, hence 10 rounds.
        const std::string key = Bytes(0, c.keySize);
        TRDLContext context;
        InitEncryptRDL(key.data(), c.keySize, context, true);
        EXPECT_EQ(context.rounds, c.rounds);
        std::string block = plain;
        EncryptRDL(context, block.data());
        EXPECT_EQ(block, FromHex(c.cipher)) << c.keySize;

        TRDLContext inverse;
        InitEncryptRDL(key.data(), c.keySize, inverse, false);
        // The block enters holding the ciphertext from above, so this must bring back the
        // plaintext.
        EncryptRDL(inverse, block.data());
        EXPECT_EQ(block, plain) << c.keySize;

        for (const TRdlForm form : AvailableForms()) {
            std::string formBlock = plain;
            // Both contexts are reused for each form, which shows that one key schedule serves
            // them all.
            EncryptRDLBlocksWith(form, context, formBlock.data(), 1);
            EXPECT_EQ(formBlock, FromHex(c.cipher)) << c.keySize << " form " << static_cast<int>(form);
            EncryptRDLBlocksWith(form, inverse, formBlock.data(), 1);
            EXPECT_EQ(formBlock, plain) << c.keySize << " form " << static_cast<int>(form);
        }
    }
}

// The instruction form works eight blocks at a time: runs shorter than,
// equal to and past a multiple of eight, every key size, both directions.
TEST(Rijndael, FormsGiveTheSameBytes)
{
    // The form is named outright below, so its presence must be checked before it is called.
    if (!RdlFormAvailable(TRdlForm::AesInstructions))
        GTEST_SKIP() << "this processor has no AES instructions";
    std::mt19937 random(7);
    for (const int keySize : {16, 24, 32}) {
        std::string key(static_cast<std::size_t>(keySize), '\0');
        for (char& b : key)
            b = static_cast<char>(random());
        // A run of 23 is two groups of eight and 7 left over; 100 is twelve groups and 4 left
        // over.
        for (const std::size_t blocks : {1u, 7u, 8u, 9u, 16u, 23u, 100u}) {
            std::string data(blocks * kRdlBlockSize, '\0');
            for (char& b : data)
                b = static_cast<char>(random());
            // Deciphering random bytes is fine here, since only the agreement of the two forms
            // matters.
            for (const bool encrypt : {true, false}) {
                TRDLContext context;
                InitEncryptRDL(key.data(), keySize, context, encrypt);
                std::string table = data, instructions = data;
                EncryptRDLBlocksWith(TRdlForm::Table, context, table.data(), blocks);
                EncryptRDLBlocksWith(TRdlForm::AesInstructions, context, instructions.data(), blocks);
                EXPECT_EQ(instructions, table) << keySize << " bytes, " << blocks << " blocks, encrypt " << encrypt;
                // Without this, two forms that both left the data alone would pass as equal.
                EXPECT_NE(table, data);
            }
        }
    }
}

// The suite runs twice: once as the processor allows, once with the table
// form forced through the environment.
TEST(Rijndael, FormIsChosenByTheProcessorAndTheEnvironment)
{
    const char* forced = std::getenv("TAVROL_AES_TABLE");
    // The null test comes first because getenv returns null for an unset variable. A value other
    // than "1" leaves the choice to the processor.
    if (forced && std::string(forced) == "1")
        EXPECT_EQ(RdlForm(), TRdlForm::Table);
    else
        EXPECT_EQ(RdlForm(), RdlFormAvailable(TRdlForm::AesInstructions) ? TRdlForm::AesInstructions : TRdlForm::Table);
}

// Key sizes between and beyond the three standard ones: Nk is kept within 4..8,
// a short key is zero-filled and bytes past 4 Nk are not used.
TEST(Rijndael, KeySizeIsClampedToTheStandardRange)
{
    const std::string key = Bytes(1, 40);
    const std::string block = Bytes(100, 16);
    // Enciphers the same block under different key sizes, so results differ only through the key
    // bytes in use.
    const auto encipher = [&](const std::string& k, int size) {
        TRDLContext context;
        InitEncryptRDL(k.data(), size, context, true);
        std::string b = block;
        EncryptRDL(context, b.data());
        return b;
    };
    // The oracle adds a final block of its own, making 32 bytes from 16, so only the first 16 are
    // compared.
    EXPECT_EQ(encipher(key, 8), oracle::EncipherEcb(block, key.substr(0, 8) + std::string(8, '\0')).substr(0, 16));
    // 18 bytes hold four whole words, so the last two bytes must not affect the result.
    EXPECT_EQ(encipher(key, 18), encipher(key, 16));
    EXPECT_EQ(encipher(key, 40), oracle::EncipherEcb(block, key.substr(0, 32)).substr(0, 16));
}
