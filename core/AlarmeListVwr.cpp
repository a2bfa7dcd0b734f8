/*
 * Ties alarms to their server, instrument and list row, and finds, refreshes and counts them.
 * Constructors and destructors keep a process-wide registry of items, which the release functions
 * walk to clear pointers, whether or not an item is in a list. The registry has its own lock,
 * separate from the lock of each list.
 */
#include "core/AlarmeListVwr.h"

#include "core/Instrumento.h"
#include "core/Servidor.h"
#include "core/ViewRoles.h"
#include "platform/QtText.h"

#include <QTreeWidgetItem>

#include <functional>
#include <mutex>
#include <unordered_set>

namespace {

// Every TAlarmeItemVwr alive. Never freed, so that items outliving static
// destruction still find it.
struct ItemRegistry {
    // Not re-entrant: creating or destroying an item while holding it would lock it twice on one
    // thread.
    std::mutex lock;
    std::unordered_set<TAlarmeItemVwr*> items; // guarded by lock
};

ItemRegistry& LiveItems()
{
    // Created on first use, so items built during static initialisation find it too.
    static auto* registry = new ItemRegistry;
    return *registry;
}

} // namespace

TAlarmeItemVwr::TAlarmeItemVwr()
{
    ItemRegistry& registry = LiveItems();
    std::lock_guard guard(registry.lock);
    registry.items.insert(this);
}

TAlarmeItemVwr::~TAlarmeItemVwr()
{
    ItemRegistry& registry = LiveItems();
    std::lock_guard guard(registry.lock);
    registry.items.erase(this);
}

void TAlarmeItemVwr::ReleaseServer(const TServidor* server)
{
    // The server is compared by address and not read, so this also works while it is being
    // destroyed.
    ItemRegistry& registry = LiveItems();
    std::lock_guard guard(registry.lock);
    for (TAlarmeItemVwr* item : registry.items)
        if (item->Server == server)
            item->Server = nullptr;
}

void TAlarmeItemVwr::ReleaseInstrument(const TInstrumento* instrument)
{
    ItemRegistry& registry = LiveItems();
    std::lock_guard guard(registry.lock);
    for (TAlarmeItemVwr* item : registry.items)
        if (item->Instrument == instrument)
            item->Instrument = nullptr;
}

void TAlarmeItemVwr::Assign(const TAlarmeItem* source)
{
    // Raises for an unsuitable source before anything is changed. A plain TAlarmeItemEx passes,
    // and the three pointers below then keep their values.
    TAlarmeItemEx::Assign(source);
    if (const auto* other = dynamic_cast<const TAlarmeItemVwr*>(source)) {
        Server = other->Server;
        Instrument = other->Instrument;
        // Both items now point to one row. The release functions leave ListItem alone, so it has
        // to be reset before the row is freed if the item is still to be used.
        ListItem = other->ListItem;
    }
}

void TAlarmeItemVwr::SetAcknowledged(bool acknowledged)
{
    if (acknowledged == m_acknowledged)
        return;
    m_acknowledged = acknowledged;
    if (ListItem)
        ListItem->setData(0, AcknowledgedRole, acknowledged);
}

void TAlarmeItemVwr::UpdateListItem()
{
    if (!Server || !ListItem)
        return;
    // Joined in a copy, such as "High level - Tank 2", because Message itself is compared in
    // IndexOfAlarm and must stay unchanged.
    std::string message = Message;
    if (!Extra.empty())
        message += " - " + Extra;
    const int column = AlarmFirstTextColumn;
    ListItem->setText(column, ToQString(Server->Name));
    ListItem->setText(column + 1, ToQString(Description));
    ListItem->setText(column + 2, ToQString(message));
    ListItem->setText(column + 3, ToQString(FormatAlarmTime(DisplayFormat, FirstTime)));
    ListItem->setText(column + 4, ToQString(FormatAlarmTime(DisplayFormat, LastTime)));
    // The shown text does not sort by time: as day/month/year, "01/02/25" comes before "02/01/25"
    // although it is the later day. The keys hold the times themselves.
    ListItem->setData(column + 3, SortKeyRole, FirstTime);
    ListItem->setData(column + 4, SortKeyRole, LastTime);
}

std::int32_t TAlarmeListVwr::IndexOfAlarm(const TAlarmeItemVwr* item, bool activeOnly) const
{
    std::lock_guard guard(m_lock);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const auto* candidate = static_cast<const TAlarmeItemVwr*>(m_items[i]);
        if (activeOnly && !candidate->IsActive)
            continue;
        // Null pointers match as well: once their instrument is released, two alarms of one server
        // with the same message count as the same alarm.
        if (candidate->Server == item->Server && candidate->Instrument == item->Instrument &&
            candidate->Message == item->Message)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool TAlarmeListVwr::Refresh(const TAlarmeItemVwr* newItem)
{
    std::lock_guard guard(m_lock);
    // The lock stays held from the search to the row update, so the index cannot go stale;
    // IndexOfAlarm and Get lock again on the same thread.
    const std::int32_t index = IndexOfAlarm(newItem, true);
    if (index < 0)
        return false;
    TAlarmeItemVwr* found = Get(index);
    // An alarm whose instrument was released keeps its last description. FirstTime and the
    // acknowledgement are left alone, so a repeated alarm stays acknowledged.
    if (found->Instrument)
        found->Description = found->Instrument->Description;
    found->Extra = newItem->Extra;
    found->LastTime = newItem->LastTime;
    found->UpdateListItem();
    return true;
}

std::int32_t TAlarmeListVwr::CountOfInstrument(const TInstrumento* instrument, bool activeOnly) const
{
    return CountWhere(activeOnly, [instrument](const TAlarmeItemVwr& item) { return item.Instrument == instrument; });
}

std::int32_t TAlarmeListVwr::CountOfServer(const TServidor* server, bool activeOnly) const
{
    return CountWhere(activeOnly, [server](const TAlarmeItemVwr& item) { return item.Server == server; });
}

std::int32_t TAlarmeListVwr::CountOfGroup(std::int32_t groupId, bool activeOnly) const
{
    // An item whose server was released belongs to no group, whatever the id.
    return CountWhere(activeOnly,
                      [groupId](const TAlarmeItemVwr& item) { return item.Server && item.Server->GroupId() == groupId; });
}

std::int32_t TAlarmeListVwr::CountWhere(bool activeOnly, const std::function<bool(const TAlarmeItemVwr&)>& match) const
{
    std::lock_guard guard(m_lock);
    std::int32_t count = 0;
    for (const TAlarmeItem* entry : m_items) {
        const auto& item = static_cast<const TAlarmeItemVwr&>(*entry);
        // The match runs under the list lock, and inactive items are dropped before it is asked.
        if ((!activeOnly || item.IsActive) && match(item))
            ++count;
    }
    return count;
}
