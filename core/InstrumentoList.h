#pragma once

#include "core/TrackedList.h"

#include <cstdint>

class TInstrumento;

// A list of instruments; by default it owns them (Clear and the destructor
// free them). An instrument freed elsewhere leaves every list by itself,
// owning or not. Main thread only.
class TInstrumentoList : public TTrackedList<TInstrumento> {
public:
    explicit TInstrumentoList(bool ownsObjects = true);
    ~TInstrumentoList();
    // Replaces the entry at the index; an owning list frees the one replaced.
    using TTrackedList::Put;
};
