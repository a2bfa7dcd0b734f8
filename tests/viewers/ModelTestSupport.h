#pragma once

// What the tests of the model viewers share beside ViewerTestSupport.h:
// panels built and updated from reply rows and what their controls show,
// tables of replies with what the panel shows for each, the layout every
// model panel follows, the GPRS variables as values, the virtual-alarm slots
// as the fake dialog records them, local instruments for the virtual-alarm
// edit, and stored instruments for the GPRS frame rules.

#include "components/qvOutputShape.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "platform/bsSkinPanel.h"
#include "tests/core/DataFileSupport.h"
#include "tests/viewers/ViewerTestSupport.h"
#include "viewers/VwrBaseInstrument.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace test {

// The units of the temperature displays.
inline const std::string Celsius = "\xB0" "C";
inline const std::string Fahrenheit = "\xB0" "F";

// ---- Panels and what they show

// A panel the viewer built from the building row.
inline std::unique_ptr<TqvPanelDisplay> Built(const TVwrBaseInstrument& viewer, const Fields& row)
{
    auto panel = MakePanel();
    const Reply reply(row);
    viewer.BuildPanel(reply.Package(), reply.Row(), panel.get());
    return panel;
}

inline void Update(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const Fields& row)
{
    const Reply reply(row);
    viewer.UpdatePanel(reply.Package(), reply.Row(), &panel);
}

// The row as "name=value " pairs, for failure messages.
inline std::string Describe(const Fields& row)
{
    std::string text;
    for (const auto& [name, value] : row)
        text += name + "=" + value + " ";
    return text;
}

// The row with the changed fields replaced (or added).
inline Fields With(Fields row, const Fields& changes)
{
    for (const auto& change : changes) {
        auto found =
            std::find_if(row.begin(), row.end(), [&](const auto& field) { return field.first == change.first; });
        if (found != row.end())
            found->second = change.second;
        else
            row.push_back(change);
    }
    return row;
}

// A display's caption label.
inline std::string Caption(const TqvPanelDisplay& panel, const std::string& name)
{
    const auto* display = Find<TqvLabeledDisplay>(panel, name);
    return display ? display->DisplayLabel()->Caption() : "<no display " + name + ">";
}

// What the panel shows under one key: "Name" is a display's text or a
// lamp's "on"/"off", "Name unit" a display's unit label, "Name caption" its
// caption label, "Name hint" its hint.
inline std::string Shown(const TqvPanelDisplay& panel, const std::string& key)
{
    const auto blank = key.find(' ');
    const std::string name = key.substr(0, blank);
    const std::string what = blank == std::string::npos ? std::string() : key.substr(blank + 1);
    if (what.empty())
        return Find<TqvLabeledDisplay>(panel, name) ? Text(panel, name) : Lamp(panel, name);
    if (what == "unit")
        return Unit(panel, name);
    if (what == "hint")
        return Hint(panel, name);
    return Caption(panel, name);
}

// A display's text or a lamp's state, with " (disabled)" or " (hidden)"
// when it is so; "<none>" when the panel has no such control.
inline std::string State(const TqvPanelDisplay& panel, const std::string& name)
{
    const auto* control = Find<QWidget>(panel, name);
    if (!control)
        return "<none>";
    std::string state = qobject_cast<const TqvLabeledDisplay*>(control) ? Text(panel, name) : Lamp(panel, name);
    if (!control->isEnabled())
        state += " (disabled)";
    if (!control->isVisibleTo(&panel))
        state += " (hidden)";
    return state;
}

// Updates the panel with the row, then compares what read gives for each
// key with the text expected of it.
template <class Expected>
void ExpectAfterUpdate(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const Fields& row,
                       const Expected& expected, std::string (*read)(const TqvPanelDisplay&, const std::string&))
{
    Update(viewer, panel, row);
    for (const auto& [key, text] : expected)
        EXPECT_EQ(read(panel, key), text) << viewer.ClassName() << " " << key << " after " << Describe(row);
}

// One reply row in, what the listed keys (see Shown) show out.
struct PanelCase {
    Fields row;
    std::map<std::string, std::string> shown;
};

// Runs the rows one after the other on the same panel: every case sees the
// panel as the rows before left it.
inline void CheckPanel(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const std::vector<PanelCase>& cases)
{
    for (const PanelCase& c : cases)
        ExpectAfterUpdate(viewer, panel, c.row, c.shown, Shown);
}

// The same as a table: the keys once, and for each row what they show, in
// their order.
struct PanelRow {
    Fields row;
    std::vector<std::string> shown;
};

inline void CheckPanel(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel,
                       const std::vector<std::string>& keys, const std::vector<PanelRow>& rows)
{
    for (const PanelRow& r : rows) {
        ASSERT_EQ(r.shown.size(), keys.size()) << Describe(r.row);
        std::vector<std::pair<std::string, std::string>> expected;
        for (std::size_t i = 0; i < keys.size(); ++i)
            expected.emplace_back(keys[i], r.shown[i]);
        ExpectAfterUpdate(viewer, panel, r.row, expected, Shown);
    }
}

// Controls by name and the State each should be in.
using States = std::vector<std::pair<std::string, std::string>>;

// Updates the panel with the row and checks the State of each named control.
inline void ExpectStates(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const Fields& row,
                         const States& expected)
{
    ExpectAfterUpdate(viewer, panel, row, expected, State);
}

// The names of the panel's direct child value displays, left to right as made.
inline std::vector<std::string> DisplayNames(const TqvPanelDisplay& panel)
{
    std::vector<std::string> names;
    for (const QObject* child : panel.children())
        if (const auto* display = qobject_cast<const TqvLabeledDisplay*>(child))
            names.push_back(FromQString(display->objectName()));
    return names;
}

// The lamps of the panel's outputs panel, left to right.
inline std::vector<std::string> LampNames(const TqvPanelDisplay& panel)
{
    std::vector<std::pair<int, std::string>> lamps;
    for (const TqvCustomOutput* lamp : panel.findChildren<TqvCustomOutput*>())
        lamps.emplace_back(lamp->x(), FromQString(lamp->objectName()));
    std::sort(lamps.begin(), lamps.end());
    std::vector<std::string> names;
    for (const auto& lamp : lamps)
        names.push_back(lamp.second);
    return names;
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

// The numbered LEDs of a compressor rack: "Out1" to "Out<count>", captioned
// with their number, 26 x 14, numbered downwards in columns of perColumn from
// (left, top), columnStep and rowStep apart, the LED 3 pixels in from the
// left, top and bottom and 2 from the right; all in one outputs panel of
// outputsWidth on the panel.
inline void CheckRackLeds(const TqvPanelDisplay& panel, int count, int perColumn, int left, int top, int columnStep,
                          int rowStep, int outputsWidth)
{
    const QWidget* outputs = nullptr;
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE("Out" + std::to_string(n));
        const auto* lamp = Find<TqvOutputShape>(panel, "Out" + std::to_string(n));
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->Caption(), std::to_string(n));
        if (!outputs)
            outputs = lamp->parentWidget();
        EXPECT_EQ(lamp->parentWidget(), outputs);
        EXPECT_EQ(lamp->geometry(),
                  QRect(left + (n - 1) / perColumn * columnStep, top + (n - 1) % perColumn * rowStep, 26, 14));
        EXPECT_EQ(lamp->LedMargin().Left(), 3);
        EXPECT_EQ(lamp->LedMargin().Top(), 3);
        EXPECT_EQ(lamp->LedMargin().Bottom(), 3);
        EXPECT_EQ(lamp->LedMargin().Right(), 2);
    }
    ASSERT_NE(qobject_cast<const TbsSkinPanel*>(outputs), nullptr);
    EXPECT_EQ(outputs->parentWidget(), &panel);
    EXPECT_EQ(outputs->width(), outputsWidth);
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
        auto panel = Built(*c.viewer, c.row);
        Update(*c.viewer, *panel, c.row);
        EXPECT_EQ(Hint(*panel, c.display), c.hint) << c.viewer->ClassName() << " " << c.display << " for "
                                                   << Describe(c.row);
    }
}

// ---- Instruments

inline std::unique_ptr<TInstrumento> MakeInstrument(int model, int tipo, int tipo2 = 0)
{
    auto instrument = std::make_unique<TInstrumento>();
    instrument->Model = model;
    instrument->Tipo = tipo;
    instrument->Tipo2 = tipo2;
    return instrument;
}

// Pairs 1 to 6 of an instrument, upper then lower.
inline std::vector<std::pair<int, int>> Pairs(TInstrumento& instrument)
{
    std::vector<std::pair<int, int>> pairs;
    for (int pair = 1; pair <= 6; ++pair)
        pairs.emplace_back(TVwrBaseInstrument::UpperLimit(instrument, pair),
                           TVwrBaseInstrument::LowerLimit(instrument, pair));
    return pairs;
}

// Sets the instrument's pairs from 1 on, upper then lower; the others keep theirs.
inline void SetPairs(TInstrumento& instrument, const std::vector<std::pair<int, int>>& pairs)
{
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        TVwrBaseInstrument::UpperLimit(instrument, static_cast<int>(i) + 1) = pairs[i].first;
        TVwrBaseInstrument::LowerLimit(instrument, static_cast<int>(i) + 1) = pairs[i].second;
    }
}

// ---- GPRS variables

// One GPRS alarm variable a viewer lists, as values.
struct GprsVariable {
    std::string name;
    int type, position, decimals, mask;
    bool operator==(const GprsVariable&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const GprsVariable& v)
{
    return out << "{" << v.name << " " << v.type << " " << v.position << " " << v.decimals << " " << v.mask << "}";
}

// The bytes a value of the data type takes in the frame.
inline int GprsWidth(int type)
{
    return type <= GprsTypeInt8 ? 1 : type <= GprsTypeInt16 ? 2 : 4;
}

// The variables the viewer lists for the instrument, in the editor's order.
// Checked on the way: without a list or an instrument nothing is listed, the
// frame length fits the rule's byte, and every variable's bytes lie inside
// the frame.
inline std::vector<GprsVariable> GprsVariables(const TVwrBaseInstrument& viewer, const TInstrumento& instrument)
{
    TqvAlarmVariaveisGprsList list;
    viewer.GetGprsAlarmVariables(&list, &instrument);
    std::vector<GprsVariable> variables;
    for (int i = 0; i < list.Count(); ++i) {
        const TqvAlarmVariavelGprs* v = list.Get(i);
        variables.push_back({v->Nome, v->TipoDado, v->PosPacote, v->CasasDecimais, v->Mascara});
    }
    viewer.GetGprsAlarmVariables(&list, nullptr);
    viewer.GetGprsAlarmVariables(nullptr, &instrument);
    EXPECT_EQ(list.Count(), static_cast<int>(variables.size())) << viewer.ClassName();
    const int length = viewer.GetGprsFrameLength(&instrument);
    EXPECT_GE(length, 1) << viewer.ClassName();
    EXPECT_LE(length, 255) << viewer.ClassName();
    for (const GprsVariable& v : variables)
        EXPECT_LE(v.position + GprsWidth(v.type), length) << viewer.ClassName() << " " << v.name;
    return variables;
}

// The variables for an instrument of that "tipo" and "tipo2".
inline std::vector<GprsVariable> GprsVariables(const TVwrBaseInstrument& viewer, int tipo, int tipo2 = -1)
{
    TInstrumento instrument;
    instrument.Tipo = tipo;
    instrument.Tipo2 = tipo2;
    return GprsVariables(viewer, instrument);
}

// One line a variable, for comparing long lists.
inline std::string Print(const std::vector<GprsVariable>& variables)
{
    std::string text;
    for (const GprsVariable& v : variables)
        text += v.name + " " + std::to_string(v.type) + " " + std::to_string(v.position) + " " +
                std::to_string(v.decimals) + " " + std::to_string(v.mask) + "\n";
    return text;
}

// A model's GPRS rules for an instrument of one "tipo".
struct GprsCase {
    std::unique_ptr<TVwrBaseInstrument> viewer;
    int tipo;
    int frameLength;
    std::vector<GprsVariable> variables;
};

// The variables in the editor's order, and the frame length whatever the
// instrument.
inline void CheckGprsCases(std::span<const GprsCase> cases)
{
    for (const GprsCase& c : cases) {
        SCOPED_TRACE(std::string(c.viewer->ClassName()) + " tipo " + std::to_string(c.tipo));
        TInstrumento instrument;
        instrument.Tipo = c.tipo;
        EXPECT_EQ(GprsVariables(*c.viewer, instrument), c.variables);
        EXPECT_EQ(c.viewer->GetGprsFrameLength(&instrument), c.frameLength);
        EXPECT_EQ(c.viewer->GetGprsFrameLength(nullptr), c.frameLength);
    }
}

// ---- Virtual-alarm slots

// The calls with which the viewer sets up the dialog for the instrument.
inline std::vector<std::string> SlotCalls(const TVwrBaseInstrument& viewer, TInstrumento& instrument, bool readOnly)
{
    FakeDialog dialog;
    viewer.FillVirtualAlarmRows(&instrument, &dialog, readOnly);
    return dialog.Calls;
}

// The same for an instrument of that "tipo" and "tipo2" whose pair N holds
// N*10+1 and -(N*10+2).
inline std::vector<std::string> SlotCalls(const TVwrBaseInstrument& viewer, int tipo, bool readOnly, int tipo2 = -1)
{
    TInstrumento instrument;
    instrument.Tipo = tipo;
    instrument.Tipo2 = tipo2;
    std::vector<std::pair<int, int>> pairs;
    for (int pair = 1; pair <= 6; ++pair)
        pairs.emplace_back(pair * 10 + 1, -(pair * 10 + 2));
    SetPairs(instrument, pairs);
    return SlotCalls(viewer, instrument, readOnly);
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
        SetPairs(instrument, pairs);
        EXPECT_EQ(SlotCalls(*c.viewer, instrument, c.readOnly), c.calls)
            << c.viewer->ClassName() << " tipo " << c.tipo << (c.readOnly ? " read-only" : "");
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

// ---- The virtual-alarm edit

// An instrument (status 0, address 1) of the local server "Loja 1" with the
// login profile, not connected.
struct LocalInstrument {
    explicit LocalInstrument(int profile)
    {
        server->Name = "Loja 1";
        server->SetProfile(profile);
        instrument = new TInstrumento;
        instrument->Address = 1;
        server->AddInstrument(instrument);
    }
    std::unique_ptr<TServidorLocal> server = std::make_unique<TServidorLocal>();
    TInstrumento* instrument = nullptr;
};

// Editing the virtual alarms of an instrument of a local server that is not
// connected: the dialogs are fakes, the message boxes recorded.
class VirtualAlarmEditTest : public ViewerTest {
protected:
    // A new server of that login profile with one instrument of status 0.
    TInstrumento* NewLocalInstrument(int profile)
    {
        test::LocalInstrument local(profile);
        server = std::move(local.server);
        return local.instrument;
    }

    std::unique_ptr<TServidorLocal> server;
    FakeDialogs dialogs;
    TMessageScript boxes;
};

// The virtual-alarm edit of an instrument of a local server without a link,
// status 0, a user who may edit: the dialog is filled, the user sets every
// shown slot to (slot+1)*100 and -(slot+1)*100 and confirms; the pairs take
// the slots' integers and the save reports the lost connection (checked here).
class VirtualAlarmFlowTest : public ViewerTest {
protected:
    struct Outcome {
        std::vector<std::string> calls;
        std::vector<std::pair<int, int>> pairs;
        std::vector<TMessageBox> boxes;
    };
    Outcome Edit(const TVwrBaseInstrument& viewer, int tipo)
    {
        test::LocalInstrument local(1);
        local.instrument->Tipo = tipo;
        for (int pair = 1; pair <= 6; ++pair)
            TVwrBaseInstrument::UpperLimit(*local.instrument, pair) = 7;
        FakeDialogs dialogs;
        dialogs.OnShow = [](FakeDialog& dialog) {
            for (int slot = 0; slot < 6; ++slot) {
                dialog.Slots[slot].Upper = (slot + 1) * 100;
                dialog.Slots[slot].Lower = -(slot + 1) * 100;
            }
            dialog.Accept();
        };
        TMessageScript boxes;
        viewer.EditVirtualAlarms(local.instrument);
        Outcome outcome {dialogs.calls, Pairs(*local.instrument), boxes.Boxes};
        // Without a link the save fails plainly.
        EXPECT_EQ(outcome.boxes.size(), 1u) << viewer.ClassName();
        if (!outcome.boxes.empty()) {
            EXPECT_EQ(outcome.boxes[0].Text, "Connection with the Tavrol was lost");
        }
        return outcome;
    }
};

// ---- The GPRS frame rules

// A GPRS server in an open data file: its instruments are stored, and what
// the data file holds of their type fields is read back.
class StoredInstrumentsTest : public datafile::DataFileTest {
protected:
    void TearDown() override { ManipulaDadosDB = nullptr; }

    // Opens the data file with the GPRS server stored in it.
    void OpenServer()
    {
        OpenFile();
        server.Name = "G";
        server.Phone = "1";
        ASSERT_TRUE(db->AddServer(server));
        ManipulaDadosDB = db.get();
    }
    // Opens the data file and stores one instrument per model, at the model's address.
    void Store(std::initializer_list<int> models)
    {
        OpenServer();
        for (int model : models)
            Add(model, model);
    }
    // A stored instrument of the model at the address, with tipo 5 and tipo2 6.
    TInstrumento* Add(int model, int address)
    {
        auto* instrument = new TInstrumento;
        instrument->Description = "I" + std::to_string(address);
        instrument->Address = address;
        instrument->Model = model;
        instrument->Tipo = 5;
        instrument->Tipo2 = 6;
        server.AddInstrument(instrument);
        EXPECT_TRUE(db->AddInstrument(*instrument));
        return instrument;
    }
    TInstrumento* Instrument(int address) const { return server.FindInstrument(address); }
    // The type fields as the data file holds them.
    std::pair<int, int> Stored(int address)
    {
        TServidorGprs reloaded;
        reloaded.Id = server.Id;
        EXPECT_TRUE(db->LoadInstruments(reloaded));
        const TInstrumento* found = reloaded.FindInstrument(address);
        return found ? std::pair {found->Tipo, found->Tipo2} : std::pair {-99, -99};
    }

    TServidorGprs server;
};

} // namespace test
