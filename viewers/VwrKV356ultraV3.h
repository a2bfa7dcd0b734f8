#pragma once

#include "viewers/VwrKV356ultra.h"

// The viewer of the KV356ultraV3 humidity controller (model 53): the panel,
// updates and virtual alarms of the KV356ultra, with a longer GPRS frame that
// carries the type in a byte of its own and more alarm variables.
class TVwrKV356ultraV3 : public TVwrKV356ultra {
public:
    TVwrKV356ultraV3();
    const char* ClassName() const override { return "TVwrKV356ultraV3"; }
    // The model as data, shared by every object of the class.
    static const TModelDescription& Description();
};
