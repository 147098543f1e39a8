#pragma once

#include "gui/AnimatedComponent.h"

#include <atomic>

namespace grumvale
{

// What the five engine visualizers share: a white figure inside a 4 px margin
// that grows more opaque as the engine's mix rises. No background is painted.
class EngineVisualizer : public AnimatedComponent
{
public:
    // The raw value of the engine's Mix parameter, 0 to 100.
    void setMix (float percent) noexcept { mix = percent / 100.0f; }

protected:
    using AnimatedComponent::AnimatedComponent;

    struct DrawingArea
    {
        float left, top, width, height, centreX, centreY;
    };

    DrawingArea drawingArea() const noexcept;

    float getMix() const noexcept { return mix; }

    // White at an alpha of 0.5 + 0.5 * mix.
    juce::Colour figureColour() const noexcept;

private:
    std::atomic<float> mix { 0.0f };
};

} // namespace grumvale
