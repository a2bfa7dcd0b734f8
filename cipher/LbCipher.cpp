/*
 * Derives keys with the LMD digest and transforms 16-byte blocks with the LBC and AES ciphers. LMD
 * folds its input into a 256-byte digest and a 16-byte key, and FinalizeLMD enciphers the digest
 * with LBC under that key. For AES, InitEncryptRDL expands a key into a context fitted to one
 * direction, which then goes to either the compile-time tables or the processor's instructions.
 * States and contexts belong to the caller and must be initialised before use.
 */
#include "cipher/LbCipher.h"

#include "cipher/LbCipherNi.h"
#include "cipher/LbUtils.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// LMD and LBC
// ---------------------------------------------------------------------------

// The starting digest: the first 512 hexadecimal digits of the fractional part
// of pi, taken in pairs.
constexpr std::uint8_t kLmdInitialDigest[kLmdDigestSize] = {
    0x24, 0x3F, 0x6A, 0x88, 0x85, 0xA3, 0x08, 0xD3, 0x13, 0x19, 0x8A, 0x2E, 0x03, 0x70, 0x73, 0x44,
    0xA4, 0x09, 0x38, 0x22, 0x29, 0x9F, 0x31, 0xD0, 0x08, 0x2E, 0xFA, 0x98, 0xEC, 0x4E, 0x6C, 0x89,
    0x45, 0x28, 0x21, 0xE6, 0x38, 0xD0, 0x13, 0x77, 0xBE, 0x54, 0x66, 0xCF, 0x34, 0xE9, 0x0C, 0x6C,
    0xC0, 0xAC, 0x29, 0xB7, 0xC9, 0x7C, 0x50, 0xDD, 0x3F, 0x84, 0xD5, 0xB5, 0xB5, 0x47, 0x09, 0x17,
    0x92, 0x16, 0xD5, 0xD9, 0x89, 0x79, 0xFB, 0x1B, 0xD1, 0x31, 0x0B, 0xA6, 0x98, 0xDF, 0xB5, 0xAC,
    0x2F, 0xFD, 0x72, 0xDB, 0xD0, 0x1A, 0xDF, 0xB7, 0xB8, 0xE1, 0xAF, 0xED, 0x6A, 0x26, 0x7E, 0x96,
    0xBA, 0x7C, 0x90, 0x45, 0xF1, 0x2C, 0x7F, 0x99, 0x24, 0xA1, 0x99, 0x47, 0xB3, 0x91, 0x6C, 0xF7,
    0x08, 0x01, 0xF2, 0xE2, 0x85, 0x8E, 0xFC, 0x16, 0x63, 0x69, 0x20, 0xD8, 0x71, 0x57, 0x4E, 0x69,
    0xA4, 0x58, 0xFE, 0xA3, 0xF4, 0x93, 0x3D, 0x7E, 0x0D, 0x95, 0x74, 0x8F, 0x72, 0x8E, 0xB6, 0x58,
    0x71, 0x8B, 0xCD, 0x58, 0x82, 0x15, 0x4A, 0xEE, 0x7B, 0x54, 0xA4, 0x1D, 0xC2, 0x5A, 0x59, 0xB5,
    0x9C, 0x30, 0xD5, 0x39, 0x2A, 0xF2, 0x60, 0x13, 0xC5, 0xD1, 0xB0, 0x23, 0x28, 0x60, 0x85, 0xF0,
    0xCA, 0x41, 0x79, 0x18, 0xB8, 0xDB, 0x38, 0xEF, 0x8E, 0x79, 0xDC, 0xB0, 0x60, 0x3A, 0x18, 0x0E,
    0x6C, 0x9E, 0x0E, 0x8B, 0xB0, 0x1E, 0x8A, 0x3E, 0xD7, 0x15, 0x77, 0xC1, 0xBD, 0x31, 0x4B, 0x27,
    0x78, 0xAF, 0x2F, 0xDA, 0x55, 0x60, 0x5C, 0x60, 0xE6, 0x55, 0x25, 0xF3, 0xAA, 0x55, 0xAB, 0x94,
    0x57, 0x48, 0x98, 0x62, 0x63, 0xE8, 0x14, 0x40, 0x55, 0xCA, 0x39, 0x6A, 0x2A, 0xAB, 0x10, 0xB6,
    0xB4, 0xCC, 0x5C, 0x34, 0x11, 0x41, 0xE8, 0xCE, 0xA1, 0x54, 0x86, 0xAF, 0x7C, 0x72, 0xE9, 0x93,
};

constexpr std::uint32_t kLmdInitialKeyWord = 0x55555555;
constexpr int kLmdKeyBlock = 8; // key bytes combined between two stirrings
constexpr int kLmdFinalRounds = 8;
// The 0x01 marks where the data ends, so a text and the same text with a zero byte appended fill
// the key block differently. All eight bytes are used when the data ends on a block boundary.
constexpr std::uint8_t kLmdPad[kLmdKeyBlock] = {0x01, 0, 0, 0, 0, 0, 0, 0};

constexpr int kLbcMinRounds = 4;
// Sixteen rounds use all 32 subkeys, two a round; a higher bound would let EncryptLBC read past
// subKeys.
constexpr int kLbcMaxRounds = 16;
// One seed for each group of eight subkeys. The groups start from the same key words, so only the
// seeds set them apart.
constexpr std::uint32_t kLbcSeeds[4] = {0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC};

// The four-word mix of LMD and LBC. Step 7 shifts D into C, not C itself: that
// is the cipher as keys and stored data were made with, and must stay so.
inline void MixFourWords(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d)
{
    // clang-format off
    a += d; d += a; a ^= a >> 7;
    b += a; a += b; b ^= b << 13;
    c += b; b += c; c ^= c >> 17;
    d += c; c += d; d ^= d << 9;
    a += d; d += a; a ^= a >> 3;
    b += a; a += b; b ^= b << 7;
    c += b; b += c; c ^= d >> 15;
    d += c; c += d; d ^= d << 11;
    // clang-format on
}

// Loads the words in reverse but stores them in order: keyWords[3] enters as a, and the mixed a
// goes to keyWords[0]. Making the two orders alike would change the digests, and with them the
// keys derived from pass phrases.
void StirLmdKey(TLmdState& state)
{
    std::uint32_t a = state.keyWords[3], b = state.keyWords[2];
    std::uint32_t c = state.keyWords[1], d = state.keyWords[0];
    for (int i = 0; i < 4; ++i)
        MixFourWords(a, b, c, d);
    state.keyWords[0] = a;
    state.keyWords[1] = b;
    state.keyWords[2] = c;
    state.keyWords[3] = d;
}

// Feeds each byte to two places: the digest, by XOR at a position that wraps after 256 bytes, and
// the key block, which is stirred once eight bytes are in. Both positions live in the state, so
// data split over several calls gives the same result as one call.
void UpdateLmdBytes(TLmdState& state, const std::uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = data[i];
        state.digest[state.digestPosition] ^= b;
        state.digestPosition = (state.digestPosition + 1) % kLmdDigestSize;
        const int k = state.keyPosition;
        // Bytes fill a word least significant first: at k = 5 the byte lands in bits 8 to 15 of
        // keyWords[1].
        state.keyWords[k / 4] ^= static_cast<std::uint32_t>(b) << (8 * (k % 4));
        if (++state.keyPosition == kLmdKeyBlock) {
            StirLmdKey(state);
            state.keyPosition = 0;
        }
    }
}

} // namespace

// Must run again before a state is reused, as FinalizeLMD leaves the digest enciphered.
void InitLMD(TLmdState& state)
{
    state.digestPosition = 0;
    std::memcpy(state.digest, kLmdInitialDigest, sizeof state.digest);
    state.keyPosition = 0;
    std::fill(std::begin(state.keyWords), std::end(state.keyWords), kLmdInitialKeyWord);
}

void UpdateLMD(TLmdState& state, const void* data, int dataLength)
{
    if (dataLength > 0)
        UpdateLmdBytes(state, static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(dataLength));
}

// The padding goes through the normal update, so it alters the digest as well as the key words,
// and the stirred key words then encipher the digest in place. After ten data bytes keyPosition is
// 2, so six pad bytes follow: 01 and five zeros.
void FinalizeLMD(TLmdState& state, void* digest, int digestSize)
{
    // The pad always completes the key block, so exactly one stirring ends it.
    UpdateLmdBytes(state, kLmdPad, static_cast<std::size_t>(kLmdKeyBlock - state.keyPosition));

    std::uint8_t key[16];
    for (int i = 0; i < 4; ++i)
        StoreWordLE(key + 4 * i, state.keyWords[i]);
    TLBCContext context;
    InitEncryptLBC(key, context, kLmdFinalRounds, true);
    for (int block = 0; block < kLmdDigestSize / 16; ++block)
        EncryptLBC(context, state.digest + 16 * block);

    // A short result is a prefix of a longer one: a text's 16-byte key is the first half of its
    // 32-byte key.
    if (digestSize > 0)
        std::memcpy(digest, state.digest, static_cast<std::size_t>(std::min(digestSize, kLmdDigestSize)));
}

void HashLMD(void* digest, int digestSize, const void* data, int dataLength)
{
    TLmdState state;
    InitLMD(state);
    UpdateLMD(state, data, dataLength);
    FinalizeLMD(state, digest, digestSize);
}

void GenerateLMDKeyA(void* key, int keySize, const std::string& text)
{
    TLmdState state;
    InitLMD(state);
    // UpdateLMD takes an int length, which a std::size_t need not fit, so the text goes to
    // UpdateLmdBytes directly.
    UpdateLmdBytes(state, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    FinalizeLMD(state, key, keySize);
}

// Fills all 32 subkeys whatever the round count; rounds decides only how many EncryptLBC reads.
// The 8 rounds of LMD use pairs 0 to 7, which are the first two groups.
void InitEncryptLBC(const void* key, TLBCContext& context, int rounds, bool encrypt)
{
    context.encrypt = encrypt;
    context.rounds = std::clamp(rounds, kLbcMinRounds, kLbcMaxRounds);
    const auto* bytes = static_cast<const std::uint8_t*>(key);
    const std::uint32_t k0 = LoadWordLE(bytes), k1 = LoadWordLE(bytes + 4);
    const std::uint32_t k2 = LoadWordLE(bytes + 8), k3 = LoadWordLE(bytes + 12);
    for (int g = 0; g < 4; ++g) {
        const std::uint32_t s = kLbcSeeds[g];
        std::uint32_t a = k0, b = s, c = k1, d = s, e = k2, f = s, g2 = k3, h = s;
        for (int i = 0; i < 8; ++i) {
            // clang-format off
            a ^= b << 11; d += a; b += c;
            b ^= c >> 2; e += b; c += d;
            c ^= d << 8; f += c; d += e;
            d ^= e >> 16; g2 += d; e += f;
            e ^= f << 10; h += e; f += g2;
            f ^= g2 >> 4; a += f; g2 += h;
            g2 ^= h << 8; b += g2; h += a;
            h ^= a >> 9; c += h; a += b;
            // clang-format on
        }
        std::uint32_t* out = context.subKeys + 8 * g;
        out[0] = a; out[1] = b; out[2] = c; out[3] = d;
        out[4] = e; out[5] = f; out[6] = g2; out[7] = h;
    }
}

// The right half is read from bytes 0 to 7 and the left from 8 to 15, but they are written back
// the other way round. Deciphering therefore starts with the half that fed the last round already
// in r0 and r1, and the same walk undoes it.
void EncryptLBC(const TLBCContext& context, void* block)
{
    auto* bytes = static_cast<std::uint8_t*>(block);
    std::uint32_t r0 = LoadWordLE(bytes), r1 = LoadWordLE(bytes + 4);
    std::uint32_t l0 = LoadWordLE(bytes + 8), l1 = LoadWordLE(bytes + 12);
    for (int round = 0; round < context.rounds; ++round) {
        // A Feistel network: deciphering is the same walk with the subkey pairs reversed.
        const int pair = context.encrypt ? round : context.rounds - 1 - round;
        std::uint32_t a = r0, b = context.subKeys[2 * pair], c = r1, d = context.subKeys[2 * pair + 1];
        MixFourWords(a, b, c, d);
        std::swap(a, c);
        std::swap(b, d);
        MixFourWords(a, b, c, d);
        // The mixed words are only XORed onto the left half, so the mix itself never has to be
        // inverted.
        const std::uint32_t n0 = l0 ^ a ^ b, n1 = l1 ^ c ^ d;
        l0 = r0;
        l1 = r1;
        r0 = n0;
        r1 = n1;
    }
    StoreWordLE(bytes, l0);
    StoreWordLE(bytes + 4, l1);
    StoreWordLE(bytes + 8, r0);
    StoreWordLE(bytes + 12, r1);
}

namespace {

// ---------------------------------------------------------------------------
// AES tables, built at compile time from the field arithmetic of FIPS-197.
// Column words hold their bytes least significant first (row 0 in bits 0-7).
// ---------------------------------------------------------------------------

constexpr std::uint8_t XTime(std::uint8_t x)
{
    // Doubles x in the AES field. If bit 7 is set, 0x1B makes up for the bit shifted out: 0x80
    // becomes 0x100, then 0x11B, and the cast leaves 0x1B.
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

// Shift-and-add multiplication with XOR as the addition. For 0x63 times 3 it adds 0x63 and its
// double 0xC6, giving 0xA5.
constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

struct AesTables {
    std::uint8_t sbox[256];
    std::uint8_t invSbox[256];
    std::uint32_t te[4][256]; // SubBytes, ShiftRows and MixColumns, one per row
    std::uint32_t td[4][256]; // InvSubBytes, InvShiftRows and InvMixColumns
};

constexpr AesTables MakeAesTables()
{
    AesTables t{};
    // Multiplicative inverses through powers of the generator 3.
    std::uint8_t power[255] = {}, logarithm[256] = {};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = static_cast<std::uint8_t>(i);
        x = Multiply(x, 3);
    }
    for (int v = 0; v < 256; ++v) {
        // The remainder matters for v = 1: its logarithm is 0, and index 255 would lie past the
        // end of power. Zero has no inverse and is taken as 0, which gives the S-box entry 0x63.
        const std::uint8_t inverse = v == 0 ? 0 : power[(255 - logarithm[v]) % 255];
        std::uint8_t s = inverse;
        for (int shift = 1; shift <= 4; ++shift)
            s ^= static_cast<std::uint8_t>((inverse << shift) | (inverse >> (8 - shift)));
        s ^= 0x63;
        t.sbox[v] = s;
        t.invSbox[s] = static_cast<std::uint8_t>(v);
    }
    // This needs its own pass, because the first loop fills invSbox in the order of the
    // substituted values and completes it only at its end.
    for (int v = 0; v < 256; ++v) {
        const std::uint8_t s = t.sbox[v], i = t.invSbox[v];
        // One column of the MixColumns matrix (2, 1, 1, 3) times s, row 0 in the low byte. For v =
        // 0, s is 0x63 and e is 0xA56363C6; the other rows use the same word rotated, so te[1][0]
        // is 0x6363C6A5.
        const std::uint32_t e = Multiply(s, 2) | std::uint32_t{s} << 8 | std::uint32_t{s} << 16
            | std::uint32_t{Multiply(s, 3)} << 24;
        const std::uint32_t d = Multiply(i, 14) | std::uint32_t{Multiply(i, 9)} << 8
            | std::uint32_t{Multiply(i, 13)} << 16 | std::uint32_t{Multiply(i, 11)} << 24;
        for (int row = 0; row < 4; ++row) {
            t.te[row][v] = RotateLeft(e, 8 * row);
            t.td[row][v] = RotateLeft(d, 8 * row);
        }
    }
    return t;
}

constexpr AesTables kAes = MakeAesTables();

static_assert(kAes.sbox[0x00] == 0x63 && kAes.sbox[0x53] == 0xED && kAes.sbox[0xFF] == 0x16);
static_assert(kAes.invSbox[0x63] == 0x00 && kAes.te[0][0] == 0xA56363C6u);

// Entry 0 is a filler, since the key expansion indexes by i / nk, which starts at 1. The highest
// index is 10, reached at i = 40 with a 16-byte key.
constexpr std::uint8_t kRoundConstants[11] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

inline std::uint32_t SubWord(std::uint32_t w)
{
    return std::uint32_t{kAes.sbox[w & 0xFF]} | std::uint32_t{kAes.sbox[(w >> 8) & 0xFF]} << 8
        | std::uint32_t{kAes.sbox[(w >> 16) & 0xFF]} << 16 | std::uint32_t{kAes.sbox[w >> 24]} << 24;
}

inline std::uint32_t InvMixColumn(std::uint32_t w)
{
    // td holds InvMixColumns of InvSubBytes; passing each byte through the
    // S-box first leaves InvMixColumns alone.
    return kAes.td[0][kAes.sbox[w & 0xFF]] ^ kAes.td[1][kAes.sbox[(w >> 8) & 0xFF]]
        ^ kAes.td[2][kAes.sbox[(w >> 16) & 0xFF]] ^ kAes.td[3][kAes.sbox[w >> 24]];
}

using RoundTables = std::uint32_t[4][256];

// The state is four column words, kept as four scalars so that they stay in
// registers. Row r of output column C comes from input column C + r * Step
// (mod 4): Step 1 is ShiftRows when enciphering, Step 3 (that is, -1)
// InvShiftRows when deciphering.
template <int Step, int C, int Row>
inline std::uint32_t Source(std::uint32_t s0, std::uint32_t s1, std::uint32_t s2, std::uint32_t s3)
{
    // When deciphering, C = 0 and Row = 1 give (0 + 3) & 3 = 3, so that byte comes from s3.
    constexpr int column = (C + Row * Step) & 3;
    if constexpr (column == 0)
        return s0;
    else if constexpr (column == 1)
        return s1;
    else if constexpr (column == 2)
        return s2;
    else
        return s3;
}

// One round for one column: each lookup substitutes a byte and yields its share of the mixed
// column, and XOR adds the shares and the round key.
template <int Step, int C>
inline std::uint32_t RoundColumn(const RoundTables& t, std::uint32_t s0, std::uint32_t s1, std::uint32_t s2,
                                 std::uint32_t s3, std::uint32_t key)
{
    return t[0][Source<Step, C, 0>(s0, s1, s2, s3) & 0xFF] ^ t[1][(Source<Step, C, 1>(s0, s1, s2, s3) >> 8) & 0xFF]
        ^ t[2][(Source<Step, C, 2>(s0, s1, s2, s3) >> 16) & 0xFF] ^ t[3][Source<Step, C, 3>(s0, s1, s2, s3) >> 24]
        ^ key;
}

// The last round has no column mixing: S-box bytes only.
template <int Step, int C>
inline std::uint32_t LastColumn(const std::uint8_t (&box)[256], std::uint32_t s0, std::uint32_t s1, std::uint32_t s2,
                                std::uint32_t s3, std::uint32_t key)
{
    return (std::uint32_t{box[Source<Step, C, 0>(s0, s1, s2, s3) & 0xFF]}
            | std::uint32_t{box[(Source<Step, C, 1>(s0, s1, s2, s3) >> 8) & 0xFF]} << 8
            | std::uint32_t{box[(Source<Step, C, 2>(s0, s1, s2, s3) >> 16) & 0xFF]} << 16
            | std::uint32_t{box[Source<Step, C, 3>(s0, s1, s2, s3) >> 24]} << 24)
        ^ key;
}

// Step, tables, box and the context's direction must agree: 1 with te and sbox to encipher, 3 with
// td and invSbox to decipher. The block is loaded whole before anything is stored, so it can be
// changed in place.
template <int Step>
void CipherBlock(const TRDLContext& context, const RoundTables& tables, const std::uint8_t (&box)[256],
                 std::uint8_t* block)
{
    const auto& rk = context.roundKeys;
    std::uint32_t s0 = LoadWordLE(block) ^ rk[0][0], s1 = LoadWordLE(block + 4) ^ rk[0][1];
    std::uint32_t s2 = LoadWordLE(block + 8) ^ rk[0][2], s3 = LoadWordLE(block + 12) ^ rk[0][3];
    for (int round = 1; round < context.rounds; ++round) {
        const std::uint32_t* k = rk[round];
        // All four new columns are computed before s0 to s3 change, since each takes a byte from
        // every old column.
        const std::uint32_t t0 = RoundColumn<Step, 0>(tables, s0, s1, s2, s3, k[0]);
        const std::uint32_t t1 = RoundColumn<Step, 1>(tables, s0, s1, s2, s3, k[1]);
        const std::uint32_t t2 = RoundColumn<Step, 2>(tables, s0, s1, s2, s3, k[2]);
        const std::uint32_t t3 = RoundColumn<Step, 3>(tables, s0, s1, s2, s3, k[3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const std::uint32_t* k = rk[context.rounds];
    StoreWordLE(block, LastColumn<Step, 0>(box, s0, s1, s2, s3, k[0]));
    StoreWordLE(block + 4, LastColumn<Step, 1>(box, s0, s1, s2, s3, k[1]));
    StoreWordLE(block + 8, LastColumn<Step, 2>(box, s0, s1, s2, s3, k[2]));
    StoreWordLE(block + 12, LastColumn<Step, 3>(box, s0, s1, s2, s3, k[3]));
}

} // namespace

// Key sizes of 16, 24 and 32 bytes give nk 4, 6 and 8, and so 10, 12 and 14 rounds. A size of 10
// still gives nk 4: ten bytes are copied and six stay zero. With a size of zero or less the key is
// not read.
void InitEncryptRDL(const void* key, int keySize, TRDLContext& context, bool encrypt)
{
    std::memset(&context, 0, sizeof context);
    context.encrypt = encrypt;
    const int nk = std::clamp(keySize / 4, 4, 8);
    context.rounds = nk + 6;

    // A key shorter than 16 bytes is taken zero-filled; bytes past 4 Nk are not used.
    std::uint8_t keyBytes[32] = {};
    const int keyBytesUsed = std::clamp(keySize, 0, 4 * nk);
    if (keyBytesUsed > 0)
        std::memcpy(keyBytes, key, static_cast<std::size_t>(keyBytesUsed));
    const int total = 4 * (context.rounds + 1);
    std::uint32_t w[4 * (kRdlMaxRounds + 1)] = {};
    for (int i = 0; i < nk; ++i)
        w[i] = LoadWordLE(keyBytes + 4 * i);
    for (int i = nk; i < total; ++i) {
        std::uint32_t temp = w[i - 1];
        // Words hold byte 0 lowest, so the standard's one-byte rotation of a word is a left
        // rotation by 24 bits here. Keys of more than six words also get a plain substitution at
        // the fifth word of each group.
        if (i % nk == 0)
            temp = SubWord(RotateLeft(temp, 24)) ^ kRoundConstants[i / nk];
        else if (nk > 6 && i % nk == 4)
            temp = SubWord(temp);
        w[i] = w[i - nk] ^ temp;
    }

    for (int round = 0; round <= context.rounds; ++round) {
        // Deciphering takes the round keys from the end: with 10 rounds, round 0 uses words 40 to
        // 43.
        const int source = encrypt ? round : context.rounds - round;
        // A middle key is added after a td lookup, which has already applied InvMixColumns to the
        // state, so the key needs the same treatment. The first and last keys are added where no
        // mixing takes place.
        const bool middle = round > 0 && round < context.rounds;
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t word = w[4 * source + c];
            context.roundKeys[round][c] = !encrypt && middle ? InvMixColumn(word) : word;
        }
    }
}

namespace {

// The context's direction selects both the tables and the step, because its round keys fit that
// direction alone. A count of zero changes nothing.
void TableBlocks(const TRDLContext& context, std::uint8_t* blocks, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, blocks += kRdlBlockSize) {
        if (context.encrypt)
            CipherBlock<1>(context, kAes.te, kAes.sbox, blocks);
        else
            CipherBlock<3>(context, kAes.td, kAes.invSbox, blocks);
    }
}

TRdlForm ChooseForm()
{
    const char* forced = std::getenv("TAVROL_AES_TABLE");
    if (forced && std::strcmp(forced, "1") == 0)
        return TRdlForm::Table;
    return AesNiPresent() ? TRdlForm::AesInstructions : TRdlForm::Table;
}

} // namespace

TRdlForm RdlForm()
{
    // The first call fixes the form, and the language runs this initialisation once even if
    // several threads arrive together. Changing the environment variable later has no effect.
    static const TRdlForm form = ChooseForm();
    return form;
}

// Asks about the processor alone, so it can report the AES instructions as available while the
// environment variable makes RdlForm return Table.
bool RdlFormAvailable(TRdlForm form)
{
    return form == TRdlForm::Table || AesNiPresent();
}

// Does not check availability itself. Both forms read the same context, so one prepared key serves
// either.
void EncryptRDLBlocksWith(TRdlForm form, const TRDLContext& context, void* blocks, std::size_t count)
{
    if (form == TRdlForm::AesInstructions)
        AesNiBlocks(context, static_cast<std::uint8_t*>(blocks), count);
    else
        TableBlocks(context, static_cast<std::uint8_t*>(blocks), count);
}

void EncryptRDLBlocks(const TRDLContext& context, void* blocks, std::size_t count)
{
    EncryptRDLBlocksWith(RdlForm(), context, blocks, count);
}

void EncryptRDL(const TRDLContext& context, void* block)
{
    EncryptRDLBlocks(context, block, 1);
}
