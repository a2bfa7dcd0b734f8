#pragma once

// Table checks for the model viewers: what a panel shows after a reply row,
// a model's GPRS variables and virtual-alarm slots, its type fields taken
// from a frame into a data file, and the virtual-alarm edit with the fake
// dialog.

#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "tests/viewers/ViewerFrameSupport.h"
#include "tests/viewers/ViewerTestSupport.h"
#include "viewers/VwrBaseInstrument.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {
// Its own inline namespace: ModelTestSupport.h has checks of the same names
// with other shapes, and the two must never meet in one program as one name.
inline namespace tables {

inline std::string Describe(const Fields& row)
{
    std::string text;
    for (const auto& [name, value] : row)
        text += name + "=" + value + " ";
    return text;
}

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
    const auto* display = Find<TqvLabeledDisplay>(panel, name);
    return display ? display->DisplayLabel()->Caption() : "<no display " + name + ">";
}

// One reply row in, what the listed keys show out.
struct PanelCase {
    Fields row;
    std::map<std::string, std::string> shown;
};

// Runs the rows one after the other on the same panel.
inline void CheckPanel(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const std::vector<PanelCase>& cases)
{
    for (const PanelCase& c : cases) {
        Update(viewer, panel, c.row);
        for (const auto& [key, expected] : c.shown)
            EXPECT_EQ(Shown(panel, key), expected) << viewer.ClassName() << " " << key << " after " << Describe(c.row);
    }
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

using Variable = GprsVariable;

inline std::vector<Variable> Variables(const TVwrBaseInstrument& viewer, int tipo, int tipo2 = -1)
{
    TInstrumento instrument;
    instrument.Tipo = tipo;
    instrument.Tipo2 = tipo2;
    TqvAlarmVariaveisGprsList list;
    viewer.GetGprsAlarmVariables(&list, &instrument);
    std::vector<Variable> got;
    for (int i = 0; i < list.Count(); ++i) {
        const TqvAlarmVariavelGprs* v = list.Get(i);
        got.push_back({v->Nome, v->TipoDado, v->PosPacote, v->CasasDecimais, v->Mascara});
    }
    // Without a list or an instrument nothing is appended.
    viewer.GetGprsAlarmVariables(&list, nullptr);
    viewer.GetGprsAlarmVariables(nullptr, &instrument);
    EXPECT_EQ(list.Count(), static_cast<int>(got.size())) << viewer.ClassName();
    // Every variable lies inside the frame, whose length fits the rule's byte.
    const int length = viewer.GetGprsFrameLength(&instrument);
    EXPECT_GE(length, 1);
    EXPECT_LE(length, 255);
    for (const Variable& v : got)
        EXPECT_LT(v.position, length) << viewer.ClassName() << " " << v.name;
    return got;
}

inline std::string Print(const std::vector<Variable>& variables)
{
    std::string text;
    for (const Variable& v : variables)
        text += v.name + " " + std::to_string(v.type) + " " + std::to_string(v.position) + " " +
                std::to_string(v.decimals) + " " + std::to_string(v.mask) + "\n";
    return text;
}

// The slots' set-up calls for an instrument whose pair N holds N*10+1 and -(N*10+2).
inline std::vector<std::string> SlotCalls(const TVwrBaseInstrument& viewer, int tipo, bool readOnly, int tipo2 = -1)
{
    TInstrumento instrument;
    instrument.Tipo = tipo;
    instrument.Tipo2 = tipo2;
    for (int pair = 1; pair <= 6; ++pair) {
        TVwrBaseInstrument::UpperLimit(instrument, pair) = pair * 10 + 1;
        TVwrBaseInstrument::LowerLimit(instrument, pair) = -(pair * 10 + 2);
    }
    FakeDialog dialog;
    viewer.FillVirtualAlarmRows(&instrument, &dialog, readOnly);
    return dialog.Calls;
}

// A slot's calls: set-up, then its limits.
inline std::vector<std::string> Slot(int slot, bool enabled, const std::string& caption, int decimals, int upper,
                                     int lower)
{
    return {"SetupSlot " + std::to_string(slot) + (enabled ? " enabled '" : " disabled '") + caption + "' " +
                std::to_string(decimals),
            "Upper " + std::to_string(slot) + " " + std::to_string(upper),
            "Lower " + std::to_string(slot) + " " + std::to_string(lower)};
}

inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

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
        TServidorLocal server;
        server.Name = "Loja 1";
        server.SetProfile(1);
        auto* instrument = new TInstrumento;
        instrument->Address = 1;
        instrument->Status = 0;
        instrument->Tipo = tipo;
        for (int pair = 1; pair <= 6; ++pair)
            TVwrBaseInstrument::UpperLimit(*instrument, pair) = 7;
        server.AddInstrument(instrument);
        FakeDialogs dialogs;
        dialogs.OnShow = [](FakeDialog& dialog) {
            for (int slot = 0; slot < 6; ++slot) {
                dialog.Slots[slot].Upper = (slot + 1) * 100;
                dialog.Slots[slot].Lower = -(slot + 1) * 100;
            }
            dialog.Accept();
        };
        TMessageScript boxes;
        viewer.EditVirtualAlarms(instrument);
        Outcome outcome {dialogs.calls, {}, boxes.Boxes};
        for (int pair = 1; pair <= 6; ++pair)
            outcome.pairs.emplace_back(TVwrBaseInstrument::UpperLimit(*instrument, pair),
                                       TVwrBaseInstrument::LowerLimit(*instrument, pair));
        // Without a link the save fails plainly.
        EXPECT_EQ(outcome.boxes.size(), 1u) << viewer.ClassName();
        if (!outcome.boxes.empty()) {
            EXPECT_EQ(outcome.boxes[0].Text, "Connection with the Tavrol was lost");
        }
        return outcome;
    }
};

} // namespace tables
} // namespace test
