/*
 * Turns one text into its enciphered form and back, with a fresh cipher object and a fresh reading
 * of the key setting on each call. A changed setting therefore applies from the next call on, and
 * a text deciphers properly only under the key that enciphered it.
 */
#include "plugins/frame/ItemCipher.h"

#include "cipher/LbClass.h"
#include "platform/Registry.h"

#include <array>
#include <cstdint>
#include <exception>

namespace {

constexpr const char* kDefaultItemKey = "5A17C3E98B240F6D71AE39C58D02B64F";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two digits make one byte: "3F" gives 3 * 16 + 15 = 63. A bad digit later in the text leaves
// earlier bytes already written, so after false the key must be filled again in full.
bool ParseKey(const std::string& hex, std::array<std::uint8_t, 16>* key)
{
    if (hex.size() != 32)
        return false;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        (*key)[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// A cipher object for one call, in ECB mode with a 128-bit key.
void Prepare(TLbRijndael& cipher)
{
    std::array<std::uint8_t, 16> key{};
    // A malformed setting falls back to the default rather than to a key
    // nobody can reproduce.
    if (!ParseKey(ReadMachineSetting("PluginItemKey", kDefaultItemKey), &key))
        ParseKey(kDefaultItemKey, &key);
    cipher.SetCipherMode(cmECB);
    cipher.SetKeySize(ks128);
    cipher.SetKey(key.data());
}

} // namespace

std::string EncipherItem(const std::string& plain)
{
    TLbRijndael cipher;
    Prepare(cipher);
    return cipher.EncryptString(plain);
}

bool DecipherItem(const std::string& enciphered, std::string* plain)
{
    try {
        TLbRijndael cipher;
        Prepare(cipher);
        *plain = cipher.DecryptString(enciphered);
        return true;
    } catch (const std::exception&) {
        // Callers may ignore the result: after a failure they find an empty text, not a partial
        // one.
        plain->clear();
        return false;
    }
}
