#pragma once

#include "viewers/VwrKV356ultraV3.h"

// The viewer of the KV358 humidity controller (model 60), which behaves as
// the KV356ultraV3 in every respect.
class TVwrKV358 : public TVwrKV356ultraV3 {
public:
    TVwrKV358();
    const char* ClassName() const override { return "TVwrKV358"; }
};
