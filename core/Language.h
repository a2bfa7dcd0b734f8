#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QObject;
class QWidget;

// One row of a language table: key, Brazilian Portuguese, English, Spanish,
// French, as Windows-1252 texts; column n is LanguageNumber n.
struct LanguageRow {
    const char* cells[5];
};
using LanguageTable = LanguageRow;

// The text of a French cell that has no translation; English is shown instead.
inline constexpr const char* UntranslatedMarker = "____fran____";

// The texts of one table in the selected language. Read-only after
// SetLanguage, no lock: each thread that needs texts builds its own.
class Language {
public:
    // The table's texts are not copied: they must outlive the object.
    Language(const LanguageTable* table, std::int32_t rowCount, std::int32_t languageNumber);

    // A number outside 1 to 4 selects 1 (Portuguese).
    void SetLanguage(std::int32_t languageNumber);
    std::int32_t LanguageNumber() const { return m_language; }

    // The text of the key (case-insensitive, first row wins) in the selected
    // language; empty when the key is not in the table.
    std::string Text(const std::string& key) const;

    // Translates the components a form owns (its children at every depth,
    // unnamed ones skipped) by their object names: each component of a known
    // class whose name has a non-empty text gets it as its caption or text.
    // The classes and how a class of ours receives the text are listed beside
    // the table in Language.cpp.
    void TranslateForm(QObject* form) const;

private:
    std::vector<LanguageRow> m_rows;
    std::vector<std::string> m_keys;
    std::int32_t m_language = 1;
    std::int32_t m_rowCount = 0;
};

// A window's ApplyLanguage: when languageNumber differs from the number the
// window last applied (shownLanguage, 0 before the first), or when forced,
// remembers it, selects it in language, sets the window's caption from
// "FRM_CAPTION" when withCaption and translates the window's components by
// name. True when it applied the language.
bool ApplyFormLanguage(Language& language, std::int32_t& shownLanguage, std::int32_t languageNumber, QWidget* form,
                       bool force, bool withCaption);
