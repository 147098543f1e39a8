/*
 * Builds the Wobbler's open triangle: a fixed base 0.6 of the width wide, and an apex moved up and
 * down by the LFO phase.
 */
#include "gui/WobblerVisualizer.h"

#include <cmath>

namespace grumvale
{

WobblerVisualizer::WobblerVisualizer()
    : LfoVisualizer (16, juce::MathConstants<float>::pi)
{
}

juce::Path WobblerVisualizer::figure (const DrawingArea& area, float phase) const
{
    const float side = 0.6f * area.width;
    // This is half the height of an equilateral triangle with that side, so the figure is centred
    // vertically.
    const float halfHeight = side * std::sqrt (3.0f) / 2.0f / 2.0f;
    const float top = area.centreY - halfHeight;
    const float bottom = area.centreY + halfHeight;
    // cos = 1 puts the apex on top, and cos = -1 flattens it onto the base.
    const float apexY = top + (bottom - top) * (std::cos (phase) + 1.0f) / 2.0f;

    juce::Path path;
    path.startNewSubPath (area.centreX - side / 2.0f, bottom);
    path.lineTo (area.centreX, apexY);
    path.lineTo (area.centreX + side / 2.0f, bottom);
    return path;
}

} // namespace grumvale
