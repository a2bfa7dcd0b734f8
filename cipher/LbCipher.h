#pragma once

#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The low-level routines of the cipher library: the LMD digest that turns a
// pass phrase into a key, the small LBC block cipher that LMD's finalisation
// uses, and the AES block cipher (FIPS-197). All of them are free functions
// over caller-owned state records; none keeps state of its own, so any thread
// may call them on its own records.

// Raised when an enciphered stream runs short or is malformed; the message is
// always "Invalid file format".
class ECipherException : public Exception {
public:
    using Exception::Exception;
};

// The base of the cipher component classes. The owner is accepted for the
// component shape and not used: every user creates the component without one
// and frees it itself.
class TLBBase {
public:
    explicit TLBBase(TLBBase* owner = nullptr) {}
    virtual ~TLBBase() = default;
    TLBBase(const TLBBase&) = delete;
    TLBBase& operator=(const TLBBase&) = delete;
};

// ---- LMD digest ----

constexpr int kLmdDigestSize = 256;

// The running state of one LMD digest.
struct TLmdState {
    std::int32_t digestPosition; // next digest byte to combine, 0 to 255
    std::uint8_t digest[kLmdDigestSize];
    std::int32_t keyPosition; // next key byte to combine, 0 to 7
    std::uint32_t keyWords[4]; // the LBC key LMD builds; only bytes 0 to 7 take input
};

// Writes the first min(digestSize, 256) bytes of the LMD digest of the data;
// a digestSize of 0 or less writes nothing.
void HashLMD(void* digest, int digestSize, const void* data, int dataLength);
void InitLMD(TLmdState& state);
void UpdateLMD(TLmdState& state, const void* data, int dataLength);
void FinalizeLMD(TLmdState& state, void* digest, int digestSize);

// The key of keySize bytes derived from the text's bytes as stored (embedded
// zero bytes included, no terminator). Only keySize bytes of key are written.
void GenerateLMDKeyA(void* key, int keySize, const std::string& text);

// ---- LBC block cipher ----

// A prepared LBC key.
struct TLBCContext {
    bool encrypt; // true: enciphering, the only direction in use
    std::int32_t rounds; // 4 to 16
    std::uint32_t subKeys[32]; // 16 pairs; pair r is words 2r and 2r+1
};

// Prepares a context from a 16-byte key; rounds are clamped to 4..16.
void InitEncryptLBC(const void* key, TLBCContext& context, int rounds, bool encrypt);
// Enciphers one 16-byte block in place.
void EncryptLBC(const TLBCContext& context, void* block);

// ---- Rijndael (AES) block cipher ----

constexpr int kRdlBlockSize = 16;
constexpr int kRdlMaxRounds = 14;

// A prepared AES key. Each round key is one 16-byte block held as four column
// words (bytes least significant first), filled with zeros before the expansion.
// For deciphering, the round keys are held in the order the inverse cipher uses
// them (the last one first) and the middle ones with InvMixColumns applied: the
// form the table-driven equivalent inverse cipher of FIPS-197 needs.
struct TRDLContext {
    bool encrypt; // true: enciphering; false: deciphering
    std::int32_t rounds; // Nk + 6: 10, 12 or 14
    std::uint32_t roundKeys[kRdlMaxRounds + 1][4];
};

// Prepares a context from keySize bytes of key: Nk = keySize div 4 kept within
// 4..8, rounds = Nk + 6, key expansion of FIPS-197.
void InitEncryptRDL(const void* key, int keySize, TRDLContext& context, bool encrypt);
// Enciphers or deciphers (by the context's direction) one 16-byte block in place;
// byte i of the block is row i mod 4 of column i div 4.
void EncryptRDL(const TRDLContext& context, void* block);
// The same for count consecutive blocks (each on its own, as in ECB).
void EncryptRDLBlocks(const TRDLContext& context, void* blocks, std::size_t count);

// The two forms of the AES rounds; both give the same bytes. The lookup tables
// run on every processor; the processor's AES instructions, where it has them,
// are faster and take the same time whatever the data.
enum class TRdlForm { Table, AesInstructions };
// The form EncryptRDL and EncryptRDLBlocks run, chosen once per process: the
// AES instructions when the processor has them, unless the environment
// variable TAVROL_AES_TABLE is "1" (tests run the table form that way too).
TRdlForm RdlForm();
bool RdlFormAvailable(TRdlForm form);
// Runs the given form, for holding the forms against each other; the form
// must be available.
void EncryptRDLBlocksWith(TRdlForm form, const TRDLContext& context, void* blocks, std::size_t count);
