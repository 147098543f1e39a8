#pragma once

#include "gui/EngineVisualizer.h"

namespace grumvale
{

// The visualizers of the modulation engines: a figure that moves with the engine's
// LFO phase and rests in a fixed pose while the engine is switched out.
// Without an engine nothing is drawn.
class LfoVisualizer : public EngineVisualizer
{
public:
    // The modulation engine whose LFO phase the figure follows; none draws nothing.
    template <typename ModulationEngine>
    void setEngine (const ModulationEngine* engine) noexcept
    {
        followPhase (engine != nullptr ? &engine->lfoPhase : nullptr);
    }

    bool tick() override;
    void paint (juce::Graphics&) override;

protected:
    // `idlePhase` gives the pose shown while the mix is below 0.5 %.
    LfoVisualizer (int timerIntervalMs, float idlePhase);

    void followPhase (const std::atomic<float>* engineLfoPhase) noexcept { source = engineLfoPhase; }

    // The figure at an LFO phase in radians.
    virtual juce::Path figure (const DrawingArea&, float phase) const = 0;

private:
    struct Pose
    {
        bool drawn = false;
        float alphaMix = 0.0f;
        float phase = 0.0f;

        bool operator!= (const Pose& other) const noexcept
        {
            return drawn != other.drawn || alphaMix != other.alphaMix || phase != other.phase;
        }
    };

    Pose currentPose() const noexcept;

    const std::atomic<float>* source = nullptr;
    const float idlePhase;
    std::atomic<float> latestPhase { 0.0f };
    Pose painted;
};

} // namespace grumvale
