#include "viewers/VwrKV358.h"

// The description is the KV356ultraV3's.
TVwrKV358::TVwrKV358() = default;
