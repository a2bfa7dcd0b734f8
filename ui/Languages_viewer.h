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

// The server dialog (TfrmCadServidor).
extern const LanguageTable CadServidorTable[];
extern const std::int32_t CadServidorTableRows;

// The server-kind chooser (TfrmSelecServCad).
extern const LanguageTable SelecServCadTable[];
extern const std::int32_t SelecServCadTableRows;

// The group dialog (TfrmCadGrupo).
extern const LanguageTable CadGrupoTable[];
extern const std::int32_t CadGrupoTableRows;

// The preferences window (TfrmCfgViewer).
extern const LanguageTable CfgViewerTable[];
extern const std::int32_t CfgViewerTableRows;
