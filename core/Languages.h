#pragma once

#include "core/Language.h"

#include <cstdint>

// Language tables of the core's own windows and texts. Each table is a
// constant array of rows with its row count beside it; a Language reads it in
// place, so the tables live for the whole run.

// The About box (TSobre).
extern const LanguageTable SobreTable[];
extern const std::int32_t SobreTableRows;

// The crash reporter's dialog texts and extra report texts, filled into the
// global data module's crash texts in the interface language.
extern const LanguageTable CrashTextTable[];
extern const std::int32_t CrashTextTableRows;

// The wait dialog of long GPRS operations (TProgresso).
extern const LanguageTable ProgressoTable[];
extern const std::int32_t ProgressoTableRows;

// The virtual-alarm dialog (TfrmAlarmesVirtuais).
extern const LanguageTable AlarmesVirtuaisTable[];
extern const std::int32_t AlarmesVirtuaisTableRows;
