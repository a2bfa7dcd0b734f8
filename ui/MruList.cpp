/*
 * Keeps a short list of paths in memory, newest first, and mirrors it to a registry value. Changes
 * go through AddString and DeleteString, which end in Store; that writes only while the list is
 * active and has a storage. Activate before adding, because activation replaces the list in memory
 * with the stored one.
 */
#include "ui/MruList.h"

#include "core/qvRegistryStorage.h"
#include "platform/QtText.h"

#include <algorithm>

namespace {
constexpr const char* kValueName = "MRUList";
}

TJvMruList::TJvMruList(const TqvRegistryStorage* storage, int maxItems) : m_storage(storage), m_maxItems(maxItems) {}

void TJvMruList::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active || !m_storage)
        return;
    m_items.clear();
    // Empty entries are skipped without using up a place.
    for (const QString& path : m_storage->ReadMultiSz(kValueName))
        if (!path.isEmpty() && static_cast<int>(m_items.size()) < m_maxItems)
            m_items.push_back(FromQString(path));
}

void TJvMruList::AddString(const std::string& path)
{
    if (path.empty())
        return;
    // Removing the old copy first moves a known path up: adding C to A, B, C gives C, A, B.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), path), m_items.end());
    m_items.insert(m_items.begin(), path);
    if (static_cast<int>(m_items.size()) > m_maxItems)
        m_items.resize(static_cast<std::size_t>(m_maxItems));
    Store();
}

bool TJvMruList::DeleteString(const std::string& path)
{
    // std::remove only shifts the kept entries forward; an unchanged end means no match, so
    // nothing is written.
    const auto end = std::remove(m_items.begin(), m_items.end(), path);
    if (end == m_items.end())
        return false;
    m_items.erase(end, m_items.end());
    Store();
    return true;
}

void TJvMruList::EnumItems(const std::function<void(const std::string& value, int index)>& handler) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        handler(m_items[i], static_cast<int>(i));
}

void TJvMruList::Store() const
{
    if (!m_active || !m_storage)
        return;
    QStringList paths;
    for (const std::string& path : m_items)
        paths << ToQString(path);
    m_storage->WriteMultiSz(kValueName, paths);
}
