#include "cipher/LbCipherNi.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cpuid.h>
#include <immintrin.h>

// Only these functions are compiled for the AES instructions, so the library
// still runs on a processor without them; they are called only after CPUID
// said yes.
#define TAVROL_AES_TARGET __attribute__((target("aes,sse2")))

namespace {

// Eight blocks in flight hide the instructions' latency.
constexpr std::size_t kLanes = 8;

// The round keys as the context holds them: column words least significant
// byte first, which on this little-endian processor is the block's byte order.
TAVROL_AES_TARGET inline __m128i RoundKey(const TRDLContext& context, int round)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(context.roundKeys[round]));
}

// One round, the middle ones with the column mixing, the last without.
// Deciphering contexts hold their round keys in the order and form of the
// equivalent inverse cipher, which is what AESDEC takes.
template <bool Encrypt>
TAVROL_AES_TARGET inline __m128i Round(__m128i state, __m128i key)
{
    if constexpr (Encrypt)
        return _mm_aesenc_si128(state, key);
    else
        return _mm_aesdec_si128(state, key);
}

template <bool Encrypt>
TAVROL_AES_TARGET inline __m128i LastRound(__m128i state, __m128i key)
{
    if constexpr (Encrypt)
        return _mm_aesenclast_si128(state, key);
    else
        return _mm_aesdeclast_si128(state, key);
}

template <bool Encrypt>
TAVROL_AES_TARGET void Blocks(const TRDLContext& context, std::uint8_t* data, std::size_t count)
{
    const int rounds = context.rounds;
    __m128i key[kRdlMaxRounds + 1];
    for (int r = 0; r <= rounds; ++r)
        key[r] = RoundKey(context, r);
    auto* blocks = reinterpret_cast<__m128i*>(data);
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        __m128i s[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j)
            s[j] = _mm_xor_si128(_mm_loadu_si128(blocks + i + j), key[0]);
        for (int r = 1; r < rounds; ++r)
            for (std::size_t j = 0; j < kLanes; ++j)
                s[j] = Round<Encrypt>(s[j], key[r]);
        for (std::size_t j = 0; j < kLanes; ++j)
            _mm_storeu_si128(blocks + i + j, LastRound<Encrypt>(s[j], key[rounds]));
    }
    for (; i < count; ++i) {
        __m128i s = _mm_xor_si128(_mm_loadu_si128(blocks + i), key[0]);
        for (int r = 1; r < rounds; ++r)
            s = Round<Encrypt>(s, key[r]);
        _mm_storeu_si128(blocks + i, LastRound<Encrypt>(s, key[rounds]));
    }
}

} // namespace

bool AesNiPresent()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_AES) != 0;
}

void AesNiBlocks(const TRDLContext& context, std::uint8_t* blocks, std::size_t count)
{
    if (context.encrypt)
        Blocks<true>(context, blocks, count);
    else
        Blocks<false>(context, blocks, count);
}

#else

bool AesNiPresent()
{
    return false;
}

// Never called: the dispatch asks AesNiPresent first.
void AesNiBlocks(const TRDLContext&, std::uint8_t*, std::size_t) {}

#endif
