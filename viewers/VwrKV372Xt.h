#pragma once

#include "viewers/VwrBaseInstrument.h"

#include <string>

// The viewer of the KV372Xt temperature controller (models 12 and 13, one
// object): a temperature in tenths (model 12) or whole degrees (model 13),
// three outputs and the buzzer.
//
// The KV372 family runs the virtual-alarm dialog its own way: in normal
// operation only the ambient pair (1) is edited; an instrument whose pair 2
// upper integer marks its stage and buzzer alarms (pairs 3 and 4) as set in
// its own setup shows those read-only instead.
class TVwrKV372Xt : public TVwrBaseInstrument {
public:
    TVwrKV372Xt();
    const char* ClassName() const override { return "TVwrKV372Xt"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
    void EditVirtualAlarms(TInstrumento* instrument) const override;

    // The family's dialog: the setup case when pair 2's upper integer is
    // threshold or more, stageText captioning pair 3 there; ambientText
    // captions pair 1 otherwise. The status is not tested. OK sends pair 1 as
    // edited and every other pair as it is; in the setup case nothing is
    // editable and nothing is sent.
    static void EditStageVirtualAlarms(TInstrumento* instrument, std::int32_t threshold, const std::string& stageText,
                                       const std::string& ambientText);
};

// The caption tables of the family: KV372Xt and KV372Xtv4 (second stage),
// KV372XtDAT and KV372NDat (third stage).
extern const LanguageTable KV372Texts[3];
extern const LanguageTable KV372DatTexts[3];
