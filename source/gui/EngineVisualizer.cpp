/*
 * Gives each engine visualizer its inset drawing area and a figure colour whose alpha follows the
 * mix.
 */
#include "gui/EngineVisualizer.h"

namespace grumvale
{

EngineVisualizer::DrawingArea EngineVisualizer::drawingArea() const noexcept
{
    constexpr int margin = 4;
    const int width = std::max (0, getWidth() - 2 * margin);
    const int height = std::max (0, getHeight() - 2 * margin);

    // Integer halving keeps the centre on a whole pixel: a 101 px high component gives a 93 px
    // area centred at 50.
    return { (float) margin,
             (float) margin,
             (float) width,
             (float) height,
             (float) (margin + width / 2),
             (float) (margin + height / 2) };
}

juce::Colour EngineVisualizer::figureColour() const noexcept
{
    return juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.5f + 0.5f * getMix()));
}

} // namespace grumvale
