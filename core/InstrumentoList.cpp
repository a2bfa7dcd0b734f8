#include "core/InstrumentoList.h"

#include "core/Instrumento.h"
#include "platform/Exception.h"

#include <algorithm>

namespace {

void Unregister(std::vector<TInstrumentoList*>& lists, TInstrumentoList* list)
{
    const auto it = std::find(lists.begin(), lists.end(), list);
    if (it != lists.end())
        lists.erase(it);
}

} // namespace

TInstrumentoList::TInstrumentoList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}

TInstrumentoList::~TInstrumentoList()
{
    Clear();
}

TInstrumento* TInstrumentoList::Get(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return m_items[static_cast<std::size_t>(index)];
}

void TInstrumentoList::Put(std::int32_t index, TInstrumento* instrument)
{
    TInstrumento* replaced = Get(index);
    if (replaced == instrument)
        return;
    if (instrument)
        instrument->m_lists.push_back(this);
    m_items[static_cast<std::size_t>(index)] = instrument;
    if (replaced) {
        Unregister(replaced->m_lists, this);
        if (m_ownsObjects)
            delete replaced;
    }
}

std::int32_t TInstrumentoList::AddUnique(TInstrumento* instrument)
{
    if (!instrument)
        return -1;
    const std::int32_t index = IndexOf(instrument);
    if (index >= 0)
        return index;
    m_items.push_back(instrument);
    instrument->m_lists.push_back(this);
    return Count() - 1;
}

TInstrumento* TInstrumentoList::Extract(TInstrumento* instrument)
{
    const std::int32_t index = IndexOf(instrument);
    if (index < 0)
        return nullptr;
    Forget(instrument, static_cast<std::size_t>(index));
    return instrument;
}

std::int32_t TInstrumentoList::IndexOf(const TInstrumento* instrument) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), instrument);
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

std::int32_t TInstrumentoList::IndexOfId(std::int32_t id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] && m_items[i]->Id == id)
            return static_cast<std::int32_t>(i);
    return -1;
}

void TInstrumentoList::Clear()
{
    while (!m_items.empty()) {
        TInstrumento* instrument = m_items.back();
        Forget(instrument, m_items.size() - 1);
        // Its destructor takes any further entry of it out of this list.
        if (m_ownsObjects)
            delete instrument;
    }
}

void TInstrumentoList::Forget(TInstrumento* instrument, std::size_t index)
{
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    if (instrument)
        Unregister(instrument->m_lists, this);
}

void TInstrumentoList::DropDestroyed(TInstrumento* instrument)
{
    std::erase(m_items, instrument);
    std::erase(instrument->m_lists, this);
}
