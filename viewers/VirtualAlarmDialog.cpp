/*
 * Converts virtual-alarm limits to their integer form and keeps the one installed dialog factory,
 * through which the viewers get a dialog without knowing its window class.
 */
#include "viewers/VirtualAlarmDialog.h"

#include "core/EstruturaAlarmesGprs.h"
#include "platform/Exception.h"

#include <algorithm>
#include <utility>

std::int32_t VirtualAlarmScale(std::int32_t decimals)
{
    std::int32_t scale = 10;
    // Starts at 1 because scale already holds one decimal: 3 decimals multiply twice, to 1000. The
    // cap of 9 keeps the scale within 32 bits.
    for (std::int32_t d = 1; d < std::min(decimals, 9); ++d)
        scale *= 10;
    return scale;
}

// A limit scales like a GPRS rule's compare value, by at least one decimal.
std::optional<std::int32_t> VirtualAlarmLimitFromText(std::string_view text, std::int32_t decimals)
{
    return ScaleCompareValue(text, std::clamp(decimals, 1, 9));
}

std::optional<std::int32_t> VirtualAlarmLimitFromValue(double value, std::int32_t decimals)
{
    return ScaleCompareValue(value, std::clamp(decimals, 1, 9));
}

IVirtualAlarmDialog::~IVirtualAlarmDialog() = default;

namespace {

VirtualAlarmDialogFactory& InstalledFactory()
{
    // Created on first use, so it can be set during static initialisation.
    static VirtualAlarmDialogFactory factory;
    return factory;
}

} // namespace

void SetVirtualAlarmDialogFactory(VirtualAlarmDialogFactory factory)
{
    InstalledFactory() = std::move(factory);
}

std::unique_ptr<IVirtualAlarmDialog> MakeVirtualAlarmDialog()
{
    const VirtualAlarmDialogFactory& factory = InstalledFactory();
    if (!factory)
        throw Exception("Virtual-alarm dialog must be defined");
    return factory();
}
