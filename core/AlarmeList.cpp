/*
 * Implements a list that owns its alarm items, and the base item whose Assign does nothing but
 * raise. Each list operation takes the re-entrant lock itself, and AddUnique, InsertAt and Extract
 * call IndexOf while already holding it, which a plain mutex would not allow. Items are matched by
 * address, so two objects with equal texts are two entries.
 */
#include "core/AlarmeList.h"

#include "platform/Exception.h"

#include <algorithm>

TAlarmeItem::TAlarmeItem() = default;

TAlarmeItem::~TAlarmeItem() = default;

void TAlarmeItem::Assign(const TAlarmeItem* source)
{
    AssignError(source);
}

void TAlarmeItem::AssignError(const TAlarmeItem* source) const
{
    throw EConvertError(std::string("Cannot assign a ") + (source ? source->ClassName() : "nil") + " to a " +
                        ClassName());
}

TAlarmeList::TAlarmeList() = default;

TAlarmeList::~TAlarmeList()
{
    // Not through the virtual Clear: the derived parts are gone already.
    std::vector<TAlarmeItem*> items;
    {
        std::lock_guard guard(m_lock);
        items.swap(m_items);
    }
    for (TAlarmeItem* item : items)
        delete item;
}

std::int32_t TAlarmeList::Count() const
{
    std::lock_guard guard(m_lock);
    return static_cast<std::int32_t>(m_items.size());
}

TAlarmeItem* TAlarmeList::Get(std::int32_t index) const
{
    std::lock_guard guard(m_lock);
    // The guard releases the lock when the exception leaves.
    if (index < 0 || index >= static_cast<std::int32_t>(m_items.size()))
        ListIndexError(index);
    return m_items[static_cast<std::size_t>(index)];
}

std::int32_t TAlarmeList::AddUnique(TAlarmeItem* item)
{
    std::lock_guard guard(m_lock);
    const std::int32_t index = IndexOf(item);
    if (index >= 0)
        return index;
    m_items.push_back(item);
    return static_cast<std::int32_t>(m_items.size()) - 1;
}

void TAlarmeList::InsertAt(std::int32_t index, TAlarmeItem* item)
{
    std::lock_guard guard(m_lock);
    const std::int32_t current = IndexOf(item);
    // A present item gives up its place first, so with 3 items a move accepts 0 to 2 and a new
    // item 0 to 3. The check precedes the erase, so a bad index changes nothing.
    const auto limit = static_cast<std::int32_t>(m_items.size()) - (current >= 0 ? 1 : 0);
    if (index < 0 || index > limit)
        ListIndexError(index);
    if (current >= 0)
        m_items.erase(m_items.begin() + current);
    // The index counts places after the removal: moving A of A B C to 2 gives B C A.
    m_items.insert(m_items.begin() + index, item);
}

TAlarmeItem* TAlarmeList::Extract(TAlarmeItem* item)
{
    std::lock_guard guard(m_lock);
    const std::int32_t index = IndexOf(item);
    if (index < 0)
        return nullptr;
    m_items.erase(m_items.begin() + index);
    return item;
}

std::int32_t TAlarmeList::IndexOf(const TAlarmeItem* item) const
{
    std::lock_guard guard(m_lock);
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

void TAlarmeList::Clear()
{
    std::lock_guard guard(m_lock);
    std::vector<TAlarmeItem*> items;
    // Emptied before the first delete, so an item destructor looking at this list would find no
    // freed entries.
    items.swap(m_items);
    for (TAlarmeItem* item : items)
        delete item;
}
