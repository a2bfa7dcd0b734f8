/*
 * Keeps group pointers in the order they were added and finds them by linear search. Removal
 * always unlinks the pointer first and then, depending on the ownership flag, deletes the group.
 */
#include "core/GrupoServidorList.h"

#include "core/GrupoServidor.h"
#include "platform/Exception.h"

#include <algorithm>
#include <string>

TGrupoServidorList::~TGrupoServidorList()
{
    Clear();
}

TGrupoServidor* TGrupoServidorList::Get(std::int32_t index) const
{
    // The check comes before the cast below, which would turn a negative index into a huge
    // unsigned one.
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return m_items[static_cast<std::size_t>(index)];
}

std::int32_t TGrupoServidorList::AddUnique(TGrupoServidor* group)
{
    if (!group)
        return -1;
    // Refusing duplicates matters for an owning list: a group entered twice would be deleted twice
    // by Clear.
    const std::int32_t index = IndexOf(group);
    if (index >= 0)
        return index;
    m_items.push_back(group);
    return Count() - 1;
}

std::int32_t TGrupoServidorList::IndexOf(const TGrupoServidor* group) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), group);
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

std::int32_t TGrupoServidorList::IndexOfId(std::int32_t id) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [id](const TGrupoServidor* g) { return g->Id == id; });
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

TGrupoServidor* TGrupoServidorList::Extract(TGrupoServidor* group)
{
    const std::int32_t index = IndexOf(group);
    if (index < 0)
        return nullptr;
    m_items.erase(m_items.begin() + index);
    return group;
}

std::int32_t TGrupoServidorList::Remove(TGrupoServidor* group)
{
    const std::int32_t index = IndexOf(group);
    if (index < 0)
        return -1;
    // The entry goes before the group is deleted, so the group's destructor never runs while the
    // list still holds it.
    m_items.erase(m_items.begin() + index);
    if (m_ownsObjects)
        delete group;
    return index;
}

void TGrupoServidorList::Clear()
{
    while (!m_items.empty()) {
        // Groups A, B, C are freed as C, B, A, each already out of the list.
        TGrupoServidor* group = m_items.back();
        m_items.pop_back();
        if (m_ownsObjects)
            delete group;
    }
}
