// Any bytes as what a monitoring server sends: the reply buffer gives an
// outcome for every arrival (the input is cut into arrivals at each 0x00
// byte), the packed form's decoder gives a text or an Exception, and nothing
// held grows past the receive bound.
#include "cipher/LbClass.h"
#include "comm/LinkFrame.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

const TLbRijndael& Cipher()
{
    static const TLbRijndael* cipher = [] {
        auto* c = new TLbRijndael;
        c->SetCipherMode(cmECB);
        c->SetKeySize(ks128);
        c->GenerateKey("B3E71C08A59D264F0E8B7C13D94A6E25");
        return c;
    }();
    return *cipher;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TReplyBuffer buffer;
    std::string reply;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t cut = input.find('\0', start);
        if (cut == std::string_view::npos)
            cut = input.size();
        const auto outcome = buffer.Receive(input.substr(start, cut - start), Cipher(), reply);
        if (outcome == TReplyBuffer::Outcome::Decoded && reply.find('\0') != std::string::npos)
            std::abort();
        if (buffer.Held() > link_frame::MaxReceiveBytes)
            std::abort();
        start = cut + 1;
    }
    try {
        if (UnpackTransaction(std::string(input), Cipher()).size() > link_frame::MaxInflatedBytes)
            std::abort();
    } catch (const std::exception&) {
    }
    return 0;
}
