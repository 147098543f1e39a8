#include "resources/Artwork.h"
#include "resources/ArtworkShapes.h"

namespace grumvale::artwork
{

void paintIcon (juce::Graphics& g, float size)
{
    // Drawn in a 48-unit square, where the mark has the radius its strokes are
    // made for, then scaled: the strokes keep their weight at any icon size.
    constexpr float units = 48.0f;
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (size / units));

    const juce::Rectangle<float> square { units, units };
    g.setGradientFill ({ palette::panelTop, 0.0f, 0.0f, palette::panelBottom, 0.0f, units, false });
    g.fillRoundedRectangle (square, units * 0.19f);

    drawMark (g, square.getCentre().translated (0.0f, 0.5f), 19.0f);
}

} // namespace grumvale::artwork
