/*
 * Copies between streams in blocks and keeps a stream in a byte vector. The memory stream's
 * position may lie beyond its end: Seek stops it only at 0. Read then returns 0, while Write first
 * grows the data, filling the gap with zeros.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    // A negative count, like 0, means the rest of the source.
    if (count <= 0)
        count = source.Size() - source.Position();
    char buffer[8192];
    std::int64_t copied = 0;
    while (copied < count) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof buffer, count - copied));
        const std::size_t got = source.Read(buffer, want);
        // The source ended early, so the result can be below count.
        if (got == 0)
            break;
        Write(buffer, got);
        copied += static_cast<std::int64_t>(got);
    }
    return copied;
}

TMemoryStream::TMemoryStream(std::string_view bytes) : m_data(bytes.begin(), bytes.end()) {}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    const std::int64_t available = Size() - m_position;
    if (available <= 0 || count == 0)
        return 0;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(available, static_cast<std::int64_t>(count)));
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += static_cast<std::int64_t>(n);
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    // Bytes are overwritten in place and only the excess grows the data: 4 bytes at position 8 of
    // 10 give a size of 12. Growing may move the buffer, which ends the validity of a pointer from
    // Memory().
    const auto end = static_cast<std::size_t>(m_position) + count;
    if (end > m_data.size())
        m_data.resize(end);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position = static_cast<std::int64_t>(end);
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, Origin origin)
{
    std::int64_t base = 0;
    if (origin == Origin::Current)
        base = m_position;
    else if (origin == Origin::End)
        base = Size();
    m_position = std::max<std::int64_t>(0, base + offset);
    return m_position;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    m_data.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
    // Shrinking pulls the position back to the new end.
    m_position = std::min(m_position, Size());
}

void TMemoryStream::Clear()
{
    m_data.clear();
    m_position = 0;
}
