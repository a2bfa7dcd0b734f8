#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// One alarm: a message about one instrument.
class TAlarmeItem {
public:
    TAlarmeItem();
    virtual ~TAlarmeItem();
    TAlarmeItem(const TAlarmeItem&) = delete;
    TAlarmeItem& operator=(const TAlarmeItem&) = delete;

    // Address of the alarm's instrument.
    std::int32_t Address = 0;
    // The instrument's description shown with the alarm.
    std::string Description;
    // The alarm message; part of the alarm's identity.
    std::string Message;
    // Shown after the message; may be empty.
    std::string Extra;
    // Last occurrence.
    TDateTime LastTime = 0;

    // A plain item copies nothing: it raises EConvertError "Cannot assign a
    // X to a Y"; the derived items copy from their own kind.
    virtual void Assign(const TAlarmeItem* source);
    virtual const char* ClassName() const { return "TAlarmeItem"; }

protected:
    [[noreturn]] void AssignError(const TAlarmeItem* source) const;
};

// A list of alarm items that owns them (Clear and the destructor free them)
// and locks every access with its own re-entrant lock. Lock and Unlock hold
// it across several accesses (the main window's merge of one server's alarms).
class TAlarmeList {
public:
    TAlarmeList();
    virtual ~TAlarmeList();
    TAlarmeList(const TAlarmeList&) = delete;
    TAlarmeList& operator=(const TAlarmeList&) = delete;

    std::int32_t Count() const;
    // Raises Exception "List index out of bounds (n)" outside 0 to Count - 1.
    TAlarmeItem* Get(std::int32_t index) const;
    // Appends unless the same object is present; its index either way.
    std::int32_t AddUnique(TAlarmeItem* item);
    // Inserts at the index (0 to Count), or moves the item there when present.
    void InsertAt(std::int32_t index, TAlarmeItem* item);
    // Takes the item out without freeing it (the caller frees it); nil when absent.
    TAlarmeItem* Extract(TAlarmeItem* item);
    std::int32_t IndexOf(const TAlarmeItem* item) const;
    // Frees every item, then empties the list.
    virtual void Clear();
    void Lock() const { m_lock.lock(); }
    void Unlock() const { m_lock.unlock(); }

protected:
    // Held by every operation for its own duration.
    mutable std::recursive_mutex m_lock;
    std::vector<TAlarmeItem*> m_items; // guarded by m_lock
};
