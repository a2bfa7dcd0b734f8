#pragma once

#include <functional>
#include <string>
#include <vector>

class TqvRegistryStorage;

// The recently used data files, most recent first, kept as the per-user
// registry value "MRUList" under the storage's key (the stand-in for the
// class library's recent-files list). While active every change is stored
// at once, so the list survives a crash. Main thread.
class TJvMruList {
public:
    explicit TJvMruList(const TqvRegistryStorage* storage, int maxItems = 10);

    bool Active() const { return m_active; }
    // Activating reads the stored list; deactivating stops storing changes.
    void SetActive(bool active);
    // Puts the path first (taking out an equal entry), keeping MaxItems.
    void AddString(const std::string& path);
    // Takes out every entry equal to the path; false when there was none.
    bool DeleteString(const std::string& path);
    // Calls the handler with every entry and its index, first to last.
    void EnumItems(const std::function<void(const std::string& value, int index)>& handler) const;
    const std::vector<std::string>& Items() const { return m_items; }

private:
    void Store() const;

    const TqvRegistryStorage* m_storage;
    int m_maxItems;
    bool m_active = false;
    std::vector<std::string> m_items;
};
