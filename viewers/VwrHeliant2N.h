#pragma once

#include "viewers/VwrHeliant2v3.h"

// The viewer of the Heliant2N solar controller (model 83): the Heliant2v2's
// panel with the sensor errors as bits of one field, the Heliant2v3's type
// bytes, and a frame of one fixed layout.
class TVwrHeliant2N : public TVwrHeliant2v3 {
public:
    TVwrHeliant2N();
    const char* ClassName() const override { return "TVwrHeliant2N"; }
    static const TModelDescription& Description();

    // The description's variables: the clock alarm is always in the list.
    void GetGprsAlarmVariables(TqvAlarmVariaveisGprsList* list, const TInstrumento* instrument) const override;
    // 142 whatever "tipo2" holds.
    std::int32_t GetGprsFrameLength(const TInstrumento* instrument) const override;
};
