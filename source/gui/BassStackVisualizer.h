#pragma once

#include "engines/ScopeRing.h"
#include "gui/ScopeVisualizer.h"

#include <atomic>

namespace grumvale
{

// Up to three lanes of waveform: the Bass Stack's input always, its
// one-octave layer for "-1" and "-1 & -2", its two-octave layer for "-2" and
// "-1 & -2". Flat lanes stand in without an engine (grey) or at mix zero.
class BassStackVisualizer : public ScopeVisualizer
{
public:
    BassStackVisualizer();

    // The engine's published scope, which is all this reads of it; none draws a grey stand-in.
    template <typename Engine>
    void setEngine (const Engine* source) noexcept
    {
        setScope (source != nullptr ? &source->getScope() : nullptr);
    }
    void setScope (const ScopeRing<3>* source) noexcept;

    // The octave choice's index: 0 for "-1", 1 for "-2", 2 for "-1 & -2".
    void setOctaveMode (int index) noexcept { octaveMode = index; }

    void paint (juce::Graphics&) override;

private:
    static constexpr int numLanes = 3;

    bool hasEngine() const noexcept override { return scope != nullptr; }
    void copyRing (int lane, float* destination, int count) const noexcept override;
    bool settingsChanged() noexcept override;
    bool buildFigures() override;

    bool laneShown (int laneIndex) const noexcept;
    float laneCentre (int laneIndex) const noexcept;

    const ScopeRing<3>* scope = nullptr;
    std::atomic<int> octaveMode { 0 };
    int lastOctaveMode = -1;
    std::array<juce::Path, numLanes> paths;
};

} // namespace grumvale
