#pragma once

// What the tests of the model viewers share besides ViewerTestSupport.h: a
// panel built from a row, a control's state as one text, the GPRS variables
// a viewer lists, and an instrument of a local server that is not connected,
// for the virtual-alarm flow (its limits reach the instrument and their save
// finds no link).

#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/ServidorLocal.h"
#include "tests/viewers/ViewerTestSupport.h"
#include "viewers/VwrBaseInstrument.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A panel the viewer built from the building row.
inline std::unique_ptr<TqvPanelDisplay> Built(const TVwrBaseInstrument& viewer, const Fields& fields)
{
    auto panel = MakePanel();
    const Reply reply(fields);
    viewer.BuildPanel(reply.Package(), reply.Row(), panel.get());
    return panel;
}

inline void Update(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const Fields& fields)
{
    const Reply reply(fields);
    viewer.UpdatePanel(reply.Package(), reply.Row(), &panel);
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

inline std::string Caption(const TqvPanelDisplay& panel, const std::string& name)
{
    const auto* display = Find<TqvLabeledDisplay>(panel, name);
    return display ? display->DisplayLabel()->Caption() : "<no display " + name + ">";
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

inline std::string RowText(const Fields& fields)
{
    std::string text;
    for (const auto& [name, value] : fields)
        text += name + "=" + value + " ";
    return text;
}

using Variable = GprsVariable;

inline std::vector<Variable> Variables(const TVwrBaseInstrument& viewer, const TInstrumento& instrument)
{
    return GprsVariables(viewer, instrument);
}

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

inline void SetPairs(TInstrumento& instrument, const std::vector<std::pair<int, int>>& pairs)
{
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        TVwrBaseInstrument::UpperLimit(instrument, static_cast<int>(i) + 1) = pairs[i].first;
        TVwrBaseInstrument::LowerLimit(instrument, static_cast<int>(i) + 1) = pairs[i].second;
    }
}

// An instrument (status 0) of a local server with the login profile, not connected.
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

// Updates the panel with the row and checks the State of each named control.
inline void ExpectStates(const TVwrBaseInstrument& viewer, TqvPanelDisplay& panel, const Fields& row,
                         const std::vector<std::pair<std::string, std::string>>& expected)
{
    Update(viewer, panel, row);
    for (const auto& [name, state] : expected)
        EXPECT_EQ(State(panel, name), state) << viewer.ClassName() << " " << name << " of " << RowText(row);
}

} // namespace test
