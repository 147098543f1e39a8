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

    // Calls `f` with each engine, in the order the signal meets them.
    template <typename F>
    void forEach (F&& f)
    {
        f (bassStack);
        f (subEngine);
        forEachSeries (f);
    }

    // Calls `f` with each of the three engines in series, in their order.
    template <typename F>
    void forEachSeries (F&& f)
    {
        f (wobbler);
        f (rumbler);
        f (shaker);
    }
};

} // namespace grumvale
