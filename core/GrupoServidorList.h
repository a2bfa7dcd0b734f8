#pragma once

#include <cstdint>
#include <vector>

class TGrupoServidor;

// A list of server groups; by default it owns them (Remove, Clear and the
// destructor free them). The main window's list of groups owns its groups.
// Main thread only.
class TGrupoServidorList {
public:
    explicit TGrupoServidorList(bool ownsObjects = true) : m_ownsObjects(ownsObjects) {}
    ~TGrupoServidorList();
    TGrupoServidorList(const TGrupoServidorList&) = delete;
    TGrupoServidorList& operator=(const TGrupoServidorList&) = delete;

    bool OwnsObjects() const { return m_ownsObjects; }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // Raises Exception "List index out of bounds (n)" outside 0 to Count - 1.
    TGrupoServidor* Get(std::int32_t index) const;
    // Appends unless present; the entry's index either way (-1 for nil).
    std::int32_t AddUnique(TGrupoServidor* group);
    std::int32_t IndexOf(const TGrupoServidor* group) const;
    // The first group with that database id, or -1.
    std::int32_t IndexOfId(std::int32_t id) const;
    // Takes the group out without freeing it; nil when absent.
    TGrupoServidor* Extract(TGrupoServidor* group);
    // Takes the group out; an owning list frees it. Its index before, or -1.
    std::int32_t Remove(TGrupoServidor* group);
    // Empties the list from its end; an owning list frees each group.
    void Clear();

private:
    bool m_ownsObjects;
    std::vector<TGrupoServidor*> m_items;
};
