#pragma once

#include "engines/BassStackEngine.h"
#include "engines/RumblerEngine.h"
#include "engines/ShakerEngine.h"
#include "engines/SubEngine.h"
#include "engines/WobblerEngine.h"

namespace grumvale
{

// The five engines of the chain: the two parallel ones, then the three in series.
struct EngineSet
{
    BassStackEngine bassStack;
    SubEngine subEngine;
    WobblerEngine wobbler;
    RumblerEngine rumbler;
    ShakerEngine shaker;
};

} // namespace grumvale
