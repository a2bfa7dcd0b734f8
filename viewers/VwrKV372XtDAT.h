#pragma once

#include "viewers/VwrKV372Xtv4.h"

// The viewer of the KV372XtDAT data-logging controller (model 52): the
// KV372Xt version 4 panel, whose lamps show the output bits of the
// instrument's flags; a third-stage alarm in its virtual-alarm setup.
class TVwrKV372XtDAT : public TVwrKV372Xtv4 {
public:
    TVwrKV372XtDAT();
    const char* ClassName() const override { return "TVwrKV372XtDAT"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
    void EditVirtualAlarms(TInstrumento* instrument) const override;

private:
    // This class level's own texts (the panel keeps its parent's).
    const Language& m_texts;
};
