#pragma once

// An independent oracle for the enciphered forms: OpenSSL's libcrypto AES in
// ECB order with its padding switched off, the final block built by hand (the
// last r bytes, zeros, r in byte 15), and its Base64 encoder.

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace oracle {

// The plaintext as the stream form lays it out before enciphering.
inline std::string HandPadded(std::string_view plain)
{
    const std::size_t whole = plain.size() / 16 * 16;
    std::string block(16, '\0');
    const std::string_view rest = plain.substr(whole);
    block.replace(0, rest.size(), rest);
    block[15] = static_cast<char>(rest.size());
    return std::string(plain.substr(0, whole)) + block;
}

inline std::string EncipherEcb(std::string_view plain, std::string_view key)
{
    const EVP_CIPHER* cipher = key.size() == 16 ? EVP_aes_128_ecb()
        : key.size() == 24                      ? EVP_aes_192_ecb()
                                                : EVP_aes_256_ecb();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const std::string padded = HandPadded(plain);
    std::string out(padded.size() + 16, '\0');
    int n = 0, tail = 0;
    if (!EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr)
        || !EVP_CIPHER_CTX_set_padding(ctx.get(), 0)
        || !EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                              reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()))
        || !EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail))
        throw std::runtime_error("libcrypto refused the encipherment");
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

inline std::string Base64(std::string_view bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

inline std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<std::uint8_t>(c) >> 4];
        out += digits[static_cast<std::uint8_t>(c) & 0x0F];
    }
    return out;
}

// Bytes from pairs of hexadecimal digits; blanks between pairs are skipped.
inline std::string FromHex(std::string_view hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
        i += 2;
    }
    return out;
}

} // namespace oracle
