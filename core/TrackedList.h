#pragma once

#include "platform/Exception.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

template <class T> class TTrackedList;

// An object that knows the lists holding it, so that freeing it takes it out
// of each of them (the class library's free notification of component lists).
// T derives from TListMember<T> and calls LeaveLists in its destructor.
template <class T> class TListMember {
protected:
    TListMember() = default;
    ~TListMember() = default;
    void LeaveLists()
    {
        while (!m_lists.empty())
            m_lists.back()->DropDestroyed(static_cast<T*>(this));
    }

private:
    friend class TTrackedList<T>;
    // Once per entry.
    std::vector<TTrackedList<T>*> m_lists;
};

// A list of T that owns its entries unless made not to (Clear and the
// destructor free them) and loses an entry by itself when it is freed
// elsewhere. T has an int32 Id. Main thread only.
template <class T> class TTrackedList {
public:
    explicit TTrackedList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}
    ~TTrackedList() { Clear(); }
    TTrackedList(const TTrackedList&) = delete;
    TTrackedList& operator=(const TTrackedList&) = delete;

    // Run when an entry is freed elsewhere, once it has left this list, from
    // inside the entry's destructor: the entry is only an address by then.
    // The handler may free this list.
    std::function<void(const T* item)> OnEntryFreed;

    bool OwnsObjects() const { return m_ownsObjects; }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    // Raises Exception "List index out of bounds (n)" outside 0 to Count - 1.
    T* Get(std::int32_t index) const
    {
        if (index < 0 || index >= Count())
            ListIndexError(index);
        return m_items[static_cast<std::size_t>(index)];
    }
    // Appends unless present; the entry's index either way (-1 for nil).
    std::int32_t AddUnique(T* item)
    {
        if (!item)
            return -1;
        const std::int32_t index = IndexOf(item);
        if (index >= 0)
            return index;
        m_items.push_back(item);
        Member(item).m_lists.push_back(this);
        return Count() - 1;
    }
    // Takes the entry out without freeing it; nil when absent.
    T* Extract(T* item)
    {
        const std::int32_t index = IndexOf(item);
        if (index < 0)
            return nullptr;
        Forget(static_cast<std::size_t>(index));
        return item;
    }
    std::int32_t IndexOf(const T* item) const
    {
        const auto it = std::find(m_items.begin(), m_items.end(), item);
        return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
    }
    // The first entry with that database id, or -1.
    std::int32_t IndexOfId(std::int32_t id) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] && m_items[i]->Id == id)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    // Empties the list from its end; an owning list frees each entry after
    // taking it out (its destructor takes any further entry of it out too).
    void Clear()
    {
        while (!m_items.empty()) {
            T* item = m_items.back();
            Forget(m_items.size() - 1);
            if (m_ownsObjects)
                delete item;
        }
    }

protected:
    // Replaces the entry at the index; an owning list frees the one replaced.
    void Put(std::int32_t index, T* item)
    {
        T* replaced = Get(index);
        if (replaced == item)
            return;
        if (item)
            Member(item).m_lists.push_back(this);
        m_items[static_cast<std::size_t>(index)] = item;
        if (replaced) {
            Unregister(replaced);
            if (m_ownsObjects)
                delete replaced;
        }
    }
    // Takes the entry at the index out without freeing it.
    void Forget(std::size_t index)
    {
        T* item = m_items[index];
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        if (item)
            Unregister(item);
    }

private:
    friend class TListMember<T>;
    static TListMember<T>& Member(T* item) { return *item; }
    void Unregister(T* item)
    {
        auto& lists = Member(item).m_lists;
        const auto it = std::find(lists.begin(), lists.end(), this);
        if (it != lists.end())
            lists.erase(it);
    }
    // An entry being freed: every entry of it goes.
    void DropDestroyed(T* item)
    {
        std::erase(m_items, item);
        std::erase(Member(item).m_lists, this);
        // Last, from a copy: the handler may free this list.
        if (OnEntryFreed) {
            const auto notify = OnEntryFreed;
            notify(item);
        }
    }

    bool m_ownsObjects;
    std::vector<T*> m_items;
};
