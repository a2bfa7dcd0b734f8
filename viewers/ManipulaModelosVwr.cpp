/*
 * Makes one viewer object for each line of a fixed table and finds it again by model code. The
 * constructor walks the codes upwards, makes the viewers due at each code and enters them under
 * all the codes they serve. m_owned holds the objects, while m_viewers only points to them, so
 * several codes can share one viewer. GetViewer is then a plain array lookup.
 */
#include "viewers/ManipulaModelosVwr.h"

#include "core/SplashProgress.h"
#include "platform/Exception.h"
#include "viewers/VwrBLD60max.h"
#include "viewers/VwrBaseInstrument.h"
#include "viewers/VwrCalorix.h"
#include "viewers/VwrDR705Dat.h"
#include "viewers/VwrDR705max.h"
#include "viewers/VwrDR705time.h"
#include "viewers/VwrDR745.h"
#include "viewers/VwrDR745V2.h"
#include "viewers/VwrDR765.h"
#include "viewers/VwrEYT6400.h"
#include "viewers/VwrGW71Xt.h"
#include "viewers/VwrGW82.h"
#include "viewers/VwrHeliant2.h"
#include "viewers/VwrHeliant2N.h"
#include "viewers/VwrHeliant2v2.h"
#include "viewers/VwrHeliant2v3.h"
#include "viewers/VwrHeliant2volt.h"
#include "viewers/VwrKV283.h"
#include "viewers/VwrKV291.h"
#include "viewers/VwrKV318DAT.h"
#include "viewers/VwrKV318J42.h"
#include "viewers/VwrKV318NDat.h"
#include "viewers/VwrKV318Xt.h"
#include "viewers/VwrKV324max.h"
#include "viewers/VwrKV324qsmb.h"
#include "viewers/VwrKV356max.h"
#include "viewers/VwrKV356ultra.h"
#include "viewers/VwrKV356ultraV3.h"
#include "viewers/VwrKV358.h"
#include "viewers/VwrKV372NDat.h"
#include "viewers/VwrKV372Xt.h"
#include "viewers/VwrKV372XtDAT.h"
#include "viewers/VwrKV372Xtv4.h"
#include "viewers/VwrNBQ130DAT.h"
#include "viewers/VwrNBQ250.h"
#include "viewers/VwrNBQ260.h"
#include "viewers/VwrNBQ260v4.h"
#include "viewers/VwrNBQ270.h"
#include "viewers/VwrNBQ2800.h"
#include "viewers/VwrNBQ2810.h"
#include "viewers/VwrNBQ5200.h"
#include "viewers/VwrNBQ5201.h"
#include "viewers/VwrOFK07.h"
#include "viewers/VwrPinbank.h"
#include "viewers/VwrRegulor.h"
#include "viewers/VwrRelvane.h"
#include "viewers/VwrSJ813.h"
#include "viewers/VwrSunvolt.h"
#include "viewers/VwrVaporel2.h"
#include "viewers/VwrVaporel4.h"
#include "viewers/VwrVaporel4V3.h"
#include "viewers/VwrVectral.h"
#include "viewers/VwrVoltarisV2.h"
#include "viewers/VwrVoltarisV3.h"
#include "viewers/VwrWattrek.h"
#include "viewers/VwrZE470.h"

#include <initializer_list>
#include <string>

TManipulaModelos* ManipulaModelos = nullptr;

namespace {

// Gives every viewer class a maker of the same signature, so that the table can hold plain
// function pointers.
template <class Viewer> std::unique_ptr<TVwrBaseInstrument> Make()
{
    return std::make_unique<Viewer>();
}

// One viewer class: the codes it serves and the code at which it is made.
struct TRegistration {
    std::int32_t MadeAt;
    // An initializer_list only refers to its numbers. They last as long as the table because the
    // table is brace-initialised in place; a list assigned later from a temporary would be left
    // dangling.
    std::initializer_list<std::int32_t> Codes;
    std::unique_ptr<TVwrBaseInstrument> (*MakeViewer)();
};

// Every model viewer, by the code at which it is made. A new model class
// adds its line here (docs/viewers.md).
const TRegistration Registrations[] = {
    {2, {2}, &Make<TVwrDR705max>},
    {3, {3}, &Make<TVwrKV324max>},
    {5, {5}, &Make<TVwrKV356max>},
    {6, {6}, &Make<TVwrDR705time>},
    {8, {8}, &Make<TVwrKV318J42>},
    {10, {10, 11, 20, 21}, &Make<TVwrNBQ250>},
    {12, {12, 13}, &Make<TVwrKV372Xt>},
    {14, {14}, &Make<TVwrBLD60max>},
    {15, {15}, &Make<TVwrHeliant2>},
    {16, {16}, &Make<TVwrKV318Xt>},
    {17, {17}, &Make<TVwrKV324qsmb>},
    {18, {18}, &Make<TVwrSJ813>},
    {19, {19}, &Make<TVwrHeliant2v2>},
    {22, {22}, &Make<TVwrPinbank>},
    {23, {23}, &Make<TVwrVaporel2>},
    {24, {24}, &Make<TVwrVectral>},
    {25, {25}, &Make<TVwrNBQ270>},
    {26, {26}, &Make<TVwrGW71Xt>},
    {27, {27}, &Make<TVwrRegulor>},
    {28, {28}, &Make<TVwrWattrek>},
    {29, {29}, &Make<TVwrCalorix>},
    {30, {30}, &Make<TVwrKV318dat>},
    {31, {31}, &Make<TVwrNBQ2800>},
    {32, {32, 36}, &Make<TVwrKV356ultra>},
    {33, {33}, &Make<TVwrVoltarisV2>},
    {34, {34}, &Make<TVwrVaporel4>},
    {35, {35}, &Make<TVwrHeliant2v3>},
    {37, {37}, &Make<TVwrDR745>},
    {39, {39}, &Make<TVwrKV283>},
    {40, {40}, &Make<TVwrEYT6400>},
    {41, {41}, &Make<TVwrOFK07>},
    {42, {42}, &Make<TVwrHeliant2volt>},
    {43, {43}, &Make<TVwrNBQ260>},
    {44, {44}, &Make<TVwrKV372Xtv4>},
    {45, {45}, &Make<TVwrNBQ5200>},
    {46, {46}, &Make<TVwrDR765>},
    {47, {47}, &Make<TVwrKV291>},
    {49, {49}, &Make<TVwrRelvane>},
    {51, {51}, &Make<TVwrNBQ2810>},
    {52, {52}, &Make<TVwrKV372XtDAT>},
    {53, {53}, &Make<TVwrKV356ultraV3>},
    {54, {54}, &Make<TVwrNBQ130dat>},
    {55, {55}, &Make<TVwrVaporel4V3>},
    {56, {56}, &Make<TVwrSunvolt>},
    {59, {59}, &Make<TVwrDR745V2>},
    {60, {60}, &Make<TVwrKV358>},
    {61, {61}, &Make<TVwrNBQ5201>},
    {65, {65}, &Make<TVwrVoltarisV3>},
    {67, {67}, &Make<TVwrNBQ260v4>},
    {68, {68}, &Make<TVwrZE470>},
    {72, {72}, &Make<TVwrDR705Dat>},
    {73, {73}, &Make<TVwrKV318NDat>},
    {81, {81}, &Make<TVwrGW82>},
    {82, {82}, &Make<TVwrKV372NDat>},
    {83, {83}, &Make<TVwrHeliant2N>},
};

} // namespace

TManipulaModelos::TManipulaModelos(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("ManipulaModelos"));
    // The splash advances before the viewers are made, so its bar moves ahead of that work.
    StepSplashProgress();
    m_viewers.fill(nullptr);
    // Viewers are made in ascending order of MadeAt, whatever the order of the table's lines.
    // MadeAt has to be below the size of m_viewers, or the loop never reaches that line.
    for (std::int32_t code = 0; code < static_cast<std::int32_t>(m_viewers.size()); ++code) {
        for (const TRegistration& registration : Registrations) {
            if (registration.MadeAt != code)
                continue;
            // Owned before its codes are checked: if the check throws, the destructor does not
            // run, but m_owned as a finished member still frees the viewers made so far.
            m_owned.push_back(registration.MakeViewer());
            // At code 10 the TVwrNBQ250 viewer is made and entered under 10, 11, 20 and 21. When
            // the loop comes to 11, no line has that MadeAt, so no second viewer is made.
            for (std::int32_t served : registration.Codes) {
                // The range is tested first, so a bad code never indexes the array. A code may
                // appear once in the whole table: a new line serving 36 would throw, as
                // TVwrKV356ultra already has it. The exception leaves the constructor and ends
                // start-up with a failure code.
                if (served < 1 || served > 83 || m_viewers[static_cast<std::size_t>(served)])
                    throw Exception("Model code registered twice or out of range: " + std::to_string(served));
                // The pointer stays good while m_owned grows, since growing moves the unique_ptr
                // and not the viewer.
                m_viewers[static_cast<std::size_t>(served)] = m_owned.back().get();
            }
        }
    }
}

TManipulaModelos::~TManipulaModelos()
{
    // The lookup is emptied before the viewers go, so it never holds a pointer to a freed one.
    m_viewers.fill(nullptr);
    m_owned.clear();
    if (ManipulaModelos == this)
        ManipulaModelos = nullptr;
}

TVwrBaseInstrument* TManipulaModelos::GetViewer(std::int32_t code) const
{
    // Keeps the index inside the range that the constructor accepts for served codes.
    if (code < 1 || code > 83)
        return nullptr;
    // Null for a code that no line serves, such as 1, 4 or 38, so callers have to test the result.
    // The viewer stays owned by this object and must not be deleted; codes 10 and 21 return the
    // same one, with whatever state it holds.
    return m_viewers[static_cast<std::size_t>(code)];
}
