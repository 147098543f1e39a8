/*
 * Paints the fixed background of the window: the panel, the five engine tiles, the seats under the
 * global controls, and the recessed wells behind the meters, spectrum display, knobs, visualizers
 * and sliders. Every shape is placed from the window layout's boxes, so it follows the controls
 * when they move. paintSkin works back to front, since each fill covers what came before.
 * paintPopupPanel is a separate layer drawn by the settings popup.
 */
#include "resources/Artwork.h"
#include "resources/ArtworkShapes.h"

#include "layout/WindowLayout.h"

namespace grumvale::artwork
{

namespace
{
void paintPanel (juce::Graphics& g)
{
    const juce::Rectangle<float> window { 0.0f, 0.0f, (float) layout::windowWidth, (float) layout::windowHeight };

    g.setGradientFill ({ palette::panelTop, 0.0f, 0.0f, palette::panelBottom, 0.0f, window.getBottom(), false });
    g.fillRect (window);

    // Soft light from above the window's centre.
    juce::ColourGradient glow { juce::Colours::white.withAlpha (0.07f),
                                window.getCentreX(),
                                -80.0f,
                                juce::Colours::white.withAlpha (0.0f),
                                window.getCentreX(),
                                420.0f,
                                true };
    // The glow is radial, centred 80 units above the top edge, and fades to nothing 500 units
    // away, which is 420 units down on the window's centre line.
    g.setGradientFill (glow);
    g.fillRect (window);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRect (window.withHeight (1.0f));
}

// A recess in the panel: dark fill, a shadow along its top, a lit lower lip.
void paintWell (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    // This lighter copy, one unit lower, is mostly covered by the fill that follows; only a thin
    // lit line below the bottom edge remains.
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.0f), corner);
    g.setColour (palette::well);
    g.fillRoundedRectangle (area, corner);

    juce::ColourGradient shade { juce::Colours::black.withAlpha (0.55f),
                                 0.0f,
                                 area.getY(),
                                 juce::Colours::black.withAlpha (0.0f),
                                 0.0f,
                                 area.getY() + 10.0f,
                                 false };
    g.setGradientFill (shade);
    g.fillRoundedRectangle (area, corner);

    g.setColour (palette::wellEdge.withAlpha (0.6f));
    // Drawing half a unit inside keeps the 1-unit edge line within the well's area.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void paintMeterWells (juce::Graphics& g)
{
    for (int side = 0; side < 2; ++side)
    {
        const auto left = layout::meters[(size_t) side * 2].rectF();
        const auto right = layout::meters[(size_t) side * 2 + 1].rectF();
        // Meters 0 and 1 form one side and meters 2 and 3 the other; each side's well spans from
        // its left meter's x to the far edge of its right meter's segment, then grows 6 units
        // sideways and 7 vertically.
        const juce::Rectangle<float> segments { left.getX(), left.getY(),
                                                right.getX() + layout::meterSegmentWidth - left.getX(),
                                                left.getHeight() };
        paintWell (g, segments.expanded (6.0f, 7.0f), 5.0f);
    }
}

void paintTile (juce::Graphics& g, int index)
{
    const auto hexagon = tile (index).outline (12.0f);

    // The shadow goes down before the fill, so the tile covers its own shadow and only the part
    // pushed 6 units down shows.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 18, { 0, 6 }).drawForPath (g, hexagon);

    const auto bounds = hexagon.getBounds();
    // The gradient spans the path's own bounds, so each tile shades top to bottom in whichever row
    // it sits.
    g.setGradientFill ({ palette::tileTop, 0.0f, bounds.getY(), palette::tileBottom, 0.0f, bounds.getBottom(), false });
    g.fillPath (hexagon);

    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.strokePath (hexagon, juce::PathStrokeType (1.0f));
}

// The black well a knob turns in, with the dim track its white arc lights.
void paintKnobWell (juce::Graphics& g, juce::Rectangle<float> knob)
{
    const auto centre = knob.getCentre();
    const float wellRadius = knob.getWidth() * 0.46f;

    g.setColour (juce::Colours::black.withAlpha (0.12f));
    g.fillEllipse (juce::Rectangle<float> (wellRadius * 2.0f + 3.0f, wellRadius * 2.0f + 3.0f)
                       .withCentre (centre.translated (0.0f, 1.0f)));
    g.setColour (palette::knobWell);
    g.fillEllipse (juce::Rectangle<float> (wellRadius * 2.0f, wellRadius * 2.0f).withCentre (centre));

    // The knob look-and-feel's ring: 0.7 of the half size, a band of a tenth of its diameter.
    const float ringRadius = 0.7f * (float) ((int) knob.getWidth() / 2);
    juce::Path track;
    // JUCE measures these angles clockwise from twelve o'clock, so the track runs 288 degrees,
    // from 216 round to 144, leaving a 72-degree gap centred at the bottom; an inner size of 0.8
    // keeps a band of a fifth of the radius.
    track.addPieSegment (juce::Rectangle<float> (ringRadius * 2.0f, ringRadius * 2.0f).withCentre (centre),
                         1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, 0.8f);
    g.setColour (palette::knobTrack);
    g.fillPath (track);
}

void paintVisualizerWell (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::black.withAlpha (0.12f));
    // The shadow is 1.5 units larger on each side and one unit lower, with a corner one unit
    // rounder to match.
    g.fillRoundedRectangle (area.expanded (1.5f).translated (0.0f, 1.0f), 7.0f);
    g.setColour (palette::knobWell);
    g.fillRoundedRectangle (area, 6.0f);
}

void paintSliderTracks (juce::Graphics& g)
{
    for (const auto& slider : layout::levelSliders)
    {
        // The groove is 4 units tall and as wide as the slider, centred on its box, with the same
        // lit line below it as the larger wells.
        const auto track = slider.rectF().withSizeKeepingCentre (slider.rectF().getWidth(), 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (track.translated (0.0f, 1.0f), 2.0f);
        g.setColour (palette::well);
        g.fillRoundedRectangle (track, 2.0f);
    }
}

// A shallow seat under each of the six white global controls.
void paintControlSeats (juce::Graphics& g)
{
    for (const auto& control : { layout::monoFreqField, layout::qualityButton, layout::phaseButton,
                                 layout::oversampleButton, layout::analogButton, layout::bypassButton })
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // Each seat is 2 units larger than its control's box on every side and 1 unit lower.
        g.fillRoundedRectangle (control.rectF().expanded (2.0f).translated (0.0f, 1.0f), 5.5f);
    }
}
} // namespace

void paintSkin (juce::Graphics& g)
{
    paintPanel (g);
    paintMeterWells (g);
    // The spectrum display's well reaches 13 units beyond its box sideways but only 4 above and
    // below.
    paintWell (g, layout::spectrumDisplay.rectF().expanded (13.0f, 4.0f), 8.0f);

    // The tiles are painted before the knob wells, visualizer wells, slider tracks and seats, so
    // those sit on top wherever they overlap a tile.
    for (int index = 0; index < 5; ++index)
        paintTile (g, index);

    for (const auto& knob : layout::knobs)
        paintKnobWell (g, knob.knob.rectF());

    for (const auto& visualizer : layout::visualizers)
        paintVisualizerWell (g, visualizer.rectF());

    paintSliderTracks (g);
    paintControlSeats (g);
}

void paintPopupPanel (juce::Graphics& g)
{
    const auto panel = layout::popupPanel.rectF();
    juce::Path shape;
    shape.addRoundedRectangle (panel, 14.0f);

    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 28, { 0, 10 }).drawForPath (g, shape);
    g.setColour (palette::tileTop);
    g.fillPath (shape);

    // The close mark is a 10-unit cross centred on the close button's box, stroked with rounded
    // ends.
    const auto mark = layout::popupCloseButton.rectF().withSizeKeepingCentre (10.0f, 10.0f);
    juce::Path cross;
    cross.startNewSubPath (mark.getTopLeft());
    cross.lineTo (mark.getBottomRight());
    cross.startNewSubPath (mark.getTopRight());
    cross.lineTo (mark.getBottomLeft());
    g.setColour (palette::ink);
    g.strokePath (cross, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace grumvale::artwork
