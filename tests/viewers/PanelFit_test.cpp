// Every viewer's panel as the user sees it: each value display with its
// caption and unit inside the panel, above its bottom line, and its digits
// inside their field.
#include "tests/viewers/ViewerTestSupport.h"
#include "viewers/ManipulaModelosVwr.h"

#include <QImage>

#include <set>
#include <string>

namespace {

using PanelFitTest = test::ViewerTest;

QImage Picture(TqvLabeledDisplay& display)
{
    QImage image(display.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    display.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The rows of the display's picture where the caption's ink shows: those
// that differ from the empty field.
std::pair<int, int> InkRows(TqvLabeledDisplay& display, const std::string& caption)
{
    display.SetCaption("");
    const QImage empty = Picture(display);
    display.SetCaption(caption);
    const QImage shown = Picture(display);
    int first = shown.height();
    int last = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != empty.pixel(x, y)) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    return {first, last};
}

} // namespace

TEST_F(PanelFitTest, EveryViewersDisplaysWithTheirLabelsAndDigitsFitThePanel)
{
    const TManipulaModelos registry(nullptr);
    std::set<const TVwrBaseInstrument*> seen;
    for (int code = 1; code <= 83; ++code) {
        const TVwrBaseInstrument* viewer = registry.GetViewer(code);
        if (!viewer || !seen.insert(viewer).second)
            continue;
        SCOPED_TRACE(viewer->ClassName());
        const auto panel = test::MakePanel();
        const test::Reply reply({});
        viewer->BuildPanel(reply.Package(), reply.Row(), panel.get());
        // Shown, as the window shows it: the moves Qt holds back for a hidden
        // control place the sub-labels.
        panel->show();
        // The panel's bottom line takes its last two pixel rows.
        const QRect inside(0, 0, panel->width(), panel->height() - 2);
        for (QObject* child : panel->children()) {
            auto* display = qobject_cast<TqvLabeledDisplay*>(child);
            if (!display || !display->isVisibleTo(panel.get()))
                continue;
            const std::string name = display->objectName().toStdString();
            EXPECT_LE(display->height(), 23) << name;
            EXPECT_TRUE(inside.contains(display->geometry())) << name << " at " << display->y() << " in "
                                                              << panel->height();
            for (const TqvBoundLabel* label : {display->DisplayLabel(), display->DisplayLabel2()}) {
                if (!label->Caption().empty()) {
                    EXPECT_TRUE(inside.contains(label->geometry()))
                        << name << " label " << label->Caption() << " at " << label->y();
                }
            }
            // The digits stay a pixel inside the field's edge (two pixels
            // inside the field, which leaves out the last row).
            const auto [first, last] = InkRows(*display, "-88.8");
            EXPECT_LE(first, last) << name;
            EXPECT_GE(first, display->BorderSize() + 3) << name;
            EXPECT_LE(last, display->height() - display->BorderSize() - 5) << name;
        }
    }
    EXPECT_EQ(seen.size(), 55u);
}
