#pragma once

// What the tests of the model viewers share: panels built from a row, tables
// of replies and what the panel shows for each, the layout every model panel
// follows, the GPRS variable list as values, and stored instruments for the
// GPRS frame rules.

#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "tests/viewers/ViewerFrameSupport.h"
#include "tests/viewers/ViewerTestSupport.h"
#include "viewers/VwrBaseInstrument.h"

#include <initializer_list>
#include <span>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A panel built by the viewer from the building row.
inline std::unique_ptr<TqvPanelDisplay> BuiltPanel(const TVwrBaseInstrument& viewer, const Fields& fields)
{
    auto panel = MakePanel();
    const Reply reply(fields);
    viewer.BuildPanel(reply.Package(), reply.Row(), panel.get());
    return panel;
}

// A display's text, a lamp's "on" or "off", or what is missing.
inline std::string Shown(const TqvPanelDisplay& panel, const std::string& name)
{
    if (Find<TqvLabeledDisplay>(panel, name))
        return Text(panel, name);
    return Lamp(panel, name);
}

inline std::string Describe(const Fields& fields)
{
    std::string text;
    for (const auto& [name, value] : fields)
        text += name + "=" + value + " ";
    return text;
}

// One reply in; out, what each control of the table shows, in its order.
struct PanelCase {
    Fields row;
    std::vector<std::string> shown;
};

// Each case is one reply on the same panel, in the order listed.
inline void CheckPanelCases(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel,
                            const std::vector<std::string>& controls, const std::vector<PanelCase>& cases)
{
    for (const PanelCase& c : cases) {
        const Reply reply(c.row);
        viewer.UpdatePanel(reply.Package(), reply.Row(), &panel);
        ASSERT_EQ(c.shown.size(), controls.size()) << Describe(c.row);
        for (std::size_t i = 0; i < controls.size(); ++i)
            EXPECT_EQ(Shown(panel, controls[i]), c.shown[i])
                << viewer.ClassName() << " " << controls[i] << " for " << Describe(c.row);
    }
}

// A value display as the panel should have it.
struct DisplayLayout {
    std::string name;
    std::string caption;
    std::string unit;
};

// Height 40; the displays in one row, the first right of the panel's caption,
// each further one 20 right of the one before, visible with hints; the lamps
// of 40 in one outputs panel on the panel, left to right, named and captioned
// alike; nothing else named as a display.
inline void CheckLayout(const TqvPanelDisplay& panel, const std::vector<DisplayLayout>& displays,
                        const std::vector<std::string>& lamps)
{
    EXPECT_EQ(panel.height(), 40);
    int left = panel.CaptionMargin() + panel.CaptionWidth() + 20;
    int top = -1;
    for (const DisplayLayout& expected : displays) {
        const auto* display = Find<TqvLabeledDisplay>(panel, expected.name);
        ASSERT_NE(display, nullptr) << expected.name;
        EXPECT_EQ(display->parentWidget(), &panel) << expected.name;
        EXPECT_EQ(display->x(), left) << expected.name;
        if (top >= 0) {
            EXPECT_EQ(display->y(), top) << expected.name;
        }
        top = display->y();
        EXPECT_EQ(display->DisplayLabel()->Caption(), expected.caption) << expected.name;
        EXPECT_EQ(Unit(panel, expected.name), expected.unit) << expected.name;
        EXPECT_TRUE(display->isEnabled()) << expected.name;
        EXPECT_TRUE(display->isVisibleTo(&panel)) << expected.name;
        EXPECT_TRUE(ShowHint(display)) << expected.name;
        left = display->x() + display->width() + 20;
    }
    int displayCount = 0;
    for (const QObject* child : panel.children())
        displayCount += qobject_cast<const TqvLabeledDisplay*>(child) ? 1 : 0;
    EXPECT_EQ(displayCount, static_cast<int>(displays.size()));

    const QWidget* outputs = nullptr;
    int lampLeft = -1;
    for (const std::string& name : lamps) {
        const auto* lamp = Find<TqvOutputDisplay>(panel, name);
        ASSERT_NE(lamp, nullptr) << name;
        EXPECT_EQ(lamp->Caption(), name);
        EXPECT_EQ(lamp->width(), 40) << name;
        EXPECT_TRUE(lamp->isEnabled()) << name;
        EXPECT_TRUE(lamp->isVisibleTo(&panel)) << name;
        if (!outputs)
            outputs = lamp->parentWidget();
        EXPECT_EQ(lamp->parentWidget(), outputs) << name;
        EXPECT_GT(lamp->x(), lampLeft) << name;
        lampLeft = lamp->x();
    }
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->parentWidget(), &panel);
    EXPECT_EQ(static_cast<int>(outputs->children().size()), static_cast<int>(lamps.size()));
}

// The variables the viewer lists for an instrument of that "tipo".
inline std::vector<GprsVariable> GprsVariables(const TVwrBaseInstrument& viewer, int tipo)
{
    TInstrumento instrument;
    instrument.Tipo = tipo;
    return GprsVariables(viewer, instrument);
}

// A model's GPRS rules for an instrument of one "tipo".
struct GprsCase {
    std::unique_ptr<TVwrBaseInstrument> viewer;
    int tipo;
    int frameLength;
    std::vector<GprsVariable> variables;
};

// The variables in the editor's order, and the frame length whatever the
// instrument; every variable's bytes lie inside the frame.
inline void CheckGprsCases(std::span<const GprsCase> cases)
{
    for (const GprsCase& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " tipo " + std::to_string(c.tipo));
        TInstrumento instrument;
        instrument.Tipo = c.tipo;
        EXPECT_EQ(GprsVariables(*c.viewer, instrument), c.variables);
        EXPECT_EQ(c.viewer->GetGprsFrameLength(&instrument), c.frameLength);
        EXPECT_EQ(c.viewer->GetGprsFrameLength(nullptr), c.frameLength);
        for (const GprsVariable& v : c.variables)
            EXPECT_LT(v.position + (v.type == 0 ? 0 : 1), c.frameLength) << v.name;
        TqvAlarmVariaveisGprsList list;
        c.viewer->GetGprsAlarmVariables(&list, nullptr);
        c.viewer->GetGprsAlarmVariables(nullptr, &instrument);
        EXPECT_EQ(list.Count(), 0);
    }
}

// The hint of one display after a panel built and updated from the row.
struct HintCase {
    std::unique_ptr<TVwrBaseInstrument> viewer;
    Fields row;
    std::string display;
    std::string hint;
};

inline void CheckHintCases(std::span<const HintCase> cases)
{
    for (const HintCase& c : cases) {
        auto panel = BuiltPanel(*c.viewer, c.row);
        const Reply reply(c.row);
        c.viewer->UpdatePanel(reply.Package(), reply.Row(), panel.get());
        EXPECT_EQ(Hint(*panel, c.display), c.hint) << c.viewer->ClassName() << " " << c.display << " for "
                                                   << Describe(c.row);
    }
}

// How a viewer fills the dialog for an instrument of one "tipo".
struct SlotCase {
    std::unique_ptr<TVwrBaseInstrument> viewer;
    int tipo;
    bool readOnly;
    std::vector<std::string> calls;
};

// pairs: the instrument's pairs from 1 on, upper then lower; the others 0.
inline void CheckSlotCases(std::span<const SlotCase> cases, const std::vector<std::pair<int, int>>& pairs)
{
    for (const SlotCase& c : cases) {
        TInstrumento instrument;
        instrument.Tipo = c.tipo;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            TVwrBaseInstrument::UpperLimit(instrument, static_cast<int>(i) + 1) = pairs[i].first;
            TVwrBaseInstrument::LowerLimit(instrument, static_cast<int>(i) + 1) = pairs[i].second;
        }
        FakeDialog dialog;
        c.viewer->FillVirtualAlarmRows(&instrument, &dialog, c.readOnly);
        EXPECT_EQ(dialog.Calls, c.calls) << c.viewer->ClassName() << " tipo " << c.tipo
                                         << (c.readOnly ? " read-only" : "");
    }
}

// The calls that set up one dialog slot showing a pair, or a spare one.
inline std::vector<std::string> Slot(int slot, bool enabled, const std::string& caption, int decimals, int upper,
                                     int lower)
{
    const std::string n = std::to_string(slot);
    return {"SetupSlot " + n + (enabled ? " enabled '" : " disabled '") + caption + "' " + std::to_string(decimals),
            "Upper " + n + " " + std::to_string(upper), "Lower " + n + " " + std::to_string(lower)};
}

inline std::vector<std::string> Spare(int slot, int decimals)
{
    return Slot(slot, false, "", decimals, 0, 0);
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Editing the virtual alarms of an instrument of a local server that is not
// connected: the dialogs are fakes, the message boxes recorded.
class VirtualAlarmEditTest : public ViewerTest {
protected:
    // A new server of that login profile with one instrument of status 0.
    TInstrumento* LocalInstrument(int profile)
    {
        server = std::make_unique<TServidorLocal>();
        server->SetProfile(profile);
        auto* instrument = new TInstrumento;
        instrument->Status = 0;
        server->AddInstrument(instrument);
        return instrument;
    }

    std::unique_ptr<TServidorLocal> server;
    FakeDialogs dialogs;
    TMessageScript boxes;
};

} // namespace test
