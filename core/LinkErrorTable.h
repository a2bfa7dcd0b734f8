#pragma once

#include "core/Language.h"

#include <cstdint>

// The error texts of the server link, shared by every server object and every
// polling thread (each builds its own Language over it). The two
// ERRO_INICIANDO_SERVIDOR rows are the listening side's; the viewer's link
// never uses them, the GPRS module server's error report does.
extern const LanguageTable LinkErrorTable[];
extern const std::int32_t LinkErrorTableRows;
