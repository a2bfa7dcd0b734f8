/*
 * Keeps an AES key and its length and hands both to the RDL routines for text, streams and
 * buffers. Set the size before the key: SetKey and GenerateKeyA write only m_keyLength bytes, so
 * after growing from 16 to 32 the upper half holds old bytes until a key is set again.
 */
#include "cipher/LbClass.h"

#include "cipher/LbProc.h"
#include "cipher/LbString.h"

#include <algorithm>

namespace {

constexpr std::int32_t kKeyLengths[] = {16, 24, 32};

} // namespace

void TLbRijndael::SetKeySize(TLbKeySizeRDL size)
{
    m_keySize = size;
    // The bound keeps the index within the table for a value cast from outside the enumeration: 7
    // gives 32 bytes.
    m_keyLength = kKeyLengths[std::min<unsigned>(size, ks256)];
}

void TLbRijndael::SetKey(const std::uint8_t* key)
{
    std::copy(key, key + m_keyLength, m_key.begin());
}

void TLbRijndael::GenerateKeyA(const std::string& passphrase)
{
    GenerateLMDKeyA(m_key.data(), m_keyLength, passphrase);
}

std::string TLbRijndael::EncryptStringA(const std::string& inString) const
{
    return RDLEncryptStringExA(inString, m_key.data(), m_keyLength, true);
}

std::string TLbRijndael::DecryptStringA(const std::string& inString) const
{
    return RDLEncryptStringExA(inString, m_key.data(), m_keyLength, false);
}

void TLbRijndael::EncryptStream(TStream& inStream, TStream& outStream) const
{
    RDLEncryptStream(inStream, outStream, m_key.data(), m_keyLength, true);
}

void TLbRijndael::DecryptStream(TStream& inStream, TStream& outStream) const
{
    RDLEncryptStream(inStream, outStream, m_key.data(), m_keyLength, false);
}

std::size_t TLbRijndael::DecryptBuffer(std::uint8_t* data, std::size_t size) const
{
    return RDLDecryptBuffer(data, size, m_key.data(), m_keyLength);
}
