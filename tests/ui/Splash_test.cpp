// The start-up screen: its picture and version label by the machine-wide
// language, and its three-step bar.
#include "core/Geral.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Registry.h"
#include "tests/core/IsolatedFolders.h"
#include "ui/Splash.h"

#include <QProgressBar>
#include <QSettings>
#include <QTest>

#include <optional>

namespace {

class SplashTest : public IsolatedFoldersTest {
protected:
    // The machine-wide "Lang"; nullopt: no product key at all.
    void SetLang(const std::optional<QVariant>& value)
    {
        const auto machine = OpenRegistry(RegistryRoot::LocalMachine);
        // Removing the whole key drops every value under it, so nothing from an earlier case
        // survives and nullopt leaves no key behind.
        machine->remove(QStringLiteral("Software/Quorvel/Tavrol"));
        if (value)
            machine->setValue(QStringLiteral("Software/Quorvel/Tavrol/Lang"), *value);
        // Flushes the change to the store before a form that opens it separately reads the
        // language.
        machine->sync();
    }
};

} // namespace

TEST_F(SplashTest, PictureAndVersionLabelFollowTheMachineWideLanguage)
{
    const std::string version = GetFileVersionValue("FileVersion");
    ASSERT_FALSE(version.empty());
    struct Case {
        std::optional<QVariant> lang;
        const char* picture;
        // The literals are split after \xF3 because a hex escape takes every hex digit that
        // follows, and the d of "dulo" is one.
        std::string label;
        int labelTop;
    } cases[] = {
        {std::nullopt, nullptr, "M\xF3" "dulo Viewer " + version, 164},
        {QVariant(0), nullptr, "M\xF3" "dulo Viewer " + version, 164},
        {QVariant(1), nullptr, "M\xF3" "dulo Viewer " + version, 164},
        {QVariant(2), "LogoING", "Viewer Module " + version, 164},
        {QVariant(3), "LogoESP", "M\xF3" "dulo Viewer " + version, 180},
        {QVariant(4), "LogoFRA", "Module Viewer " + version, 164},
        {QVariant(5), nullptr, "M\xF3" "dulo Viewer " + version, 164},
        {QVariant(QStringLiteral("two")), nullptr, "M\xF3" "dulo Viewer " + version, 164},
    };
    // The reference picture for language 1; cases without a picture name, such as 5 or the text
    // "two", must show this one.
    const QImage portuguese = PaintSplashPicture(1).toImage();
    for (const Case& c : cases) {
        // The language is set before the form is constructed, and each case gets a new form.
        SetLang(c.lang);
        TfrmSplash splash;
        const QString what = c.lang ? c.lang->toString() : QStringLiteral("missing");
        EXPECT_EQ(splash.lblVersao->Caption(), c.label) << what.toStdString();
        EXPECT_EQ(splash.lblVersao->geometry(), QRect(102, c.labelTop, 297, 35)) << what.toStdString();
        const QImage shown = splash.Image1->Picture().toImage();
        EXPECT_EQ(shown.size(), QSize(500, 295));
        if (c.picture) {
            // The expected picture comes from a hidden image on the form itself, found by object
            // name. isVisibleTo works here although the form is never shown.
            auto* logo = splash.findChild<TImage*>(QString::fromLatin1(c.picture));
            ASSERT_NE(logo, nullptr);
            EXPECT_FALSE(logo->isVisibleTo(&splash));
            EXPECT_EQ(shown, logo->Picture().toImage()) << what.toStdString();
            // Without this check a form whose pictures were all the same would pass.
            EXPECT_NE(shown, portuguese) << what.toStdString();
        } else {
            EXPECT_EQ(shown, portuguese) << what.toStdString();
        }
    }
}

TEST_F(SplashTest, TheBarFillsInThreeStepsAndStaysFilled)
{
    SetLang(std::nullopt);
    TfrmSplash splash;
    EXPECT_EQ(splash.size(), QSize(500, 294));
    EXPECT_EQ(splash.ProgressBar->geometry(), QRect(96, 255, 309, 6));
    EXPECT_FALSE(splash.ProgressBar->isTextVisible());
    // As the program entry, the main window and the model registry use it.
    splash.ProgressBar->setMaximum(3);
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    ISplashProgress& progress = splash;
    progress.StepProgress();
    // A plain QProgressBar starts at -1, one below its minimum, so merely adding 1 to that would
    // give 0 here.
    EXPECT_EQ(splash.ProgressBar->value(), 1);
    progress.StepProgress();
    progress.StepProgress();
    EXPECT_EQ(splash.ProgressBar->value(), splash.ProgressBar->maximum());
    // QProgressBar ignores a value outside its range, so 100 against a maximum of 3 leaves the bar
    // at 3 instead of resetting it.
    splash.ProgressBar->setValue(100);
    EXPECT_EQ(splash.ProgressBar->value(), splash.ProgressBar->maximum());
    // Drawn filled: the bar's middle has the fill colour at its right end.
    const QImage drawn = splash.ProgressBar->grab().toImage();
    // For a grab of 309 by 6 pixels this reads pixel (306, 3). Two steps of three would fill only
    // to about 206, so the colour here shows that the last step was drawn too.
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 3, drawn.height() / 2), QColor(0, 170, 85));
}
