#pragma once

#include "core/AlarmeListEx.h"

#include <cstdint>
#include <functional>

class QTreeWidgetItem;
class TInstrumento;
class TServidor;

// The column of an alarm row that holds the first of the item's five texts
// (server, description, message, first and last occurrence); column 0 is the
// main window's (its acknowledgement mark).
inline constexpr int AlarmFirstTextColumn = 1;

// An alarm of the main window: its server, its instrument and its row in the
// alarm list view, none of them owned. Main thread only.
//
// Every item is known to a registry of all items, so that a server or an
// instrument being freed is taken out of every item that points to it (the
// item keeps its texts): no item ever reads a freed server or instrument.
class TAlarmeItemVwr : public TAlarmeItemEx {
public:
    TAlarmeItemVwr();
    ~TAlarmeItemVwr() override;

    TServidor* Server = nullptr;
    TInstrumento* Instrument = nullptr;
    // The item's row; nil while it has none. A TSortKeyTreeItem sorts the
    // date columns by date and time.
    QTreeWidgetItem* ListItem = nullptr;

    // As TAlarmeItemEx::Assign, and from another TAlarmeItemVwr also Server,
    // Instrument and ListItem.
    void Assign(const TAlarmeItem* source) override;
    // Nothing when unchanged; otherwise stores it and has the row repaint
    // (AcknowledgedRole of its column 0).
    void SetAcknowledged(bool acknowledged) override;
    // Writes the five texts into the row, with the times as sort keys; nothing
    // without Server or ListItem.
    void UpdateListItem();
    const char* ClassName() const override { return "TAlarmeItemVwr"; }

    // Called as a server or an instrument is freed: every item pointing to it
    // lets go of it.
    static void ReleaseServer(const TServidor* server);
    static void ReleaseInstrument(const TInstrumento* instrument);
};

// The main window's master alarm list, and every alarm set built to be merged
// into it. Its entries are TAlarmeItemVwr. An alarm's identity is its server
// object, its instrument object and its message, byte for byte.
class TAlarmeListVwr : public TAlarmeListEx {
public:
    TAlarmeItemVwr* Get(std::int32_t index) const { return static_cast<TAlarmeItemVwr*>(TAlarmeList::Get(index)); }
    std::int32_t AddUnique(TAlarmeItemVwr* item) { return TAlarmeList::AddUnique(item); }
    void InsertAt(std::int32_t index, TAlarmeItemVwr* item) { TAlarmeList::InsertAt(index, item); }

    // The first item (from index 0), active when asked, with the same server,
    // instrument and message as the given one; -1 when none.
    std::int32_t IndexOfAlarm(const TAlarmeItemVwr* item, bool activeOnly) const;
    // Updates the active item with the new one's identity: the instrument's
    // current description, the new Extra and LastTime, then its row. False
    // when there is none.
    bool Refresh(const TAlarmeItemVwr* newItem);
    // Items of that instrument, of that server, or whose server is in that
    // group; active ones only when asked.
    std::int32_t CountOfInstrument(const TInstrumento* instrument, bool activeOnly) const;
    std::int32_t CountOfServer(const TServidor* server, bool activeOnly) const;
    std::int32_t CountOfGroup(std::int32_t groupId, bool activeOnly) const;

private:
    std::int32_t CountWhere(bool activeOnly, const std::function<bool(const TAlarmeItemVwr&)>& match) const;
};
