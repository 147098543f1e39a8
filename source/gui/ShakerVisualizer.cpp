/*
 * Builds the Shaker's closed arrow-head: two fixed points above and below the centre, and a middle
 * vertex driven by the LFO phase.
 */
#include "gui/ShakerVisualizer.h"

#include <cmath>

namespace grumvale
{

ShakerVisualizer::ShakerVisualizer()
    : LfoVisualizer (16, 0.0f)
{
}

juce::Path ShakerVisualizer::figure (const DrawingArea& area, float phase) const
{
    const float t = (std::sin (phase) + 1.0f) / 2.0f;
    // The vertex runs from 0.4 of the width left of centre (sin = -1) to 0.4 of the width right of
    // it (sin = 1).
    const float vertexX = area.centreX - 0.4f * area.width + 0.8f * area.width * t;

    juce::Path path;
    path.startNewSubPath (area.centreX, area.centreY - 0.3f * area.height);
    path.lineTo (vertexX, area.centreY);
    path.lineTo (area.centreX, area.centreY + 0.3f * area.height);
    path.closeSubPath();
    return path;
}

} // namespace grumvale
