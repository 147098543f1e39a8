#pragma once

#include "gui/EngineVisualizer.h"

#include <array>

namespace grumvale
{

// The visualizers that draw an engine's waveforms from its scope rings, which the
// parallel engines write at the host rate. Every second tick they take the
// newest 64 samples of each lane, and rebuild their cached figures only
// when a point moved by more than 0.001, the mix changed or a setting of the
// figure did; paint only strokes what was built.
class ScopeVisualizer : public EngineVisualizer
{
public:
    static constexpr int numPoints = 64;

    bool tick() override;
    void resized() override;

protected:
    using Lane = std::array<float, numPoints>;

    explicit ScopeVisualizer (int numLanes);

    virtual bool hasEngine() const noexcept = 0;

    // The newest `count` samples of a lane's ring, oldest first.
    virtual void copyRing (int lane, float* destination, int count) const noexcept = 0;

    // A setting of the figure other than the mix changed since the last call.
    virtual bool settingsChanged() noexcept { return false; }

    // Builds the figures from the lanes; false while the area is too small to draw in.
    virtual bool buildFigures() = 0;

    const Lane& lane (int index) const noexcept { return samples[(size_t) index]; }
    void markStale() noexcept { needsRebuild = true; }

    // A sample as drawn: limited to -1..1, the rest position when not finite.
    static float drawnValue (float sample) noexcept;

private:
    static constexpr int maxLanes = 3;

    void readScope() noexcept;
    bool pointsMoved() const noexcept;
    bool rebuild();

    const int numLanes;

    std::array<Lane, maxLanes> samples {}, previousSamples {};
    float lastMix = -1.0f;
    bool needsRebuild = true;
    int tickCounter = 0;
};

} // namespace grumvale
