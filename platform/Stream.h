#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A byte stream with a position and a size, the shape every cipher, package and
// storage routine reads from and writes into.
class TStream {
public:
    enum class Origin { Beginning, Current, End };

    virtual ~TStream() = default;

    // Reads up to count bytes at the position; returns how many came.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes count bytes at the position, growing the stream; returns how many went.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, Origin origin) = 0;
    virtual std::int64_t Size() const = 0;
    virtual void SetSize(std::int64_t size) = 0;

    std::int64_t Position() const { return m_position; }
    void SetPosition(std::int64_t position) { Seek(position, Origin::Beginning); }

    // Reads exactly count bytes or reports false.
    bool ReadExact(void* buffer, std::size_t count) { return Read(buffer, count) == count; }
    void WriteText(std::string_view text) { Write(text.data(), text.size()); }
    // Copies count bytes (all from the position when count is 0) from source.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

protected:
    std::int64_t m_position = 0;
};

// A stream over a growable byte buffer in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string_view bytes);

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, Origin origin) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_data.size()); }
    void SetSize(std::int64_t size) override;

    void Clear();
    const char* Memory() const { return m_data.data(); }
    // The whole content, whatever the position.
    std::string Bytes() const { return std::string(m_data.begin(), m_data.end()); }

private:
    std::vector<char> m_data;
};
