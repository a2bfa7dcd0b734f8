#include "viewers/VirtualAlarmDialog.h"

#include "platform/Exception.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <limits>
#include <utility>

std::int32_t VirtualAlarmScale(std::int32_t decimals)
{
    std::int32_t scale = 10;
    for (std::int32_t d = 1; d < std::min(decimals, 9); ++d)
        scale *= 10;
    return scale;
}

std::optional<std::int32_t> VirtualAlarmLimitFromText(std::string_view text, std::int32_t decimals)
{
    const std::optional<std::int64_t> value = ScaledIntFromText(text, std::clamp(decimals, 1, 9));
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

IVirtualAlarmDialog::~IVirtualAlarmDialog() = default;

namespace {

VirtualAlarmDialogFactory& InstalledFactory()
{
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
