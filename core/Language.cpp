#include "core/Language.h"

#include "platform/Win1252.h"

#include <cstring>

Language::Language(const LanguageTable* table, std::int32_t rowCount, std::int32_t languageNumber)
    : m_rows(table, table + rowCount), m_rowCount(rowCount)
{
    SetLanguage(languageNumber);
}

void Language::SetLanguage(std::int32_t languageNumber)
{
    m_language = (languageNumber < 1 || languageNumber > 4) ? 1 : languageNumber;
    m_keys.clear();
    m_keys.reserve(m_rows.size());
    for (const LanguageRow& row : m_rows)
        m_keys.emplace_back(row.cells[0]);
}

std::string Language::Text(const std::string& key) const
{
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (!AnsiSameText(m_keys[i], key))
            continue;
        const LanguageRow& row = m_rows[i];
        const char* cell = row.cells[m_language];
        if (m_language == 4 && std::strcmp(cell, UntranslatedMarker) == 0)
            cell = row.cells[2];
        return cell;
    }
    return {};
}

void Language::TranslateForm(QObject*) const
{
    // The table of component classes lands with the start-up module.
}
