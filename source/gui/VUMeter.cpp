#include "gui/VUMeter.h"

#include <cmath>

namespace grumvale
{

namespace
{
constexpr float segmentHeight = 5.95f;
constexpr float segmentWidth = 10.15f;
constexpr float fallFactor = 0.95f;
constexpr float rangeDb = 60.0f;
constexpr float meterOffsetDb = 3.27f; // the scale reads RMS a little hot

const juce::Colour litColour { 0xffffffff };
const juce::Colour topColour { 0xffff0021 };
const juce::Colour unlitColour { 0xff000000 };

int segmentCount (float linear) noexcept
{
    const float db = (linear > 0.0f ? std::max (20.0f * std::log10 (linear), -100.0f) : -100.0f) + meterOffsetDb;

    if (db <= -rangeDb)
        return 0;
    if (db >= 0.0f)
        return VUMeter::numSegments;
    return (int) std::floor ((db + rangeDb) / rangeDb * (float) VUMeter::numSegments + 0.5f);
}

// The bar fades toward the bottom; the top two segments are fully opaque.
float segmentAlpha (int index) noexcept
{
    return index >= VUMeter::numSegments - 2 ? 1.0f : 1.0f - (float) (VUMeter::numSegments - 2 - index) * 0.05f;
}
} // namespace

VUMeter::VUMeter()
    : AnimatedComponent (slowStepMs)
{
}

void VUMeter::setLevel (float newLevel) noexcept
{
    level = newLevel;
    if (peakLevel < newLevel)
    {
        peakLevel = newLevel;
        holdCounter = holdTicks;
    }
}

bool VUMeter::tick()
{
    if (holdCounter >= 1)
        --holdCounter;
    else
        peakLevel = std::max (level.load(), peakLevel * fallFactor);

    const auto now = segments();
    const bool changed = now != painted;
    painted = now;
    return changed;
}

// The held peak sits on the segment its own count lights last, so a steady
// level shows no extra segment and silence shows none.
VUMeter::Segments VUMeter::segments() const noexcept
{
    Segments result;
    result.lit = segmentCount (level);
    const int peak = segmentCount (peakLevel) - 1;
    result.heldPeak = peak >= 0 && peak >= result.lit ? peak : -1;
    return result;
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto shown = segments();
    const float height = (float) getHeight();
    const float step = segmentHeight + (height - (float) numSegments * segmentHeight) / (float) numSegments;

    for (int i = 0; i < numSegments; ++i)
    {
        const bool lit = i < shown.lit || i == shown.heldPeak;
        const auto colour = ! lit ? unlitColour : i == numSegments - 1 ? topColour : litColour;

        g.setColour (colour.withAlpha (segmentAlpha (i)));
        g.fillRect (juce::Rectangle<float> (0.0f, height - (float) (i + 1) * step, segmentWidth, segmentHeight));
    }
}

} // namespace grumvale
