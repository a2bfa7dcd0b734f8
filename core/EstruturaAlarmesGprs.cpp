#include "core/EstruturaAlarmesGprs.h"

#include "platform/Exception.h"

#include <algorithm>

namespace {

[[noreturn]] void IndexError(std::int32_t index)
{
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

TqvAlarmGprs::TqvAlarmGprs() : Condicao(std::make_unique<TqvAlarmCondicaoGprs>()) {}

TqvAlarmGprs::~TqvAlarmGprs() = default;

TqvAlarmGprs* TqvAlarmGprsList::Get(std::int32_t index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return m_items[static_cast<std::size_t>(index)];
}

std::int32_t TqvAlarmGprsList::Add(TqvAlarmGprs* rule)
{
    m_items.push_back(rule);
    return Count() - 1;
}

void TqvAlarmGprsList::Insert(std::int32_t index, TqvAlarmGprs* rule)
{
    if (index < 0 || index > Count())
        IndexError(index);
    m_items.insert(m_items.begin() + index, rule);
}

void TqvAlarmGprsList::Delete(std::int32_t index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    m_items.erase(m_items.begin() + index);
}

TqvAlarmGprs* TqvAlarmGprsList::Extract(TqvAlarmGprs* rule)
{
    const std::int32_t index = IndexOf(rule);
    if (index < 0)
        return nullptr;
    Delete(index);
    return rule;
}

std::int32_t TqvAlarmGprsList::IndexOf(const TqvAlarmGprs* rule) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), rule);
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

std::int32_t TqvAlarmGprsList::IndexOfId(std::int32_t id) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [id](const TqvAlarmGprs* r) { return r && r->Id == id; });
    return it == m_items.end() ? -1 : static_cast<std::int32_t>(it - m_items.begin());
}

std::int32_t TqvAlarmGprsList::CountOfInstrument(const TInstrumento* instrument) const
{
    return static_cast<std::int32_t>(std::count_if(m_items.begin(), m_items.end(), [instrument](const TqvAlarmGprs* r) {
        return r && r->Instrumento == instrument;
    }));
}

void TqvAlarmGprsList::SortBySequence()
{
    std::stable_sort(m_items.begin(), m_items.end(), [](const TqvAlarmGprs* a, const TqvAlarmGprs* b) {
        return a->Sequencia < b->Sequencia;
    });
}
