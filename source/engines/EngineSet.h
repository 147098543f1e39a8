#pragma once

#include "engines/BassStackEngine.h"
#include "engines/ModulationChain.h"
#include "engines/SubEngine.h"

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

    // The last three in series, with their shared mono split.
    ModulationChain modulationChain { wobbler, rumbler, shaker };
};

} // namespace grumvale
