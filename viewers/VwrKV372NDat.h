#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV372NDat data-logging controller (model 82): a
// temperature in tenths whose sensor error the instrument flags, four outputs
// and the buzzer. Runs the KV372 family's virtual-alarm dialog.
class TVwrKV372NDat : public TVwrBaseInstrument {
public:
    TVwrKV372NDat();
    const char* ClassName() const override { return "TVwrKV372NDat"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
    void EditVirtualAlarms(TInstrumento* instrument) const override;
};
