// RDLEncryptStream against OpenSSL's AES-128-ECB (EVP) on 64-byte, 1-KiB and
// 1-MiB messages, each side keyed afresh per message and closing it with the
// same final count block. OpenSSL is measured twice: on its default code path
// (AES-NI where the processor has it) and on its software path, in a re-run of
// this program with AES-NI and PCLMULQDQ masked out through OPENSSL_ia32cap,
// which libcrypto reads once when it initialises; that run puts ours on its
// table form too (TAVROL_AES_TABLE). Prints the ratio
// ours / OpenSSL per size for both, and the time of one key derivation.
#include "cipher/LbCipher.h"
#include "cipher/LbProc.h"
#include "tools/bench/BenchTiming.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSoftwareFlag = "--openssl-software-path";
constexpr const char* kMaskAesNi = "~0x200000200000000";
constexpr double kAimAt1KiBSoftware = 0.5;
constexpr double kAimAt1KiBDefault = 0.8;

struct Size {
    std::size_t bytes;
    const char* name;
};
constexpr Size kSizes[] = {{64, "64 B"}, {1024, "1 KiB"}, {1024 * 1024, "1 MiB"}};

using bench::BestSecondsPerCall;

class OpenSslEcb {
public:
    OpenSslEcb() : m_cipher(EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr)), m_ctx(EVP_CIPHER_CTX_new())
    {
        if (!m_cipher || !m_ctx || !EVP_EncryptInit_ex2(m_ctx, m_cipher, nullptr, nullptr, nullptr)) {
            std::fprintf(stderr, "libcrypto has no AES-128-ECB\n");
            std::exit(1);
        }
    }
    ~OpenSslEcb()
    {
        EVP_CIPHER_CTX_free(m_ctx);
        EVP_CIPHER_free(m_cipher);
    }

    // The whole blocks, then the final block built by hand as the stream form has it.
    void Encipher(const std::string& plain, const unsigned char* key, std::string& out)
    {
        const std::size_t whole = plain.size() / 16 * 16;
        const std::size_t rest = plain.size() - whole;
        unsigned char last[16] = {};
        std::memcpy(last, plain.data() + whole, rest);
        last[15] = static_cast<unsigned char>(rest);
        out.resize(whole + 16);
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        int n = 0, m = 0, f = 0;
        EVP_EncryptInit_ex2(m_ctx, nullptr, key, nullptr, nullptr);
        EVP_CIPHER_CTX_set_padding(m_ctx, 0);
        EVP_EncryptUpdate(m_ctx, o, &n, reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(whole));
        EVP_EncryptUpdate(m_ctx, o + n, &m, last, 16);
        EVP_EncryptFinal_ex(m_ctx, o + n + m, &f);
    }

private:
    EVP_CIPHER* m_cipher;
    EVP_CIPHER_CTX* m_ctx;
};

void Measure(bool softwarePath)
{
    std::mt19937 random(1);
    unsigned char key[16];
    for (auto& b : key)
        b = static_cast<unsigned char>(random());
    OpenSslEcb openssl;
    const char* path = softwarePath ? "software path" : "default path";

    for (const Size& size : kSizes) {
        std::string plain(size.bytes, '\0');
        for (auto& c : plain)
            c = static_cast<char>(random());

        TMemoryStream in(plain), out;
        const double ours = BestSecondsPerCall([&] {
            in.SetPosition(0);
            out.SetPosition(0);
            RDLEncryptStream(in, out, key, 16, true);
        });
        std::string theirs;
        const double reference = BestSecondsPerCall([&] { openssl.Encipher(plain, key, theirs); });
        if (out.Bytes() != theirs) {
            std::fprintf(stderr, "%s: the two ciphers disagree\n", size.name);
            std::exit(1);
        }

        const double mb = static_cast<double>(size.bytes) / 1e6;
        std::printf("cipher %s RDLEncryptStream%s: %.1f MB/s\n", size.name, softwarePath ? " (table form)" : "",
                    mb / ours);
        std::printf("cipher %s OpenSSL %s: %.1f MB/s\n", size.name, path, mb / reference);
        std::printf("cipher %s ratio to OpenSSL %s: %.2f", size.name, path, reference / ours);
        if (size.bytes == 1024)
            std::printf(" (aim >= %.1f)", softwarePath ? kAimAt1KiBSoftware : kAimAt1KiBDefault);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Runs this program again with the software path forced; its lines go to our output.
int RunSoftwarePath(const char* self)
{
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        setenv("OPENSSL_ia32cap", kMaskAesNi, 1);
        setenv("TAVROL_AES_TABLE", "1", 1); // ours on its table form too
        execl("/proc/self/exe", self, kSoftwareFlag, static_cast<char*>(nullptr));
        std::perror("exec");
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status))
        return 1;
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kSoftwareFlag) == 0) {
        Measure(true);
        return 0;
    }

    Measure(false);
    const int status = RunSoftwarePath(argv[0]);

    unsigned char key[16];
    const std::string phrase = "a 32-character link pass phrase.";
    const double lmd = BestSecondsPerCall([&] { GenerateLMDKeyA(key, 16, phrase); });
    std::printf("GenerateLMDKeyA (16 bytes from 32 characters): %.2f us\n", lmd * 1e6);
    return status;
}
