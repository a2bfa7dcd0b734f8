#pragma once

#include "viewers/VwrBaseInstrument.h"

// The viewer of the KV372Xt version 4 controller (model 44): a temperature in
// tenths, °C or °F, on the standard or the wide-range sensor; three outputs
// and the buzzer. Runs the KV372 family's virtual-alarm dialog.
class TVwrKV372Xtv4 : public TVwrBaseInstrument {
public:
    TVwrKV372Xtv4();
    const char* ClassName() const override { return "TVwrKV372Xtv4"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
    void EditVirtualAlarms(TInstrumento* instrument) const override;

protected:
    // For a model derived from this one, with its own description.
    explicit TVwrKV372Xtv4(const TModelDescription* model) : TVwrBaseInstrument(model) {}
};
