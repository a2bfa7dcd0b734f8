#include "core/ServidorList.h"

#include "core/Servidor.h"
#include "platform/Exception.h"

#include <algorithm>

TServidorList::TServidorList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}

TServidorList::~TServidorList()
{
    Clear();
}

TServidor* TServidorList::Get(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return m_items[static_cast<std::size_t>(index)];
}

std::int32_t TServidorList::AddUnique(TServidor* server)
{
    if (!server)
        return -1;
    const std::int32_t index = IndexOf(server);
    if (index >= 0)
        return index;
    m_items.push_back(server);
    server->m_lists.push_back(this);
    return Count() - 1;
}

std::int32_t TServidorList::Remove(TServidor* server)
{
    const std::int32_t index = IndexOf(server);
    if (index < 0)
        return -1;
    Forget(static_cast<std::size_t>(index));
    if (m_ownsObjects)
        delete server;
    return index;
}

std::int32_t TServidorList::IndexOf(const TServidor* server) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), server);
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

std::int32_t TServidorList::IndexOfId(std::int32_t id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Id == id)
            return static_cast<std::int32_t>(i);
    return -1;
}

void TServidorList::Clear()
{
    while (!m_items.empty()) {
        TServidor* server = m_items.back();
        Forget(m_items.size() - 1);
        if (m_ownsObjects)
            delete server;
    }
}

void TServidorList::Forget(std::size_t index)
{
    TServidor* server = m_items[index];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    const auto it = std::find(server->m_lists.begin(), server->m_lists.end(), this);
    if (it != server->m_lists.end())
        server->m_lists.erase(it);
}

void TServidorList::DropDestroyed(TServidor* server)
{
    std::erase(m_items, server);
    std::erase(server->m_lists, this);
}
