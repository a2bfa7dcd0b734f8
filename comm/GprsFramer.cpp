/*
 * Takes a package in two stages, header then body: Missing() caps each Feed() at the current
 * stage, and Reset() must precede the next package.
 */
#include "comm/GprsFramer.h"

#include "comm/GprsPackage.h"

#include <algorithm>
#include <cstring>

void TGprsFramer::Reset()
{
    m_filled = 0;
    m_header = 0;
    m_refused = false;
}

std::size_t TGprsFramer::Total() const
{
    // Big-endian, meaningful only once the header is in: bytes 0x01 0x02 give 258, 262 in total.
    const std::size_t field = static_cast<std::size_t>((m_buffer[2] << 8) | m_buffer[3]);
    return field + GprsHeaderSize;
}

std::size_t TGprsFramer::Missing() const
{
    if (m_header < GprsHeaderSize)
        return GprsHeaderSize - m_header;
    return Total() - m_filled;
}

std::size_t TGprsFramer::Feed(const std::uint8_t* bytes, std::size_t count)
{
    const std::size_t taken = std::min(count, Missing());
    if (taken == 0)
        return 0;
    if (!m_refused) {
        const std::size_t needed = m_filled + taken;
        if (m_buffer.size() < needed + 1)
            m_buffer.resize(needed + 1);
        std::memcpy(m_buffer.data() + m_filled, bytes, taken);
    }
    // Advances for refused bytes too, or Missing() would never reach zero.
    m_filled += taken;
    if (m_header < GprsHeaderSize) {
        m_header = std::min(m_filled, GprsHeaderSize);
        // Decided before any body byte is stored.
        if (m_header == GprsHeaderSize && Total() > MaxGprsPackageSize)
            m_refused = true;
    }
    return taken;
}
