/*
 * Builds the geometry and text placement that the artwork layers share, all in window coordinates.
 * tile() derives every engine hexagon from the gear buttons' layout, so moving the lower gear
 * buttons resizes and respaces the whole honeycomb. Tile::outline turns that hexagon into a
 * rounded path. drawKnobCaptions and drawTileTitle place text relative to a tile's knobs and gear
 * button through drawText.
 */
#include "resources/ArtworkShapes.h"

#include "layout/WindowLayout.h"

#include <cmath>

namespace grumvale::artwork
{

namespace
{
constexpr float sqrt3 = 1.7320508f;

// The lower tiles sit one honeycomb pitch apart; the upper tiles sit half a
// pitch outside them, one row up.
float honeycombPitch() { return layout::gearButtons[3].centre().x - layout::gearButtons[2].centre().x; }

constexpr float upperRowCentreY = 250.0f;
constexpr float tileGap = 11.0f;
} // namespace

Tile tile (int index)
{
    const float pitch = honeycombPitch();
    // A pointy-topped hexagon measures sqrt(3) radii across its flats, so this radius makes
    // neighbours one pitch apart share an edge, and its rows nest 1.5 radii apart: a pitch of
    // 173.2 gives radius 100 and row spacing 150.
    const float touchingRadius = pitch / sqrt3;
    const float rowSpacing = 1.5f * touchingRadius;
    const bool upper = index < 2;

    // Taking gap / sqrt(3) off the radius pulls each flat in by half the gap, leaving 11 units
    // between neighbours; a touching radius of 100 draws at about 93.6.
    return { { layout::gearButtons[(size_t) index].centre().x, upper ? upperRowCentreY : upperRowCentreY + rowSpacing },
             touchingRadius - tileGap / sqrt3 };
}

juce::Path Tile::outline (float cornerRadius) const
{
    juce::Path hexagon;
    for (int corner = 0; corner < 6; ++corner)
    {
        // Corner 0 points straight up, and each next corner lies 60 degrees further clockwise on
        // screen.
        const float angle = juce::MathConstants<float>::pi / 3.0f * (float) corner - juce::MathConstants<float>::halfPi;
        const juce::Point<float> p { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
        if (corner == 0)
            hexagon.startNewSubPath (p);
        else
            hexagon.lineTo (p);
    }
    hexagon.closeSubPath();
    return hexagon.createPathWithRoundedCorners (cornerRadius);
}

void drawGear (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    constexpr int teeth = 8;
    const float inner = radius * 0.72f;
    // Each tooth owns 45 degrees; its tip spans 0.45 of that (about 20 degrees), and its flanks
    // meet the root circle at twice the tip's half-angle, about 40 degrees across.
    const float toothHalfAngle = juce::MathConstants<float>::pi / (float) teeth * 0.45f;

    juce::Path gear;
    for (int t = 0; t < teeth; ++t)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) t / (float) teeth;
        const auto at = [&] (float r, float angle) {
            // Angles run clockwise from straight up, so tooth 0 points to the top.
            return juce::Point<float> { centre.x + r * std::sin (angle), centre.y - r * std::cos (angle) };
        };
        const auto rootStart = at (inner, a - 2.0f * toothHalfAngle);
        if (t == 0)
            gear.startNewSubPath (rootStart);
        else
            gear.lineTo (rootStart);
        gear.lineTo (at (radius, a - toothHalfAngle));
        gear.lineTo (at (radius, a + toothHalfAngle));
        gear.lineTo (at (inner, a + 2.0f * toothHalfAngle));
    }
    gear.closeSubPath();
    gear.addEllipse (centre.x - radius * 0.32f, centre.y - radius * 0.32f, radius * 0.64f, radius * 0.64f);
    // Even-odd filling makes the hub circle a hole whichever way the two paths wind.
    gear.setUsingNonZeroWinding (false);

    g.setColour (colour);
    g.fillPath (gear);
}

void drawMark (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const Tile outline { centre, radius };
    g.setColour (juce::Colours::white);
    g.strokePath (outline.outline (radius * 0.18f), juce::PathStrokeType (2.2f));

    juce::Path wave;
    const float width = radius * 1.15f;
    for (int i = 0; i <= 48; ++i)
    {
        const float t = (float) i / 48.0f;
        const float x = centre.x - width / 2.0f + width * t;
        // The phase grows as (2 - t) * t cycles, so the wave's curves lengthen towards the right;
        // both ends sit on the centre line, since the phase is 0 at t = 0 and a full turn at t =
        // 1.
        const float cycles = 2.0f - t;
        // The swing falls from 0.38 of the radius at the left to 0.55 of that at the right;
        // subtracting makes a positive sine rise on screen.
        const float y = centre.y
                        - radius * 0.38f * (1.0f - 0.45f * t)
                              * std::sin (juce::MathConstants<float>::twoPi * cycles * t);
        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }
    g.strokePath (wave, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawText (juce::Graphics& g, const EmbeddedFont& face, const juce::String& text, juce::Rectangle<float> area,
               float height, float kerning, juce::Justification justification, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (face.withHeight (height, kerning));
    // Text that overflows its area is not shortened with an ellipsis.
    g.drawText (text, area, justification, false);
}

void drawKnobCaptions (juce::Graphics& g, const EmbeddedFont& face, int tileIndex,
                       const std::array<juce::String, 4>& captions)
{
    constexpr float height = 11.0f, kerning = 0.03f, gap = 3.0f, box = 44.0f;
    const auto& roles = layout::tileKnobs[(size_t) tileIndex];
    const std::array<int, 4> knobIndices { roles.character, roles.mix, roles.in, roles.out };
    const bool upper = tileIndex < 2;

    for (int i = 0; i < 4; ++i)
    {
        const auto knob = layout::knobs[(size_t) knobIndices[(size_t) i]].knob.rectF();
        const bool isLeftKnob = i == 0 || i == 2;
        const bool below = upper ? i < 2 : i >= 2;

        // A caption below is a 44-unit strip centred under the knob, 1 unit beneath it; a caption
        // beside sits 3 units off the knob's side, vertically centred, and is justified towards
        // the knob.
        const auto area = below ? juce::Rectangle<float> (knob.getCentreX() - box / 2.0f, knob.getBottom() + 1.0f, box,
                                                          12.0f)
                                : juce::Rectangle<float> (isLeftKnob ? knob.getX() - gap - box : knob.getRight() + gap,
                                                          knob.getCentreY() - 6.0f, box, 12.0f);
        const auto justification = below ? juce::Justification::centredTop
                                         : (isLeftKnob ? juce::Justification::centredRight
                                                       : juce::Justification::centredLeft);
        drawText (g, face, captions[(size_t) i], area, height, kerning, justification, palette::inkSoft);
    }
}

void drawTileTitle (juce::Graphics& g, const EmbeddedFont& face, int tileIndex, const juce::String& title)
{
    constexpr float height = 12.5f, kerning = 0.16f, lineHeight = 13.5f;
    const auto gear = layout::gearButtons[(size_t) tileIndex].rectF();
    const bool twoLines = tileIndex < 2;
    // Upper titles break at every space into one line per word, so "Bass Stack" becomes BASS over
    // STACK; lower titles stay on one line even with a space, as "Odd Sat".
    const auto words = twoLines ? juce::StringArray::fromTokens (title.toUpperCase(), " ", "")
                                : juce::StringArray { title.toUpperCase() };

    for (int line = 0; line < words.size(); ++line)
        drawText (
            g, face, words[line],
            { gear.getCentreX() - 60.0f, gear.getBottom() + 3.0f + lineHeight * (float) line, 120.0f, lineHeight },
            height, kerning, juce::Justification::centredTop, palette::ink);
}

} // namespace grumvale::artwork
