// Any bytes as an enciphered text: Base64 decoding and then deciphering under a
// fixed key either raise the cipher library's errors or give a result, and
// never give more than the input can hold: decoding at most 3 bytes for every 4
// characters, deciphering fewer bytes than went in. The whole-buffer forms the
// link uses (LbDecodeBase64Into, RDLDecryptBuffer) agree with the stream forms,
// errors included.
#include "cipher/LbCipher.h"
#include "cipher/LbProc.h"
#include "cipher/LbString.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char kKey[16] = {'f', 'u', 'z', 'z', '-', 'k', 'e', 'y', '-', '0', '1', '2', '3', '4', '5', '6'};
    TMemoryStream text(std::string_view(reinterpret_cast<const char*>(data), size));
    TMemoryStream decoded;
    bool decodeFailed = false;
    try {
        LbDecodeBase64A(text, decoded);
    } catch (const Exception&) {
        decodeFailed = true;
    }
    if (static_cast<std::size_t>(decoded.Size()) > (size + 3) / 4 * 3)
        std::abort();
    std::string whole;
    bool wholeFailed = false;
    try {
        LbDecodeBase64Into(std::string_view(reinterpret_cast<const char*>(data), size), whole);
    } catch (const Exception&) {
        wholeFailed = true;
    }
    if (wholeFailed != decodeFailed || (!decodeFailed && whole != decoded.Bytes()))
        std::abort();

    decoded.SetPosition(0);
    TMemoryStream plain;
    bool streamFailed = false;
    try {
        RDLEncryptStream(decoded, plain, kKey, sizeof kKey, false);
    } catch (const ECipherException&) {
        streamFailed = true;
    }
    if (decoded.Size() > 0 ? plain.Size() >= decoded.Size() : plain.Size() != 0)
        std::abort();
    std::string buffer = decoded.Bytes();
    try {
        const std::size_t length = RDLDecryptBuffer(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size(),
                                                    kKey, sizeof kKey);
        if (streamFailed || buffer.substr(0, length) != plain.Bytes())
            std::abort();
    } catch (const ECipherException&) {
        if (!streamFailed)
            std::abort();
    }
    return 0;
}
