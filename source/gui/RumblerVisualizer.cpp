/*
 * Builds the Rumbler's dome: the upper half of a circle whose centre sits one radius above the
 * drawing area's bottom edge, with the radius following the LFO phase.
 */
#include "gui/RumblerVisualizer.h"

#include <cmath>

namespace grumvale
{

RumblerVisualizer::RumblerVisualizer()
    : LfoVisualizer (slowStepMs, 1.0f)
{
}

juce::Path RumblerVisualizer::figure (const DrawingArea& area, float phase) const
{
    const float t = (std::sin (phase) + 1.0f) / 2.0f;
    // t runs from 0 to 1, so the diameter runs from half to 0.8 of the width. At a width of 54 the
    // radius runs from 13.5 to 21.6.
    const float radius = (0.5f * area.width + 0.3f * area.width * t) / 2.0f;

    juce::Path path;
    if (radius > 0.0f)
    {
        constexpr float pi = juce::MathConstants<float>::pi;
        // In JUCE's clockwise-from-top angles, 1.5 pi to 2.5 pi runs from the left point, over the
        // top, to the right point.
        path.addCentredArc (area.centreX, area.top + area.height - radius, radius, radius, 0.0f, 1.5f * pi, 2.5f * pi,
                            true);
    }
    return path;
}

} // namespace grumvale
