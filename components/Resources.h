#pragma once

#include <QPixmap>

#include <string_view>

// The components' pictures, by resource name: "IMGSETA" (a green arrow
// pointing right), "IMGSETA_UNABLED" (the same in grey), "IMGSETAUP" and
// "IMGSETADOWN" (the sort triangles); 16 x 16 each, transparent around the
// figure. An unknown name gives an empty picture.
QPixmap ComponentPicture(std::string_view name);

// The family the value displays ask for.
inline constexpr const char* kDigitalFontName = "DS-Digital";
// Where the digital font is not installed, lets it stand for a
// seven-segment font that is (DSEG7 Classic), else for the default font.
void InstallDigitalFontFallback();
