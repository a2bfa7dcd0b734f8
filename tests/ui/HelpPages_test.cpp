// The help built beside the program (tools/help-pages): every page in the
// four languages, links that lead to pages and places that are there, and the
// supported-instruments page listing exactly the models of the registry.
#include "core/Language.h"
#include "core/Languages.h"
#include "platform/QtText.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VwrBaseInstrument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

const char* const kLanguages[] = {"pt-BR", "en", "es", "fr"};
const char* const kPages[] = {"contents.html", "instruments.html", "dynamic-ip.html"};

QString HelpFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/help"); }

QString ReadPage(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

TEST(HelpPages, EveryLanguageHasEveryPageAndItsLinksLeadToFilesThatAreThere)
{
    const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#]+)"));
    for (const char* language : kLanguages) {
        for (const char* name : kPages) {
            const QString page
                = HelpFolder() + QLatin1Char('/') + QLatin1String(language) + QLatin1Char('/') + QLatin1String(name);
            ASSERT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
            const QString text = ReadPage(page);
            EXPECT_FALSE(text.contains(QStringLiteral("@MODELS@"))) << page.toStdString();
            int links = 0;
            for (const QRegularExpressionMatch& match : link.globalMatch(text)) {
                const QString target = QFileInfo(page).dir().filePath(match.captured(1));
                EXPECT_TRUE(QFileInfo(target).isFile()) << page.toStdString() << " links " << target.toStdString();
                ++links;
            }
            EXPECT_GT(links, 0) << page.toStdString();
            // A link within the page leads to a place that is there.
            const QRegularExpression within(QStringLiteral("href=\"#([^\"]+)\""));
            for (const QRegularExpressionMatch& match : within.globalMatch(text))
                EXPECT_TRUE(text.contains(QStringLiteral("id=\"%1\"").arg(match.captured(1))))
                    << page.toStdString() << " links #" << match.captured(1).toStdString();
        }
    }
}

TEST(HelpPages, TheSupportedInstrumentsPageListsEveryModelOfTheRegistryWithItsCodes)
{
    const TManipulaModelos registry(nullptr);
    std::map<std::string, std::set<int>> expected;
    for (int code = 1; code <= 83; ++code)
        if (const TVwrBaseInstrument* viewer = registry.GetViewer(code))
            expected[std::string(viewer->ClassName()).substr(4)].insert(code);
    ASSERT_EQ(expected.size(), 55u);

    const QRegularExpression row(QStringLiteral("<tr><td>([^<]*)</td><td>([^<]*)</td></tr>"));
    for (const char* language : kLanguages) {
        const QString page
            = HelpFolder() + QLatin1Char('/') + QLatin1String(language) + QStringLiteral("/instruments.html");
        std::map<std::string, std::set<int>> listed;
        for (const QRegularExpressionMatch& match : row.globalMatch(ReadPage(page))) {
            std::set<int>& codes = listed[match.captured(1).toStdString()];
            for (const QString& code : match.captured(2).split(QStringLiteral(", ")))
                codes.insert(code.toInt());
        }
        EXPECT_EQ(listed, expected) << language;
    }
}

// A module's commands are offered while its server is connected, also with
// the module's link down: the page tells what the user then meets, the wait
// window with its message and its Cancel button, in the window's own words.
TEST(HelpPages, TheModuleRowsOfTheContentsPageQuoteTheWaitForTheModulesCall)
{
    const QRegularExpression row(QStringLiteral("<tr id=\"menu-module\">(.*?)</tr>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    for (int number = 1; number <= 4; ++number) {
        const char* const language = kLanguages[number - 1];
        const Language wait(ProgressoTable, ProgressoTableRows, number);
        const QRegularExpressionMatch found
            = row.match(ReadPage(HelpFolder() + QLatin1Char('/') + QLatin1String(language) + QStringLiteral("/contents.html")));
        ASSERT_TRUE(found.hasMatch()) << language;
        const QString text = found.captured(1).simplified();
        EXPECT_TRUE(text.contains(ToQString(wait.Text("Label6")))) << language << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(ToQString(wait.Text("btnCancel")))) << language << ": " << text.toStdString();
    }
}

} // namespace
