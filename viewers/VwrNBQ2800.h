#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the NBQ2800 compressor-rack controller (model 31): two
// suction circuits and a discharge circuit, each with its pressure, demand
// and gas temperature in three rows, the channels the controller does not use
// greyed; sixteen output LEDs, as many of them enabled as the controller has
// outputs configured. Only the temperature limits are the user's virtual
// alarms: the pressure slots show the controller's own limits.
class TVwrNBQ2800 : public TVwrBaseInstrument {
public:
    TVwrNBQ2800();
    const char* ClassName() const override { return "TVwrNBQ2800"; }
    static const TModelDescription& Description();

    void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    void UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const override;
    void FillVirtualAlarmRows(TInstrumento* instrument, IVirtualAlarmDialog* dialog, bool readOnly) const override;
    bool ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const override;

    // The value, then the control enabled when in use; a value display not in
    // use shows "-". nil when the panel has no control of that name.
    QWidget* SetChannelValue(TqvPanelDisplay* panel, const std::string& name, double value, std::int32_t decimals,
                             bool error, bool inUse) const;

protected:
    // For a rack viewer derived from this one: its own description, whose
    // displays, GPRS variables and frame length it may copy from Description().
    explicit TVwrNBQ2800(const TModelDescription* model);
};
