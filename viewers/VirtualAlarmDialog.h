#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The virtual-alarm dialog as the viewers drive it. The dialog itself is a
// window of the user interface (TfrmAlarmesVirtuais); the viewers only know
// this interface, and the window installs its maker at start-up, so that the
// viewers need no window code and tests run the flow with a fake.

// One of the dialog's six slots: its limits in the instrument's integer form
// and the decimals its edits show.
struct VirtualAlarmSlot {
    std::int32_t Lower = 0;
    std::int32_t Upper = 0;
    std::int32_t Decimals = 0;
};

// 10 to the power max(decimals, 1): a limit's integer is its shown value
// times this (10 for 0 or 1 decimals, 100 for 2, 1000 for 3).
std::int32_t VirtualAlarmScale(std::int32_t decimals);

// The integer form of a limit typed as decimal text in a slot of that many
// decimals: the text's value times VirtualAlarmScale, truncated toward zero
// from the text's own digits, so that a limit saved again unedited comes back
// unchanged ("0.29" with 2 decimals is 29). nullopt for a text that is no
// decimal number or whose integer leaves the 32-bit range.
std::optional<std::int32_t> VirtualAlarmLimitFromText(std::string_view text, std::int32_t decimals);
// The same for an edit's value, taken at the 15 significant digits it shows.
std::optional<std::int32_t> VirtualAlarmLimitFromValue(double value, std::int32_t decimals);

// Made for one edit, freed by whoever made it. The calling order the dialog
// relies on: SetExtraSlotsVisible(true) where a model has six slots; for each
// slot SetupSlot first, then SetUpperLimit and SetLowerLimit (which show the
// integer divided by the scale of the slot's decimals at that moment);
// ShowModal; then Accepted and Slot read back. Slot numbers outside 0 to 5
// are ignored.
class IVirtualAlarmDialog {
public:
    virtual ~IVirtualAlarmDialog();

    // The dialog's window caption (its "FRM_CAPTION" text).
    virtual std::string Caption() const = 0;
    // A disabled slot takes no input; its edits stay readable when it has a
    // caption, and show greyed when it has none (a spare slot).
    virtual void SetupSlot(std::int32_t slot, bool enabled, const std::string& caption, std::int32_t decimals) = 0;
    virtual void SetUpperLimit(std::int32_t slot, std::int32_t value) = 0;
    virtual void SetLowerLimit(std::int32_t slot, std::int32_t value) = 0;
    // Shows or hides slots 4 and 5 (hidden in a new dialog).
    virtual void SetExtraSlotsVisible(bool visible) = 0;
    // Replaces the texts of a slot's two limit labels.
    virtual void SetLimitLabels(std::int32_t slot, const std::string& upper, const std::string& lower) = 0;
    // Runs the dialog; the modal result (1 OK, 2 Cancel).
    virtual int ShowModal() = 0;
    // The user confirmed with OK.
    virtual bool Accepted() const = 0;
    // Slot 0 to 5 as the dialog holds it (an empty slot for another number).
    virtual VirtualAlarmSlot Slot(std::int32_t slot) const = 0;
};

using VirtualAlarmDialogFactory = std::function<std::unique_ptr<IVirtualAlarmDialog>()>;

// Main thread. The window layer installs the real dialog; an empty factory
// removes the installed one.
void SetVirtualAlarmDialogFactory(VirtualAlarmDialogFactory factory);
// A new dialog, a window of the one it is shown from (the installed maker
// chooses it), freed by the caller; raises Exception "Virtual-alarm dialog
// must be defined" when no factory is installed.
std::unique_ptr<IVirtualAlarmDialog> MakeVirtualAlarmDialog();
