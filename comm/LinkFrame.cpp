#include "comm/LinkFrame.h"

#include "cipher/LbClass.h"
#include "cipher/LbString.h"
#include "platform/Exception.h"
#include "platform/Stream.h"

#include <zlib.h>

#include <algorithm>

namespace {

using namespace link_frame;

std::string Deflate(const std::string& text)
{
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
// more than MaxInflatedBytes.
void InflateInto(const char* data, std::size_t size, std::string& out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw Exception("The message could not be inflated");
    out.resize(std::min(std::max({size * 4, out.capacity(), std::size_t{4096}}), MaxInflatedBytes));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    const char* failure = nullptr;
    while (status != Z_STREAM_END) {
        if (stream.total_out == out.size()) {
            if (out.size() >= MaxInflatedBytes) {
                failure = "The message inflates past its bound";
                break;
            }
            out.resize(std::min(out.size() * 2, MaxInflatedBytes));
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        // A broken stream gives an error; a truncated one stops with input
        // used up and room left (or Z_BUF_ERROR when nothing could be done).
        const bool broken = status != Z_OK && status != Z_STREAM_END;
        const bool truncated = status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0;
        if (broken || truncated) {
            failure = "The message is not a valid zlib stream";
            break;
        }
    }
    out.resize(stream.total_out);
    inflateEnd(&stream);
    if (failure)
        throw Exception(failure);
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

void TUnpackScratch::Unpack(std::string_view packed, const TLbRijndael& cipher, std::string& text)
{
    m_encoded.Clear();
    m_encoded.Write(packed.data(), packed.size());
    m_encoded.SetPosition(0);
    m_enciphered.Clear();
    LbDecodeBase64A(m_encoded, m_enciphered);
    m_enciphered.SetPosition(0);
    m_deciphered.Clear();
    cipher.DecryptStream(m_enciphered, m_deciphered);
    InflateInto(m_deciphered.Memory(), static_cast<std::size_t>(m_deciphered.Size()), text);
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

    const std::string_view frame(m_held.data(), end);
    const bool compressed = frame.find(Compressed) != std::string_view::npos;
    if (frame.find(Begin) == std::string_view::npos) {
        m_held.clear();
        return Outcome::Dropped;
    }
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
        m_scratch = TUnpackScratch();
        return Outcome::Failed;
    }
    m_held.clear();
    // The reply is a text: it ends at its first NUL byte.
    if (const std::size_t nul = reply.find('\0'); nul != std::string::npos)
        reply.resize(nul);
    return Outcome::Decoded;
}
