// Decoding one compressed DADOS_INSTR reply of 200 instruments with 30 fields
// each, as the transport does it (frame extraction, Base64, decipher, inflate,
// package parsing), against OpenSSL (EVP Base64 decoding and AES-128-ECB
// deciphering) plus zlib's uncompress on the same frame. Prints both times,
// the ratio ours / baseline (aim: at most 1.0), and where our time goes.
//
// The allocator is kept from returning memory to the system between calls
// (both sides run under the same setting): a loop that frees and makes the
// same 200 KiB over and over otherwise measures the kernel's page faults.
#include "cipher/LbClass.h"
#include "comm/LinkFrame.h"
#include "comm/Packages.h"

#include "cipher/LbString.h"
#include "platform/Stream.h"
#include "tools/bench/BenchTiming.h"

#include <libdeflate.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {


constexpr int kInstruments = 200;
constexpr int kFields = 30;
constexpr double kAim = 1.0;

using bench::BestSecondsPerCall;

std::string ReplyText()
{
    Packages reply;
    reply.SetTransaction("DADOS_INSTR");
    reply.AddTable("DADOS_INSTR");
    for (int i = 1; i <= kInstruments; ++i) {
        PackageRow* row = reply.AddRow("DADOS_INSTR");
        reply.AddRowField(row, "endereco", std::to_string(i));
        reply.AddRowField(row, "id", std::to_string(1000 + i));
        reply.AddRowField(row, "status", "0");
        reply.AddRowField(row, "descricao", "Camara fria " + std::to_string(i));
        reply.AddRowField(row, "modelo", std::to_string(1 + i % 83));
        reply.AddRowField(row, "tipo", "-1");
        for (int f = 6; f < kFields; ++f) {
            char value[16];
            std::snprintf(value, sizeof value, "%.1f", (i * 37 + f * 11) % 600 / 10.0 - 25.0);
            reply.AddRowField(row, "valor" + std::to_string(f), value);
        }
    }
    reply.AddTable("DADOS_ALARMES");
    PackageRow* alarm = reply.AddRow("DADOS_ALARMES");
    reply.AddRowField(alarm, "addr", "1");
    reply.AddRowField(alarm, "msg", "Temperatura alta");
    reply.Serialize();
    return reply.GetText();
}

class Baseline {
public:
    explicit Baseline(const unsigned char* key)
        : m_cipher(EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr)), m_ctx(EVP_CIPHER_CTX_new())
    {
        if (!m_cipher || !m_ctx || !EVP_DecryptInit_ex2(m_ctx, m_cipher, key, nullptr, nullptr)) {
            std::fprintf(stderr, "libcrypto has no AES-128-ECB\n");
            std::exit(1);
        }
        EVP_CIPHER_CTX_set_padding(m_ctx, 0);
    }
    ~Baseline()
    {
        EVP_CIPHER_CTX_free(m_ctx);
        EVP_CIPHER_free(m_cipher);
    }

    // The payload between 0xBA 0xB5 and 0xA3: Base64, then the stream form's
    // blocks, then the zlib stream; returns the inflated size.
    std::size_t Decode(const std::string& frame, std::size_t inflatedSize)
    {
        const std::string_view payload(frame.data() + 2, frame.size() - 3);
        m_raw.resize(payload.size() / 4 * 3);
        const int rawSize = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(m_raw.data()),
                                            reinterpret_cast<const unsigned char*>(payload.data()),
                                            static_cast<int>(payload.size()));
        const int padding = static_cast<int>(std::count(payload.end() - 2, payload.end(), '='));
        const int size = rawSize - padding;
        m_plain.resize(static_cast<std::size_t>(size) + 16);
        int written = 0;
        EVP_DecryptInit_ex2(m_ctx, nullptr, nullptr, nullptr, nullptr);
        EVP_DecryptUpdate(m_ctx, reinterpret_cast<unsigned char*>(m_plain.data()), &written,
                          reinterpret_cast<const unsigned char*>(m_raw.data()), size / 16 * 16);
        const int count = static_cast<unsigned char>(m_plain[static_cast<std::size_t>(written - 1)]);
        const int streamSize = written - 16 + count;
        m_text.resize(inflatedSize);
        uLongf textSize = inflatedSize;
        if (uncompress(reinterpret_cast<Bytef*>(m_text.data()), &textSize,
                       reinterpret_cast<const Bytef*>(m_plain.data()), static_cast<uLong>(streamSize))
            != Z_OK) {
            std::fprintf(stderr, "baseline: the stream did not inflate\n");
            std::exit(1);
        }
        return textSize;
    }

private:
    EVP_CIPHER* m_cipher;
    EVP_CIPHER_CTX* m_ctx;
    std::string m_raw, m_plain, m_text;
};

} // namespace

int main()
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    TLbRijndael cipher;
    cipher.SetCipherMode(cmECB);
    cipher.SetKeySize(ks128);
    cipher.GenerateKey("B3E71C08A59D264F0E8B7C13D94A6E25");

    const std::string text = ReplyText();
    const std::string frame = std::string{link_frame::Compressed, link_frame::Begin} + PackTransaction(text, cipher)
        + link_frame::End;

    // Check both sides decode the frame before timing them.
    TReplyBuffer buffer;
    std::string reply;
    if (buffer.Receive(frame, cipher, reply) != TReplyBuffer::Outcome::Decoded || reply != text) {
        std::fprintf(stderr, "the frame did not decode\n");
        return 1;
    }
    Baseline baseline(cipher.Key().data());
    if (baseline.Decode(frame, text.size()) != text.size()) {
        std::fprintf(stderr, "the baseline did not decode\n");
        return 1;
    }

    // The transport decodes every reply into the same text, as here.
    std::size_t rows = 0;
    std::string decoded;
    const double ours = BestSecondsPerCall([&] {
        (void)buffer.Receive(frame, cipher, decoded);
        Packages package;
        package.Parse(decoded);
        package.SelectTable("DADOS_INSTR");
        rows = 0;
        for (; package.CurrentRow(); package.NextRow())
            ++rows;
    });
    const double theirs = BestSecondsPerCall([&] { (void)baseline.Decode(frame, text.size()); });
    if (rows != static_cast<std::size_t>(kInstruments)) {
        std::fprintf(stderr, "the reply parsed to %zu rows\n", rows);
        return 1;
    }

    // Where our time goes: the cipher library's Base64 and deciphering, the
    // inflating, the parsing.
    const std::string_view payload = std::string_view(frame).substr(2, frame.size() - 3);
    std::string deciphered;
    std::size_t plainSize = 0;
    const double cipherPart = BestSecondsPerCall([&] {
        LbDecodeBase64Into(payload, deciphered);
        plainSize = cipher.DecryptBuffer(reinterpret_cast<std::uint8_t*>(deciphered.data()), deciphered.size());
    });
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::string inflated(text.size(), '\0');
    const double inflatePart = BestSecondsPerCall([&] {
        std::size_t size = 0;
        (void)libdeflate_zlib_decompress(inflater, deciphered.data(), plainSize, inflated.data(), inflated.size(),
                                         &size);
    });
    libdeflate_free_decompressor(inflater);
    const double parsePart = BestSecondsPerCall([&] {
        Packages package;
        package.Parse(text);
    });

    std::printf("reply text: %zu bytes\n", text.size());
    std::printf("reply frame: %zu bytes\n", frame.size());
    std::printf("decode ours (frame, decipher, inflate, parse): %.1f us\n", ours * 1e6);
    std::printf("decode baseline (OpenSSL Base64 and AES, zlib uncompress): %.1f us\n", theirs * 1e6);
    std::printf("decode ratio: %.2f (aim: at most %.1f)\n", ours / theirs, kAim);
    std::printf("ours, Base64 and decipher (cipher library): %.1f us\n", cipherPart * 1e6);
    std::printf("ours, inflate (libdeflate): %.1f us\n", inflatePart * 1e6);
    std::printf("ours, parse (Packages): %.1f us\n", parsePart * 1e6);
    return 0;
}
