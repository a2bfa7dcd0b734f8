/*
 * Switches Qt's own texts between languages and reads one of them back through Qt's translate
 * call. An empty folder stands for a missing translation: the old one must still go, and the
 * failure is logged once, however often it is repeated. The test is skipped where Qt's translation
 * files are not installed.
 */
#include "core/QtTranslation.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A global, because a Qt message handler is a plain function and cannot carry a pointer to the
// test.
std::vector<std::string> warnings;

void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings.push_back(message.toStdString());
}

std::string QtCancel()
{
    // With no translation installed, translate gives back the source text, which is how "Cancel"
    // shows that the earlier language is gone.
    return QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString();
}

} // namespace

TEST(QtTranslation, AnUnreadableTranslationLeavesQtsTextsInEnglish)
{
    for (int language = 1; language <= 4; ++language) {
        const QString file =
            QtTranslationsFolder() + QLatin1Char('/') + QtTranslationName(language) + QStringLiteral(".qm");
        if (!QFileInfo::exists(file))
            GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n): no " << file.toStdString();
    }
    const test::TempDir empty;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);

    UseQtTranslation(1);
    EXPECT_EQ(QtCancel(), "Cancelar");
    // The Portuguese translation goes; none comes in its place.
    UseQtTranslation(4, empty.Path());
    EXPECT_EQ(QtCancel(), "Cancel");
    UseQtTranslation(4, empty.Path()); // the same again: no second line
    // The same language as the failed calls, now from the default folder: an earlier failure must
    // not keep it from loading.
    UseQtTranslation(4);
    EXPECT_EQ(QtCancel(), "Annuler");
    UseQtTranslation(0); // outside 1 to 4: Portuguese
    EXPECT_EQ(QtCancel(), "Cancelar");

    // Put back before the ASSERT below, which leaves the test at once when it fails and would
    // leave the handler installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("qtbase_fr.qm"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(empty.Path().toStdString()), std::string::npos) << warnings[0];
}
