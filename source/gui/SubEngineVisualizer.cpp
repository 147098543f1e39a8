/*
 * Draws the Sub Engine's single scope lane as a circle pushed outward by the absolute sample
 * values. The shared scope tick builds it into two paths, and paint strokes them. While the mix is
 * below a small threshold, paint instead draws a plain translucent circle.
 */
#include "gui/SubEngineVisualizer.h"

#include <cmath>

namespace grumvale
{

namespace
{
constexpr int pointsPerSide = ScopeVisualizer::numPoints / 2;
constexpr float silentMix = 0.0001f;
const juce::Colour idleColour { 0x80ffffff };
} // namespace

SubEngineVisualizer::SubEngineVisualizer()
    : ScopeVisualizer (1)
{
}

void SubEngineVisualizer::setScope (const ScopeRing<1>* source) noexcept
{
    scope = source;
    markStale();
}

void SubEngineVisualizer::copyRing (int, float* destination, int count) const noexcept
{
    // The lane index is ignored and channel 0 of the ring is read. The base class calls this only
    // while hasEngine holds.
    scope->copy (0, destination, count);
}

float SubEngineVisualizer::radius() const noexcept
{
    const auto area = drawingArea();
    // For a 54 by 54 area, r = 10.8, so a full-scale sample reaches 15.12.
    return 0.2f * std::min (area.width, area.height);
}

// Both sides start straight below the centre (screen y grows downward): the
// first runs up the left through the first 32 points, the second up the right
// through the same points in reverse.
bool SubEngineVisualizer::buildFigures()
{
    const float r = radius();
    if (r <= 0.0f)
        return false;

    const auto area = drawingArea();
    constexpr float pi = juce::MathConstants<float>::pi;

    for (int side = 0; side < 2; ++side)
    {
        auto& path = sides[(size_t) side];
        path.clear();

        for (int i = 0; i < pointsPerSide; ++i)
        {
            // The steps are pi/32, so the last point sits at 31/32 pi, just short of the top.
            const float step = (float) i * pi / (float) pointsPerSide;
            const float angle = side == 0 ? pi / 2.0f + step : pi / 2.0f - step;
            const float value = lane (0)[(size_t) (side == 0 ? i : pointsPerSide - 1 - i)];
            // Because of the absolute value, a negative sample pushes the rim outward just as a
            // positive one does.
            const float rho = r + 0.4f * r * std::abs (drawnValue (value));
            const juce::Point<float> point { area.centreX + std::cos (angle) * rho,
                                             area.centreY + std::sin (angle) * rho };

            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
    }
    return true;
}

void SubEngineVisualizer::paint (juce::Graphics& g)
{
    // Below the threshold the built sides are ignored and the base circle is drawn instead.
    if (getMix() < silentMix)
    {
        const auto area = drawingArea();
        const float r = radius();
        g.setColour (idleColour);
        g.drawEllipse (area.centreX - r, area.centreY - r, 2.0f * r, 2.0f * r, 1.0f);
        return;
    }

    g.setColour (figureColour());
    for (const auto& path : sides)
        g.strokePath (path, juce::PathStrokeType (1.5f));
}

} // namespace grumvale
