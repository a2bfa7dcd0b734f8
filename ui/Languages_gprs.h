#pragma once

#include "core/Language.h"

#include <cstdint>

// Language tables of the GPRS windows: the alarm-rule editor and its rows,
// the connection time-out dialog and the lost-instrument dialog. Each table
// is a constant array of rows with its row count beside it; a Language reads
// it in place, so the tables live for the whole run.

// The alarm-rule editor (TfrmConfigAlarmesGprs).
extern const LanguageTable ConfigAlarmesGprsTable[];
extern const std::int32_t ConfigAlarmesGprsTableRows;

// One rule row of the editor (TfrmCadAlarmeGprs); the condition captions keep
// their leading blanks, since the first three characters are the symbol.
extern const LanguageTable CadAlarmeGprsTable[];
extern const std::int32_t CadAlarmeGprsTableRows;

// The connection time-out dialog (TfrmMsgTimeoutConexGprs).
extern const LanguageTable MsgTimeoutConexGprsTable[];
extern const std::int32_t MsgTimeoutConexGprsTableRows;

// The lost-instrument dialog (TfrmInstrumentosPerdidos).
extern const LanguageTable InstrumentosPerdidosTable[];
extern const std::int32_t InstrumentosPerdidosTableRows;
