#pragma once

#include "cipher/LbCipher.h"
#include "platform/Stream.h"

#include <array>
#include <cstdint>
#include <string>

// The cipher component classes. TLbRijndael is the one object through which
// the rest of the system enciphers and deciphers. A component has no lock:
// prepare it (mode, key size, key) before sharing it; from then on every
// operation only reads it, so several threads may use one component at once.

class TLBBaseComponent : public TLBBase {
public:
    using TLBBase::TLBBase;
};

// Text and stream operations; the text ones through non-virtual fronts.
class TLbCipher : public TLBBaseComponent {
public:
    using TLBBaseComponent::TLBBaseComponent;

    virtual void DecryptStream(TStream& inStream, TStream& outStream) const = 0;
    virtual std::string DecryptStringA(const std::string& inString) const = 0;
    virtual void EncryptStream(TStream& inStream, TStream& outStream) const = 0;
    virtual std::string EncryptStringA(const std::string& inString) const = 0;

    std::string EncryptString(const std::string& inString) const { return EncryptStringA(inString); }
    std::string DecryptString(const std::string& inString) const { return DecryptStringA(inString); }
};

enum TLbCipherMode : std::uint8_t { cmECB = 0 };

class TLbSymmetricCipher : public TLbCipher {
public:
    using TLbCipher::TLbCipher;

    virtual void GenerateKeyA(const std::string& passphrase) = 0;
    void GenerateKey(const std::string& passphrase) { GenerateKeyA(passphrase); }

    TLbCipherMode CipherMode() const { return m_cipherMode; }
    void SetCipherMode(TLbCipherMode mode) { m_cipherMode = mode; }

private:
    TLbCipherMode m_cipherMode = cmECB;
};

enum TLbKeySizeRDL : std::uint8_t { ks128 = 0, ks192 = 1, ks256 = 2 };

// AES in the electronic-code-book stream form, its key derived from a pass
// phrase with LMD.
class TLbRijndael : public TLbSymmetricCipher {
public:
    static constexpr int kMaxKeyLength = 32;

    using TLbSymmetricCipher::TLbSymmetricCipher;

    void DecryptStream(TStream& inStream, TStream& outStream) const override;
    std::string DecryptStringA(const std::string& inString) const override;
    void EncryptStream(TStream& inStream, TStream& outStream) const override;
    std::string EncryptStringA(const std::string& inString) const override;
    // Deciphers the stream form held whole in place; returns the plaintext's
    // length (see RDLDecryptBuffer).
    std::size_t DecryptBuffer(std::uint8_t* data, std::size_t size) const;
    // The first key-length key bytes become the LMD digest of the pass phrase;
    // the others stay as they were.
    void GenerateKeyA(const std::string& passphrase) override;

    TLbKeySizeRDL KeySize() const { return m_keySize; }
    // Sets the key length with the size; the key bytes are not touched.
    void SetKeySize(TLbKeySizeRDL size);
    int KeyLength() const { return m_keyLength; }
    // Sets the first key-length key bytes from key (which holds at least as many).
    void SetKey(const std::uint8_t* key);
    const std::array<std::uint8_t, kMaxKeyLength>& Key() const { return m_key; }

private:
    std::array<std::uint8_t, kMaxKeyLength> m_key{};
    TLbKeySizeRDL m_keySize = ks128;
    std::int32_t m_keyLength = 16;
};
