#pragma once

#include "core/Language.h"

#include <cstdint>
#include <string>
#include <vector>

// The skin's own texts (window menu, caption-button hints, edit menu,
// message-box buttons and captions, file, print, find, font and colour
// dialogs): one row per key, with the skin's built-in English texts in the
// English column.
extern const LanguageTable SkinTextTable[];
extern const std::int32_t SkinTextTableRows;

// The skin's resource-string data of a language as "KEY=text" lines: the
// Portuguese, Spanish and French data; English (2) and any other number have
// none, since the skin's built-in texts are English.
std::vector<std::string> SkinResourceStrings(std::int32_t languageNumber);

// The skin's built-in English text of a key; empty for an unknown key.
std::string SkinBuiltInText(const std::string& key);
