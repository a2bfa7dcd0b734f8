#pragma once

#include "core/Language.h"

#include <cstdint>

// The GPRS module server's texts (27 rows).
extern const LanguageTable GprsServerTable[];
extern const std::int32_t GprsServerTableRows;
