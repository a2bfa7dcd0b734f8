#include "viewers/ManipulaModelosVwr.h"

#include "core/SplashProgress.h"
#include "platform/Exception.h"
#include "viewers/VwrBLD60max.h"
#include "viewers/VwrBaseInstrument.h"
#include "viewers/VwrGW71Xt.h"
#include "viewers/VwrGW82.h"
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
#include "viewers/VwrNBQ130DAT.h"
#include "viewers/VwrNBQ250.h"
#include "viewers/VwrNBQ260.h"
#include "viewers/VwrNBQ260v4.h"
#include "viewers/VwrNBQ270.h"
#include "viewers/VwrNBQ2800.h"
#include "viewers/VwrNBQ2810.h"
#include "viewers/VwrNBQ5200.h"
#include "viewers/VwrNBQ5201.h"
#include "viewers/VwrPinbank.h"
#include "viewers/VwrRegulor.h"
#include "viewers/VwrSJ813.h"
#include "viewers/VwrVaporel2.h"
#include "viewers/VwrVaporel4.h"
#include "viewers/VwrVaporel4V3.h"
#include "viewers/VwrZE470.h"

#include <initializer_list>
#include <string>

TManipulaModelos* ManipulaModelos = nullptr;

namespace {

template <class Viewer> std::unique_ptr<TVwrBaseInstrument> Make()
{
    return std::make_unique<Viewer>();
}

// One viewer class: the codes it serves and the code at which it is made.
struct TRegistration {
    std::int32_t MadeAt;
    std::initializer_list<std::int32_t> Codes;
    std::unique_ptr<TVwrBaseInstrument> (*MakeViewer)();
};

// Every model viewer, by the code at which it is made. A new model class
// adds its line here (docs/viewers.md).
const TRegistration Registrations[] = {
    {3, {3}, &Make<TVwrKV324max>},
    {8, {8}, &Make<TVwrKV318J42>},
    {16, {16}, &Make<TVwrKV318Xt>},
    {17, {17}, &Make<TVwrKV324qsmb>},
    {18, {18}, &Make<TVwrSJ813>},
    {22, {22}, &Make<TVwrPinbank>},
    {27, {27}, &Make<TVwrRegulor>},
    {30, {30}, &Make<TVwrKV318dat>},
    {39, {39}, &Make<TVwrKV283>},
    {68, {68}, &Make<TVwrZE470>},
    {73, {73}, &Make<TVwrKV318NDat>},
    {10, {10, 11, 20, 21}, &Make<TVwrNBQ250>},
    {25, {25}, &Make<TVwrNBQ270>},
    {26, {26}, &Make<TVwrGW71Xt>},
    {31, {31}, &Make<TVwrNBQ2800>},
    {43, {43}, &Make<TVwrNBQ260>},
    {51, {51}, &Make<TVwrNBQ2810>},
    {54, {54}, &Make<TVwrNBQ130dat>},
    {67, {67}, &Make<TVwrNBQ260v4>},
    {81, {81}, &Make<TVwrGW82>},
    {5, {5}, &Make<TVwrKV356max>},
    {14, {14}, &Make<TVwrBLD60max>},
    {23, {23}, &Make<TVwrVaporel2>},
    {32, {32, 36}, &Make<TVwrKV356ultra>},
    {34, {34}, &Make<TVwrVaporel4>},
    {47, {47}, &Make<TVwrKV291>},
    {53, {53}, &Make<TVwrKV356ultraV3>},
    {55, {55}, &Make<TVwrVaporel4V3>},
    {60, {60}, &Make<TVwrKV358>},
    {45, {45}, &Make<TVwrNBQ5200>},
    {61, {61}, &Make<TVwrNBQ5201>},
};

} // namespace

TManipulaModelos::TManipulaModelos(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("ManipulaModelos"));
    StepSplashProgress();
    m_viewers.fill(nullptr);
    for (std::int32_t code = 0; code < static_cast<std::int32_t>(m_viewers.size()); ++code) {
        for (const TRegistration& registration : Registrations) {
            if (registration.MadeAt != code)
                continue;
            m_owned.push_back(registration.MakeViewer());
            for (std::int32_t served : registration.Codes) {
                if (served < 1 || served > 83 || m_viewers[static_cast<std::size_t>(served)])
                    throw Exception("Model code registered twice or out of range: " + std::to_string(served));
                m_viewers[static_cast<std::size_t>(served)] = m_owned.back().get();
            }
        }
    }
}

TManipulaModelos::~TManipulaModelos()
{
    m_viewers.fill(nullptr);
    m_owned.clear();
    if (ManipulaModelos == this)
        ManipulaModelos = nullptr;
}

TVwrBaseInstrument* TManipulaModelos::GetViewer(std::int32_t code) const
{
    if (code < 1 || code > 83)
        return nullptr;
    return m_viewers[static_cast<std::size_t>(code)];
}
