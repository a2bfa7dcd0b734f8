#pragma once

#include "core/Language.h"

#include <cstdint>

// The main window's language table (TForm1); read in place for the whole run.
extern const LanguageTable Form1Table[];
extern const std::int32_t Form1TableRows;
