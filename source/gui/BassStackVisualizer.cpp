/*
 * Draws the Bass Stack scope's three lanes as stacked waveforms, or as flat lines when there is no
 * engine or the mix is near zero. buildFigures turns each lane's points into a path,
 * settingsChanged reports a new octave choice once, and paint strokes only the lanes that choice
 * shows.
 */
#include "gui/BassStackVisualizer.h"

#include "engines/BassStackEngine.h"

namespace grumvale
{

namespace
{
// The mix here is a 0 to 1 fraction, so this is a hundredth of a percent on the Mix parameter.
constexpr float silentMix = 0.0001f;
const juce::Colour noEngineColour { 0x80808080 };
const juce::Colour idleColour { 0x80ffffff };
} // namespace

BassStackVisualizer::BassStackVisualizer()
    : ScopeVisualizer (numLanes)
{
}

void BassStackVisualizer::setScope (const ScopeRing<3>* source) noexcept
{
    scope = source;
    markStale();
}

void BassStackVisualizer::copyRing (int lane, float* destination, int count) const noexcept
{
    scope->copy (lane, destination, count);
}

bool BassStackVisualizer::settingsChanged() noexcept
{
    // Read once, so the comparison and the stored value use the same mode even if it changes
    // meanwhile.
    const int mode = octaveMode;
    if (mode == lastOctaveMode)
        return false;

    // lastOctaveMode starts at -1, so the first call always reports a change.
    lastOctaveMode = mode;
    return true;
}

bool BassStackVisualizer::laneShown (int laneIndex) const noexcept
{
    const int mode = octaveMode;
    switch (laneIndex)
    {
        case BassStackEngine::oneOctaveRing: return mode == 0 || mode == 2;
        case BassStackEngine::twoOctaveRing: return mode == 1 || mode == 2;
        default: return true;
    }
}

float BassStackVisualizer::laneCentre (int laneIndex) const noexcept
{
    const auto area = drawingArea();
    // The input sits at a quarter of the height, the one-octave layer at the middle, the
    // two-octave layer at three quarters.
    switch (laneIndex)
    {
        case BassStackEngine::oneOctaveRing: return area.centreY;
        case BassStackEngine::twoOctaveRing: return area.top + 0.75f * area.height;
        default: return area.top + 0.25f * area.height;
    }
}

// The last point lies one step short of the right edge.
bool BassStackVisualizer::buildFigures()
{
    const auto area = drawingArea();
    // An empty area builds nothing and reports false.
    if (area.width <= 0.0f || area.height <= 0.0f)
        return false;

    for (int l = 0; l < numLanes; ++l)
    {
        auto& path = paths[(size_t) l];
        path.clear();

        for (int i = 0; i < numPoints; ++i)
        {
            // The value is subtracted, so a positive sample rises above its lane's centre line.
            const juce::Point<float> point { area.left + (float) i / (float) numPoints * area.width,
                                             laneCentre (l) - 0.15f * area.height * drawnValue (lane (l)[(size_t) i]) };
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
    }
    return true;
}

void BassStackVisualizer::paint (juce::Graphics& g)
{
    const auto area = drawingArea();
    const bool waveforms = scope != nullptr && getMix() >= silentMix;

    for (int l = 0; l < numLanes; ++l)
    {
        if (! laneShown (l))
            continue;

        if (waveforms)
        {
            g.setColour (figureColour());
            g.strokePath (paths[(size_t) l], juce::PathStrokeType (1.5f));
        }
        else
        {
            // Grey marks a missing engine, white a silent mix.
            g.setColour (scope == nullptr ? noEngineColour : idleColour);
            g.drawLine (area.left, laneCentre (l), area.left + area.width, laneCentre (l), 1.0f);
        }
    }
}

} // namespace grumvale
