/*
 * Each tick copies the engine's LFO phase into latestPhase and reports a change only when the
 * resulting pose differs from the one last painted, so repaints follow real movement; paint
 * rebuilds the same pose and strokes the subclass's figure with it.
 */
#include "gui/LfoVisualizer.h"

namespace grumvale
{

namespace
{
constexpr float activeMix = 0.005f;
}

LfoVisualizer::LfoVisualizer (int timerIntervalMs, float idle)
    : EngineVisualizer (timerIntervalMs),
      idlePhase (idle)
{
}

bool LfoVisualizer::tick()
{
    if (source != nullptr)
        latestPhase = source->load (std::memory_order_relaxed);

    const auto now = currentPose();
    const bool changed = now != painted;
    painted = now;
    return changed;
}

LfoVisualizer::Pose LfoVisualizer::currentPose() const noexcept
{
    if (source == nullptr)
        return {};

    // The mix is part of the pose, so a change of mix alone also counts as a change and repaints.
    const float currentMix = getMix();
    return { true, currentMix, currentMix < activeMix ? idlePhase : latestPhase.load() };
}

void LfoVisualizer::paint (juce::Graphics& g)
{
    const auto pose = currentPose();
    if (! pose.drawn)
        return;

    g.setColour (figureColour());
    g.strokePath (figure (drawingArea(), pose.phase), juce::PathStrokeType (1.0f));
}

} // namespace grumvale
