#include "core/InstrumentoList.h"

#include "core/Instrumento.h"

// Out of line, where TInstrumento is complete.
TInstrumentoList::TInstrumentoList(bool ownsObjects) : TTrackedList(ownsObjects) {}

TInstrumentoList::~TInstrumentoList() = default;
