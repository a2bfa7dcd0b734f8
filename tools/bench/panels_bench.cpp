// Refreshing instrument panels against plain labels on the same work: 2,000
// panels (TqvPanelDisplay), each with three labelled value displays and four
// output lamps, get new values and are repainted offscreen; then 2,000 plain
// rows, each with seven QLabels (one per display and lamp, where the display
// or lamp stands), get the same texts and are repainted the same way.
//  - refresh: the rows stand in windows of the offscreen platform (ten rows
//    to a window) and Qt repaints what the new values made dirty into the
//    windows' backing images, as in the program's main window (the aim);
//  - every_text_new: the same, each display getting a text never seen before;
//  - full_render: every row rendered whole into an image with
//    QWidget::render, changed or not.
// Prints the median time of one full refresh of each and the ratios
// (panels / labels).
#include "components/qvLabeledDisplay.h"
#include "components/qvOutputShape.h"
#include "components/qvPanelDisplay.h"
#include "platform/Align.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/bsSkinPanel.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPanels = 2000;
constexpr int kPanelsPerWindow = 10;
constexpr int kDisplays = 3;
constexpr int kLamps = 4;
constexpr int kRounds = 7;
constexpr int kRowHeight = 40;
constexpr int kRowWidth = 700;
using Clock = std::chrono::steady_clock;

struct Panel {
    TqvPanelDisplay* panel;
    TqvLabeledDisplay* displays[kDisplays];
    TqvOutputDisplay* lamps[kLamps];
};

struct LabelRow {
    QWidget* container;
    QLabel* labels[kDisplays + kLamps];
};

// Counts paints, to show that the repaints did happen.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// As the instrument viewers build a panel.
Panel MakePanel(QWidget* window, int index)
{
    Panel p;
    p.panel = new TqvPanelDisplay(window);
    p.panel->setParent(window);
    p.panel->SetBounds(0, (index % kPanelsPerWindow) * kRowHeight, kRowWidth, kRowHeight);
    p.panel->SetCaption("Freezer room " + std::to_string(index));
    int left = p.panel->CaptionMargin() + p.panel->CaptionWidth() + 20;
    for (int d = 0; d < kDisplays; ++d) {
        auto* display = new TqvLabeledDisplay(p.panel);
        display->DisplayLabel()->SetCaption("Temp " + std::to_string(d + 1));
        display->DisplayLabel2()->SetCaption("\xB0" "C");
        display->DisplayLabel2()->Font().SetSize(7);
        display->DisplayLabel2()->Font().SetColor(clGray);
        display->SetLabelSpacing(0);
        display->Font().SetSize(18);
        display->setParent(p.panel);
        // The row's place of the viewers: centred, below the caption label.
        display->SetBounds(left, (kRowHeight - 23) / 2 + display->DisplayLabel()->height(), 76, 23);
        left += 76 + 20;
        p.displays[d] = display;
    }
    auto* outputs = new TbsSkinPanel(p.panel);
    outputs->resize(200, kRowHeight);
    outputs->SetBorderStyle(TbsSkinBorderStyle::bvNone);
    outputs->SetTransparentMode(true);
    SetAlign(outputs, TAlign::alRight);
    for (int l = 0; l < kLamps; ++l) {
        auto* lamp = new TqvOutputDisplay(p.panel);
        lamp->SetCaption("OUT" + std::to_string(l + 1));
        lamp->Font().SetStyles(lamp->Font().Styles() & ~TFont::fsBold);
        lamp->setGeometry(200, 0, 40, kRowHeight);
        SetAlign(lamp, TAlign::alLeft);
        lamp->setParent(outputs);
        p.lamps[l] = lamp;
    }
    return p;
}

LabelRow MakeLabelRow(QWidget* window, int index)
{
    LabelRow r;
    r.container = new QWidget(window);
    r.container->setGeometry(0, (index % kPanelsPerWindow) * kRowHeight, kRowWidth, kRowHeight);
    // Each label where its display or lamp stands in a panel.
    for (int i = 0; i < kDisplays + kLamps; ++i) {
        r.labels[i] = new QLabel(r.container);
        r.labels[i]->setTextFormat(Qt::PlainText);
        if (i < kDisplays)
            r.labels[i]->setGeometry(180 + i * 96, 22, 76, 23);
        else
            r.labels[i]->setGeometry(kRowWidth - 200 + (i - kDisplays) * 40, 0, 40, kRowHeight);
    }
    return r;
}

// Readings as instruments give them: one decimal within -20.0 to 79.9, so
// that displays show the same texts again (1,000 distinct readings). With
// g_everyTextNew each display of each round gets a text never shown before.
bool g_everyTextNew = false;

std::string Value(int round, int panel, int display)
{
    if (g_everyTextNew)
        return FormatFixed(((round * 6007 + panel * 3 + display) % 1000000) / 10.0 - 20.0, 1);
    return FormatFixed(((round * 131 + panel * 17 + display * 7) % 1000) / 10.0 - 20.0, 1);
}

bool LampOn(int round, int panel, int lamp)
{
    return ((round + panel + lamp) % 3) == 0;
}

double Milliseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void SetPanels(std::vector<Panel>& panels, int round)
{
    for (int i = 0; i < kPanels; ++i) {
        Panel& p = panels[static_cast<std::size_t>(i)];
        for (int d = 0; d < kDisplays; ++d)
            p.displays[d]->SetCaption(Value(round, i, d));
        for (int l = 0; l < kLamps; ++l)
            p.lamps[l]->SetLedStatus(qvStatusBool(LampOn(round, i, l)));
    }
}

void SetLabels(std::vector<LabelRow>& rows, int round)
{
    for (int i = 0; i < kPanels; ++i) {
        LabelRow& r = rows[static_cast<std::size_t>(i)];
        for (int d = 0; d < kDisplays; ++d)
            r.labels[d]->setText(ToQString(Value(round, i, d)));
        for (int l = 0; l < kLamps; ++l)
            r.labels[kDisplays + l]->setText(LampOn(round, i, l) ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }
}

// New values, then Qt repaints what they made dirty.
template <typename Set>
double OnScreen(Set set, int round)
{
    const auto start = Clock::now();
    set(round);
    QApplication::processEvents();
    return Milliseconds(start);
}

// New values, then every row rendered whole.
template <typename Set, typename Rows>
double InFull(Set set, Rows& rows, QImage& image, int round)
{
    const auto start = Clock::now();
    set(round);
    for (auto& row : rows) {
        if constexpr (std::is_same_v<typename Rows::value_type, Panel>)
            row.panel->render(&image);
        else
            row.container->render(&image);
    }
    return Milliseconds(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<std::unique_ptr<QWidget>> MakeWindows()
{
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int w = 0; w < kPanels / kPanelsPerWindow; ++w) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->resize(kRowWidth, kPanelsPerWindow * kRowHeight);
    }
    return windows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    auto panelWindows = MakeWindows();
    auto labelWindows = MakeWindows();
    std::vector<Panel> panels;
    std::vector<LabelRow> rows;
    for (int i = 0; i < kPanels; ++i) {
        panels.push_back(MakePanel(panelWindows[static_cast<std::size_t>(i / kPanelsPerWindow)].get(), i));
        rows.push_back(MakeLabelRow(labelWindows[static_cast<std::size_t>(i / kPanelsPerWindow)].get(), i));
    }
    for (auto& window : panelWindows)
        window->show();
    for (auto& window : labelWindows)
        window->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    PaintCounter panelPaints;
    PaintCounter labelPaints;
    panels.front().displays[0]->installEventFilter(&panelPaints);
    rows.front().labels[0]->installEventFilter(&labelPaints);

    auto setPanels = [&](int round) { SetPanels(panels, round); };
    auto setLabels = [&](int round) { SetLabels(rows, round); };
    std::vector<double> panelScreen, labelScreen, panelFull, labelFull, panelNew, labelNew;
    OnScreen(setPanels, 0);
    OnScreen(setLabels, 0);
    for (int round = 1; round <= kRounds; ++round) {
        panelScreen.push_back(OnScreen(setPanels, round));
        labelScreen.push_back(OnScreen(setLabels, round));
    }
    const int screenPanelPaints = panelPaints.count;
    const int screenLabelPaints = labelPaints.count;
    g_everyTextNew = true;
    for (int round = 1; round <= kRounds; ++round) {
        panelNew.push_back(OnScreen(setPanels, 1000 + round));
        labelNew.push_back(OnScreen(setLabels, 1000 + round));
    }
    g_everyTextNew = false;

    for (auto& window : panelWindows)
        window->hide();
    for (auto& window : labelWindows)
        window->hide();
    QImage image(kRowWidth, kRowHeight, QImage::Format_ARGB32_Premultiplied);
    InFull(setPanels, panels, image, 100);
    InFull(setLabels, rows, image, 100);
    for (int round = 101; round <= 100 + kRounds; ++round) {
        panelFull.push_back(InFull(setPanels, panels, image, round));
        labelFull.push_back(InFull(setLabels, rows, image, round));
    }

    std::printf("panels: %d panels x (%d labelled displays + %d lamps), %d per window\n", kPanels, kDisplays, kLamps,
                kPanelsPerWindow);
    std::printf("baseline: %d rows x %d QLabels (one per display and lamp)\n", kPanels, kDisplays + kLamps);
    std::printf("paints_of_one_display: %d of %d refreshes (one QLabel: %d)\n", screenPanelPaints, kRounds + 1,
                screenLabelPaints);
    const double ps = Median(panelScreen);
    const double ls = Median(labelScreen);
    const double pf = Median(panelFull);
    const double lf = Median(labelFull);
    std::printf("panel_refresh: %.1f ms\n", ps);
    std::printf("qlabel_refresh: %.1f ms\n", ls);
    std::printf("ratio: %.3f (aim: <= 1.0)\n", ps / ls);
    const double pn = Median(panelNew);
    const double ln = Median(labelNew);
    std::printf("panel_refresh_every_text_new: %.1f ms\n", pn);
    std::printf("qlabel_refresh_every_text_new: %.1f ms\n", ln);
    std::printf("ratio_every_text_new: %.3f\n", pn / ln);
    std::printf("panel_full_render: %.1f ms\n", pf);
    std::printf("qlabel_full_render: %.1f ms\n", lf);
    std::printf("full_render_ratio: %.3f\n", pf / lf);
    std::fflush(stdout);
    return 0;
}
