// The one way programs are started: detached, with an argument list, and
// with the open-file soft limit the process had before start-up raised it.
#include "platform/DescriptorLimit.h"
#include "platform/ProgramLauncher.h"
#include "tests/support/ProbeProgram.h"
#include "tests/support/TestSupport.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProgramLauncher, AProgramGetsTheStartingLimitItsArgumentsAsTheyAreAndItsFolder)
{
    test::TempDir programs;
    test::TempDir work;
    const test::ProbeProgram probe(programs.Path(), QStringLiteral("probe"));
    const test::RaisedDescriptorLimit limit;
    ASSERT_TRUE(limit.Ready());
    const std::int64_t raised = DescriptorLimit();
    const QStringList arguments {QStringLiteral("-AUTOLOGIN"), QStringLiteral("Loja \"A\"; rm -rf ~"),
                                 QString(), QStringLiteral("$HOME `id` *"), QStringLiteral("a\\b")};

    ASSERT_TRUE(StartProgram(probe.Path(), arguments, work.Path()));
    EXPECT_EQ(probe.Seen(), QStringList({limit.Starting(), work.Path()}) + arguments);
    // The viewer itself keeps the raised one.
    EXPECT_EQ(DescriptorLimit(), raised);
}

TEST(ProgramLauncher, WhatCannotStartIsSaid)
{
    test::TempDir programs;
    const test::ProbeProgram probe(programs.Path(), QStringLiteral("probe"));
    const QString plain = programs.Path() + QStringLiteral("/plain");
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        QString program;
        QString folder;
    } cases[] = {
        {programs.Path() + QStringLiteral("/missing"), {}},
        {QStringLiteral("no-such-program-on-path"), {}},
        {QString(), {}},
        {plain, {}}, // not executable
        {probe.Path(), programs.Path() + QStringLiteral("/no-such-folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        EXPECT_FALSE(StartProgram(c.program, {}, c.folder));
    }
    EXPECT_TRUE(probe.Seen(100).isEmpty());
}

TEST(ProgramLauncher, DesktopAddressesGoToTheOpenerWithTheStartingLimit)
{
    test::TempDir programs;
    const test::ProbeProgram opener(programs.Path(), QStringLiteral("xdg-open"));
    const test::FirstOnPath path(programs.Path());
    const test::RaisedDescriptorLimit limit;
    ASSERT_TRUE(limit.Ready());

    // What Qt would otherwise open itself, the plug-ins' links included.
    const QUrl address(QStringLiteral("https://example.com/a b?x=1;y=$(id)#top"));
    {
        const TDesktopOpening opening;
        EXPECT_TRUE(QDesktopServices::openUrl(address));
    }
    const QStringList seen = opener.Seen();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], limit.Starting());
    EXPECT_EQ(QUrl(seen[2]), address);
    EXPECT_EQ(seen[2], address.toString(QUrl::FullyEncoded));

    // The caller of QDesktopServices::openUrl only learns that the opening
    // was handed on: what did not start is told to the opening's teller.
    std::vector<QUrl> notOpened;
    {
        const TDesktopOpening opening([&](const QUrl& url) { notOpened.push_back(url); });
        EXPECT_TRUE(QDesktopServices::openUrl(address));
        EXPECT_TRUE(notOpened.empty());
        const test::FirstOnPath nothing(programs.Path() + QStringLiteral("/empty"), true);
        EXPECT_TRUE(QDesktopServices::openUrl(address));
    }
    EXPECT_EQ(notOpened, std::vector<QUrl> {address});

    // An address without a scheme could read as an option.
    EXPECT_FALSE(OpenWithDesktop(QUrl(QStringLiteral("--help"))));
}

} // namespace
