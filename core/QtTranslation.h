#pragma once

#include <QString>
#include <cstdint>

// The texts that come from Qt itself (standard buttons, the file dialogs, the
// class library's plain boxes) in the program's language: one translator of
// Qt's own translations installed on the application. Main thread only:
// installing or removing a translator sends the application and its
// top-level windows a language change.

// The folder Qt's own translations are in (Qt's translations path).
QString QtTranslationsFolder();

// The file name, without ".qm", of Qt's own translation for a language
// number: 1 "qtbase_pt_BR", 2 "qtbase_en", 3 "qtbase_es", 4 "qtbase_fr"; a
// number outside 1 to 4 is 1.
QString QtTranslationName(std::int32_t languageNumber);

// Puts Qt's own translation for the language, read from folder, in place of
// the one installed before; nothing happens when it is the one installed.
// A translation that cannot be read is no error: Qt's texts are English
// then, and one line on standard error says why.
void UseQtTranslation(std::int32_t languageNumber, const QString& folder = QtTranslationsFolder());
