#pragma once

#include "viewers/VwrHeliant2v2.h"

// The viewer of the Heliant2v3 solar controller (model 35): the Heliant2v2's
// panel and slots over a frame whose layout moves by one byte, and gains a
// clock, from firmware "tipo2" 5 on.
class TVwrHeliant2v3 : public TVwrHeliant2v2 {
public:
    TVwrHeliant2v3();
    const char* ClassName() const override { return "TVwrHeliant2v3"; }
    static const TModelDescription& Description();

    // The description's variables, then the clock alarm for "tipo2" 5 and above.
    void GetGprsAlarmVariables(TqvAlarmVariaveisGprsList* list, const TInstrumento* instrument) const override;
    // 98, or 99 for "tipo2" 5 and above.
    std::int32_t GetGprsFrameLength(const TInstrumento* instrument) const override;

protected:
    explicit TVwrHeliant2v3(const TModelDescription* model) : TVwrHeliant2v2(model) {}
};
