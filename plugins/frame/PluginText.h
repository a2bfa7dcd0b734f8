#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// The output-text rule of the plug-in interface: at most the capacity and at
// most the text's length, no terminating zero; nothing for a capacity of 0 or
// less. The caller owns the buffer and has zeroed it.
inline void CopyPluginText(std::string_view text, char* buffer, std::int32_t capacity) noexcept
{
    if (!buffer || capacity <= 0)
        return;
    const std::size_t count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity));
    if (count > 0)
        std::memcpy(buffer, text.data(), count);
}
