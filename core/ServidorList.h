#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TServidor;

// A list of servers; by default it owns them (Remove, Clear and the destructor
// free them). The main window's list of all servers owns its servers; a
// group's members and the dialogs' lists do not. A server freed elsewhere
// leaves every list by itself, so a group never holds a freed member. Main
// thread only.
class TServidorList {
public:
    explicit TServidorList(bool ownsObjects = true);
    virtual ~TServidorList();
    TServidorList(const TServidorList&) = delete;
    TServidorList& operator=(const TServidorList&) = delete;

    bool OwnsObjects() const { return m_ownsObjects; }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // Raises Exception "List index out of bounds (n)" outside 0 to Count - 1.
    TServidor* Get(std::int32_t index) const;
    // Appends unless present; the server's index either way.
    std::int32_t AddUnique(TServidor* server);
    // Takes the server out; an owning list frees it. Its index before, or -1.
    std::int32_t Remove(TServidor* server);
    std::int32_t IndexOf(const TServidor* server) const;
    // The first server with that database id, or -1.
    std::int32_t IndexOfId(std::int32_t id) const;
    // Empties the list from its end; an owning list frees each server after
    // taking it out.
    void Clear();

private:
    friend class TServidor;
    void Forget(std::size_t index);
    // A server being freed: every entry of it goes.
    void DropDestroyed(TServidor* server);

    bool m_ownsObjects;
    std::vector<TServidor*> m_items;
};
