#pragma once

#include <cstdint>
#include <vector>

class TInstrumento;

// A list of instruments; by default it owns them (Clear and the destructor free
// them). An instrument freed elsewhere leaves every list by itself, owning or
// not. Main thread only.
class TInstrumentoList {
public:
    explicit TInstrumentoList(bool ownsObjects = true);
    ~TInstrumentoList();
    TInstrumentoList(const TInstrumentoList&) = delete;
    TInstrumentoList& operator=(const TInstrumentoList&) = delete;

    bool OwnsObjects() const { return m_ownsObjects; }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // Raises Exception "List index out of bounds (n)" outside 0 to Count - 1.
    TInstrumento* Get(std::int32_t index) const;
    // Replaces the entry at the index; an owning list frees the one replaced.
    void Put(std::int32_t index, TInstrumento* instrument);
    // Appends unless present; the instrument's index either way.
    std::int32_t AddUnique(TInstrumento* instrument);
    // Takes the instrument out without freeing it; nil when absent.
    TInstrumento* Extract(TInstrumento* instrument);
    std::int32_t IndexOf(const TInstrumento* instrument) const;
    std::int32_t IndexOfId(std::int32_t id) const;
    // Empties the list from its end; an owning list frees each instrument
    // after taking it out.
    void Clear();

private:
    friend class TInstrumento;
    void Forget(TInstrumento* instrument, std::size_t index);
    // An instrument being freed: every entry of it goes.
    void DropDestroyed(TInstrumento* instrument);

    bool m_ownsObjects;
    std::vector<TInstrumento*> m_items;
};
