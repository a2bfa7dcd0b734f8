/*
 * Turns package texts into the bytes of a request and received bytes back into reply texts.
 * Outgoing text is either enciphered directly or run through zlib, the cipher and Base64 in turn;
 * unpacking undoes those steps in reverse order. TReplyBuffer collects bytes until an end marker
 * arrives, then picks the decoding by the markers in the frame and reports the result as an
 * Outcome. Its buffers live on between calls, so one instance serves one stream of bytes at a
 * time.
 */
#include "comm/LinkFrame.h"

#include "cipher/LbClass.h"
#include "cipher/LbString.h"
#include "platform/Exception.h"
#include "platform/Stream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

namespace {

using namespace link_frame;

std::string Deflate(const std::string& text)
{
    // The size goes in as the buffer's capacity, the worst case for this input, and compress2
    // overwrites it with the length really used; hence the second resize.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), 9)
        != Z_OK)
        throw Exception("The message could not be compressed");
    packed.resize(size);
    return packed;
}

// Inflates a zlib stream into out (its capacity reused), refusing to hold
// more than MaxInflatedBytes. The buffer is doubled and the stream inflated
// again while it does not fit: the whole work stays within twice the last try.
void InflateInto(libdeflate_decompressor* decompressor, const char* data, std::size_t size, std::string& out)
{
    // The first guess is four times the packed size, or the capacity already held if larger: 3,000
    // packed bytes in a small buffer start at 12,000, then try 24,000.
    out.resize(std::min(std::max({size * 4, out.capacity(), std::size_t{4096}}), MaxInflatedBytes));
    for (;;) {
        std::size_t inflated = 0;
        const libdeflate_result result
            = libdeflate_zlib_decompress(decompressor, data, size, out.data(), out.size(), &inflated);
        if (result == LIBDEFLATE_SUCCESS) {
            out.resize(inflated);
            return;
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE) {
            out.clear();
            throw Exception("The message is not a valid zlib stream");
        }
        // Tested only after a try at the full bound has run out of space, so a text of exactly
        // MaxInflatedBytes still passes.
        if (out.size() >= MaxInflatedBytes) {
            out.clear();
            throw Exception("The message inflates past its bound");
        }
        out.resize(std::min(out.size() * 2, MaxInflatedBytes));
    }
}

} // namespace

std::string PackTransaction(const std::string& text, const TLbRijndael& cipher)
{
    TMemoryStream packed(Deflate(text));
    packed.SetPosition(0);
    TMemoryStream enciphered;
    cipher.EncryptStream(packed, enciphered);
    enciphered.SetPosition(0);
    TMemoryStream encoded;
    LbEncodeBase64A(enciphered, encoded);
    return encoded.Bytes();
}

void TUnpackScratch::FreeDecompressor::operator()(libdeflate_decompressor* decompressor) const
{
    libdeflate_free_decompressor(decompressor);
}

void TUnpackScratch::Unpack(std::string_view packed, const TLbRijndael& cipher, std::string& text)
{
    LbDecodeBase64Into(packed, m_enciphered);
    // Deciphering leaves the buffer's size unchanged, so the returned length, not size(), tells
    // the inflater where the zlib stream ends.
    const std::size_t plain
        = cipher.DecryptBuffer(reinterpret_cast<std::uint8_t*>(m_enciphered.data()), m_enciphered.size());
    if (!m_decompressor) {
        m_decompressor.reset(libdeflate_alloc_decompressor());
        if (!m_decompressor)
            throw Exception("The message could not be inflated");
    }
    InflateInto(m_decompressor.get(), m_enciphered.data(), plain, text);
}

std::string UnpackTransaction(const std::string& packed, const TLbRijndael& cipher)
{
    TUnpackScratch scratch;
    std::string text;
    scratch.Unpack(packed, cipher, text);
    return text;
}

std::string RequestFrame(const std::string& text, const TLbRijndael& cipher, bool compressed)
{
    if (compressed)
        return Compressed + PackTransaction(text, cipher);
    return cipher.EncryptString(text);
}

TReplyBuffer::TReplyBuffer()
{
    m_held.reserve(256);
}

TReplyBuffer::Outcome TReplyBuffer::Receive(std::string_view bytes, const TLbRijndael& cipher, std::string& reply)
{
    // Bytes kept from earlier calls hold no End, so only the new ones are searched: with 100 held
    // and 50 arriving, the search starts at 100.
    const std::size_t scanFrom = m_held.size();
    m_held.append(bytes);
    const std::size_t end = m_held.find(End, scanFrom);
    if (end == std::string::npos) {
        if (m_held.size() <= MaxReceiveBytes)
            return Outcome::Incomplete;
        // Give the memory back: a server that floods once should not keep
        // 16 MiB held for the life of the link.
        std::string().swap(m_held);
        m_held.reserve(256);
        return Outcome::Overflow;
    }

    // This view, and the payload cut from it, point into m_held, which must stay untouched until
    // decoding is done.
    const std::string_view frame(m_held.data(), end);
    const bool compressed = frame.find(Compressed) != std::string_view::npos;
    if (frame.find(Begin) == std::string_view::npos) {
        m_held.clear();
        return Outcome::Dropped;
    }
    // Counting from the last Begin skips whatever precedes it, such as the start of a frame that
    // broke off.
    const std::string_view payload = frame.substr(frame.rfind(Begin) + 1);
    try {
        if (compressed)
            m_scratch.Unpack(payload, cipher, reply);
        else
            reply = cipher.DecryptString(std::string(payload));
    } catch (const std::exception&) {
        // A failed frame may have been large: its memory is given back.
        m_held.clear();
        std::string().swap(reply);
        // Frees the decompressor too; the next packed reply allocates a new one.
        m_scratch = TUnpackScratch();
        return Outcome::Failed;
    }
    m_held.clear();
    // The reply is a text: it ends at its first NUL byte.
    if (const std::size_t nul = reply.find('\0'); nul != std::string::npos)
        reply.resize(nul);
    return Outcome::Decoded;
}
