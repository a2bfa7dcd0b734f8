#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Cuts one package out of a module's byte stream by its length field. The
// reader asks how many bytes the package still lacks, reads at most that many
// and feeds them in, so that bytes of the next package stay in the socket.
// A package whose length field announces more than MaxGprsPackageSize is
// refused: its bytes are counted off and thrown away, never kept. Plain C++,
// no socket: the connection thread and the fuzz target share it.
class TGprsFramer {
public:
    // Starts the next package; the buffer keeps its capacity.
    void Reset();
    // The bytes the package still lacks: the header's first, then the rest
    // of the length field + 4.
    std::size_t Missing() const;
    // Takes at most Missing() of the bytes; returns how many it took.
    std::size_t Feed(const std::uint8_t* bytes, std::size_t count);
    // Every byte of the package is in (a refused one's too).
    bool Complete() const { return Missing() == 0; }
    bool Refused() const { return m_refused; }
    // Bytes taken for this package so far (a refused package's included).
    std::size_t Filled() const { return m_filled; }
    // The package's bytes as taken; a refused package keeps only its header.
    const std::uint8_t* Bytes() const { return m_buffer.data(); }
    std::size_t Kept() const { return m_refused ? m_header : m_filled; }

private:
    std::size_t Total() const;

    std::vector<std::uint8_t> m_buffer = std::vector<std::uint8_t>(256);
    std::size_t m_filled = 0;
    std::size_t m_header = 0; // header bytes in, up to 4
    bool m_refused = false;
};
