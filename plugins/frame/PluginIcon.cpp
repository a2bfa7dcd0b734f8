/*
 * Draws a small picture pixel by pixel and returns it as a complete BMP file in memory, headers
 * first and then the rows, with no image library involved.
 */
#include "plugins/frame/PluginIcon.h"

#include <cstdlib>

namespace {

constexpr int kSide = 64;

// Writes the lowest byte first, as BMP requires on any machine: the file size 12342 (0x3036) in 4
// bytes becomes 36 30 00 00.
void PutLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool InEnvelope(int x, int y)
{
    // A 40 x 28 rectangle with its flap: the border and the two diagonals.
    const int left = 12, top = 18, right = 51, bottom = 45;
    if (x < left || x > right || y < top || y > bottom)
        return false;
    if (x <= left + 1 || x >= right - 1 || y <= top + 1 || y >= bottom - 1)
        return true;
    // The flap's lines fall 14 pixels over 20 columns, one from each upper corner, and meet near
    // the middle. At x 32, dx is 20 and the left line is at dy 14. Multiplying before dividing
    // keeps the slope in integer arithmetic.
    const int dx = x - left, dy = y - top;
    return std::abs(dy - dx * 14 / 20) <= 1 || std::abs(dy - (right - x) * 14 / 20) <= 1;
}

} // namespace

std::string PluginIconBmp(std::uint32_t back, std::uint32_t fore)
{
    const int rowBytes = kSide * 3; // 192, already a multiple of 4
    const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * kSide);
    std::string out;
    out.reserve(54 + imageSize);
    out += "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels written below.
    PutLe(out, 54 + imageSize, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, kSide, 4);
    PutLe(out, kSide, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, imageSize, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    const std::uint32_t white = 0xFFFFFF;
    for (int row = kSide - 1; row >= 0; --row) { // bottom-up rows
        for (int x = 0; x < kSide; ++x) {
            const int cx = x - 32, cy = row - 32;
            std::uint32_t colour = white;
            // A disc of radius 30 around (32, 32); the envelope's corners lie inside it, so the
            // disc never cuts the envelope.
            if (cx * cx + cy * cy <= 30 * 30)
                colour = InEnvelope(x, row) ? fore : back;
            PutLe(out, colour & 0xFF, 1); // blue, green, red
            PutLe(out, (colour >> 8) & 0xFF, 1);
            PutLe(out, (colour >> 16) & 0xFF, 1);
        }
    }
    return out;
}
