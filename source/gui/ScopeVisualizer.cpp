/*
 * Shared tick logic for the visualizers that draw from an engine's scope ring. Only every second
 * tick does any work: it copies each lane's newest samples, checks the mix and the subclass
 * settings, and rebuilds the cached figures only when one of these changed or a point moved. The
 * samples last built into figures are kept, so movement is measured against what is on screen.
 */
#include "gui/ScopeVisualizer.h"

#include <cmath>

namespace grumvale
{

namespace
{
constexpr float pointTolerance = 0.001f;
constexpr float mixTolerance = 0.001f;
} // namespace

ScopeVisualizer::ScopeVisualizer (int lanes)
    : EngineVisualizer (slowStepMs),
      numLanes (lanes)
{
    jassert (numLanes >= 1 && numLanes <= maxLanes);
}

float ScopeVisualizer::drawnValue (float sample) noexcept
{
    // NaN and infinities draw at 0.
    return std::isfinite (sample) ? std::clamp (sample, -1.0f, 1.0f) : 0.0f;
}

bool ScopeVisualizer::tick()
{
    // The counter goes to 1 and returns, then to 2, which resets it and runs.
    if (++tickCounter < 2)
        return false;
    tickCounter = 0;

    if (hasEngine())
        readScope();

    if (std::abs (getMix() - lastMix) > mixTolerance)
    {
        lastMix = getMix();
        needsRebuild = true;
    }
    if (settingsChanged())
        needsRebuild = true;

    // Without an engine the lanes keep their last samples, so only the mix or the settings can
    // still start a rebuild.
    if (! needsRebuild && ! pointsMoved())
        return false;

    return rebuild();
}

// A resize rebuilds at once, so no frame shows the figures of the old size.
void ScopeVisualizer::resized()
{
    needsRebuild = true;
    // The result is dropped. If the area is too small, needsRebuild stays set and a later tick
    // retries.
    rebuild();
}

void ScopeVisualizer::readScope() noexcept
{
    for (int l = 0; l < numLanes; ++l)
        copyRing (l, samples[(size_t) l].data(), numPoints);
}

bool ScopeVisualizer::pointsMoved() const noexcept
{
    for (int l = 0; l < numLanes; ++l)
        for (int k = 0; k < numPoints; ++k)
            if (std::abs (samples[(size_t) l][(size_t) k] - previousSamples[(size_t) l][(size_t) k]) > pointTolerance)
                return true;
    return false;
}

bool ScopeVisualizer::rebuild()
{
    if (! buildFigures())
        return false;

    needsRebuild = false;
    // This is updated only after a successful build, so while nothing can be built, movement is
    // still measured against the last figures.
    previousSamples = samples;
    return true;
}

} // namespace grumvale
