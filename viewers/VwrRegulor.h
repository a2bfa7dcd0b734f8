#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the Regulor temperature controller (model 27): a temperature
// and its proportional output in percent; its set-up limits are shown, never
// edited.
class TVwrRegulor : public TVwrBaseInstrument {
public:
    TVwrRegulor();
    const char* ClassName() const override { return "TVwrRegulor"; }
    // The set-up limits of slot 0, named after the instrument's parameters.
    void FillVirtualAlarmRows(TInstrumento* instrument, IVirtualAlarmDialog* dialog, bool readOnly) const override;
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
