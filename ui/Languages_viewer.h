#pragma once

#include "core/Language.h"

#include <cstdint>

// Language tables of the viewer's windows and dialogs. Each table is a
// constant array of rows with its row count beside it; a Language reads it in
// place, so the tables live for the whole run.

// The password prompt (TfrmGetSenha).
extern const LanguageTable GetSenhaTable[];
extern const std::int32_t GetSenhaTableRows;

// The password change dialog (TfrmEditarSenha).
extern const LanguageTable EditarSenhaTable[];
extern const std::int32_t EditarSenhaTableRows;

// The data-file options dialog (TfrmConfiguracao).
extern const LanguageTable ConfiguracaoTable[];
extern const std::int32_t ConfiguracaoTableRows;
