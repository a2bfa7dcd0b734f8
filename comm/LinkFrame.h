#pragma once

#include "platform/Stream.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TLbRijndael;
struct libdeflate_decompressor;

// The frames of the server link, without a socket. A package text travels in
// one of two forms:
//   string form: EncryptString of the text (AES-128 ECB stream form, Base64);
//   packed form: the text as a zlib stream (level 9), enciphered as a stream,
//                Base64-encoded.
// Requests are the string form alone, or 0xBA and the packed form. Replies are
// 0xB5 string form 0xA3, or 0xBA 0xB5 packed form 0xA3. None of the markers
// can occur in Base64 text.
namespace link_frame {
inline constexpr char Compressed = '\xBA';
inline constexpr char Begin = '\xB5';
inline constexpr char End = '\xA3';

// Bounds on what a server can make the viewer hold: bytes received without a
// complete frame, and the inflated size of a packed reply.
inline constexpr std::size_t MaxReceiveBytes = std::size_t{16} << 20;
inline constexpr std::size_t MaxInflatedBytes = std::size_t{64} << 20;
} // namespace link_frame

// The packed form of a text, and back. UnpackTransaction raises Exception for
// a bad Base64 text, an enciphered stream that runs short, a broken zlib
// stream, or one that inflates past MaxInflatedBytes.
std::string PackTransaction(const std::string& text, const TLbRijndael& cipher);
std::string UnpackTransaction(const std::string& packed, const TLbRijndael& cipher);

// The bytes of one request, in the packed form (compressed) or the string form.
std::string RequestFrame(const std::string& text, const TLbRijndael& cipher, bool compressed);

// The buffers of unpacking, kept from one reply to the next. The reply is
// held whole, so it is inflated in one call (libdeflate); requests are still
// made by zlib.
class TUnpackScratch {
public:
    // UnpackTransaction into text, whose memory is reused.
    void Unpack(std::string_view packed, const TLbRijndael& cipher, std::string& text);

private:
    struct FreeDecompressor {
        void operator()(libdeflate_decompressor* decompressor) const;
    };
    std::string m_enciphered; // Base64 decoded, then deciphered in place
    std::unique_ptr<libdeflate_decompressor, FreeDecompressor> m_decompressor;
};

// Received bytes not yet framed, and the one frame they end in.
class TReplyBuffer {
public:
    enum class Outcome {
        Incomplete, // no 0xA3 yet: the bytes are kept
        Dropped,    // a frame without 0xB5: every byte held is discarded
        Decoded,    // the reply text is given; every byte held is discarded
        Failed,     // the frame did not decode; every byte held is discarded
        Overflow,   // more than MaxReceiveBytes without a frame; discarded
    };

    TReplyBuffer();

    // Appends received bytes and looks for a frame. The first frame of the
    // bytes held is decoded into reply (its memory reused; emptied when the
    // frame fails); anything after its 0xA3 (a second frame) is lost.
    Outcome Receive(std::string_view bytes, const TLbRijndael& cipher, std::string& reply);

    std::size_t Held() const { return m_held.size(); }
    void Discard() { m_held.clear(); }

private:
    std::string m_held; // grown as needed, never shrunk: reused for every frame
    TUnpackScratch m_scratch;
};
