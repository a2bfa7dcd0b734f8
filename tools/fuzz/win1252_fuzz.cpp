// Any bytes: the Windows-1252 text survives the round trip through UTF-8 and
// Qt's Unicode strings, and the case maps stay inside the code page.
#include "platform/QtText.h"
#include "platform/Win1252.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (win1252::FromUtf8(win1252::ToUtf8(text)) != text)
        std::abort();
    if (FromQString(ToQString(text)) != text)
        std::abort();
    if (AnsiUpperCase(text).size() != text.size() || !AnsiSameText(AnsiLowerCase(text), text))
        std::abort();
    // Arbitrary bytes read as UTF-8 never give more bytes than went in.
    if (win1252::FromUtf8(text).size() > text.size())
        std::abort();
    return 0;
}
