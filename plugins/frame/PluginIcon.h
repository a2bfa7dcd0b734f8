#pragma once

#include <cstdint>
#include <string>

// The gateway plug-ins' 64 x 64 picture at 24 bits per pixel in the Windows
// BMP file form: a rounded badge in the back colour with a letter-shaped
// envelope in the fore colour (both 0xRRGGBB).
std::string PluginIconBmp(std::uint32_t back, std::uint32_t fore);
