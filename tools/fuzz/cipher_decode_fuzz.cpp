// Any bytes as an enciphered text: Base64 decoding and then deciphering under a
// fixed key either raise the cipher library's errors or give a result, and
// never give more than the input can hold: decoding at most 3 bytes for every 4
// characters, deciphering fewer bytes than went in.
#include "cipher/LbCipher.h"
#include "cipher/LbProc.h"
#include "cipher/LbString.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char kKey[16] = {'f', 'u', 'z', 'z', '-', 'k', 'e', 'y', '-', '0', '1', '2', '3', '4', '5', '6'};
    TMemoryStream text(std::string_view(reinterpret_cast<const char*>(data), size));
    TMemoryStream decoded;
    try {
        LbDecodeBase64A(text, decoded);
    } catch (const Exception&) {
    }
    if (static_cast<std::size_t>(decoded.Size()) > (size + 3) / 4 * 3)
        std::abort();

    decoded.SetPosition(0);
    TMemoryStream plain;
    try {
        RDLEncryptStream(decoded, plain, kKey, sizeof kKey, false);
    } catch (const ECipherException&) {
    }
    if (decoded.Size() > 0 ? plain.Size() >= decoded.Size() : plain.Size() != 0)
        std::abort();
    return 0;
}
