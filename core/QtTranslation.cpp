/*
 * Loads one of Qt's own translation files and installs it on the application in place of the one
 * installed before. UseQtTranslation turns the language number into a file name, and a single
 * static record keeps the application, language and folder of the last request, so that a repeat
 * returns at once. It needs an application object; called before there is one, it does nothing and
 * records nothing.
 */
#include "core/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace {

// The translator in use, owned by the application it is installed on, and
// what it was made for; a new application object starts without one.
struct InstalledTranslation {
    // Both pointers turn null when their object is destroyed, so a translator freed with its
    // application is not deleted a second time here.
    QPointer<QCoreApplication> application;
    QPointer<QTranslator> translator;
    std::int32_t language = 0;
    QString folder;
};

InstalledTranslation& Installed()
{
    static InstalledTranslation installed;
    return installed;
}

} // namespace

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString QtTranslationName(std::int32_t languageNumber)
{
    switch (languageNumber) {
    case 2:
        return QStringLiteral("qtbase_en");
    case 3:
        return QStringLiteral("qtbase_es");
    case 4:
        return QStringLiteral("qtbase_fr");
    default:
        return QStringLiteral("qtbase_pt_BR");
    }
}

void UseQtTranslation(std::int32_t languageNumber, const QString& folder)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // Done before the comparison below, so that 0 or 7 counts as the same request as 1.
    if (languageNumber < 1 || languageNumber > 4)
        languageNumber = 1;
    InstalledTranslation& installed = Installed();
    if (installed.application == application && installed.language == languageNumber && installed.folder == folder)
        return;
    if (installed.translator) {
        QCoreApplication::removeTranslator(installed.translator);
        delete installed.translator;
    }
    // Noted before the load: a file that cannot be read is not tried, or warned of, again until
    // the language, folder or application changes.
    installed = {application, nullptr, languageNumber, folder};

    const QString name = QtTranslationName(languageNumber);
    auto translator = std::make_unique<QTranslator>();
    // The exact file: no falling back to a shorter name's.
    if (!translator->load(name, folder, QString(), QStringLiteral(".qm"))) {
        qWarning("Qt's own texts stay in English: its translation %s.qm could not be read from %s",
                 qPrintable(name), qPrintable(QDir::toNativeSeparators(folder)));
        return;
    }
    translator->setParent(application);
    installed.translator = translator.release();
    QCoreApplication::installTranslator(installed.translator);
}
