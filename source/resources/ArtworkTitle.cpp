/*
 * Paints the fixed artwork over the window's controls: a rounded bar behind the preset controls
 * with burger, floppy-disk and arrow icons, the centred title line with its mark, and captions
 * under the three level sliders. paintTitleOverlay calls the three painters in that order. The
 * preset bar and captions take every position from the layout constants, so moving a control in
 * the layout moves its artwork too; the title block is centred on the spectrum display
 * horizontally but sits at fixed heights. All text goes through drawText with the embedded face,
 * except the title itself, which is set directly so its width can be measured first.
 */
#include "resources/Artwork.h"
#include "resources/ArtworkShapes.h"

#include "layout/WindowLayout.h"

namespace grumvale::artwork
{

namespace
{
const juce::Colour frame = juce::Colours::white.withAlpha (0.42f);
const juce::Colour icon = juce::Colours::white.withAlpha (0.9f);

void paintPresetBar (juce::Graphics& g)
{
    // The union is the bounding box of the burger and next buttons, so the bar covers whatever is
    // laid out between them, padded 4 px left and right and 1 px top and bottom.
    const auto bar = layout::burgerButton.rectF().getUnion (layout::nextButton.rectF()).expanded (4.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRoundedRectangle (bar, 7.0f);
    g.setColour (frame);
    // Reduced by half the 1 px stroke so the outline, centred on its path, stays inside the fill.
    g.drawRoundedRectangle (bar.reduced (0.5f), 7.0f, 1.0f);

    const auto field = layout::presetBox.rectF().reduced (2.0f, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (field, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawRoundedRectangle (field.reduced (0.5f), 4.0f, 1.0f);

    // This colour stays set for the burger, the disk and both arrows, since nothing below changes
    // it.
    g.setColour (icon);
    const auto burger = layout::burgerButton.centre();
    // Three lines at -4.5, 0 and +4.5 px from the button's centre, each 13 x 1.6 px with a 0.8 px
    // corner radius, which rounds their ends fully.
    for (int bar3 = -1; bar3 <= 1; ++bar3)
        g.fillRoundedRectangle (
            juce::Rectangle<float> (13.0f, 1.6f).withCentre (burger.translated (0.0f, 4.5f * (float) bar3)), 0.8f);

    // A floppy disk: body, shutter and label.
    const auto disk = juce::Rectangle<float> (13.0f, 13.0f).withCentre (layout::saveButton.centre());
    juce::Path body;
    body.startNewSubPath (disk.getX(), disk.getY());
    // The top-right corner is cut 3 px along each edge.
    body.lineTo (disk.getRight() - 3.0f, disk.getY());
    body.lineTo (disk.getRight(), disk.getY() + 3.0f);
    body.lineTo (disk.getRight(), disk.getBottom());
    body.lineTo (disk.getX(), disk.getBottom());
    body.closeSubPath();
    g.strokePath (body, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved));
    g.fillRect (juce::Rectangle<float> (disk.getX() + 3.0f, disk.getY() + 1.5f, 5.5f, 3.0f));
    // For the 13 px disk the label spans x + 2.5 to x + 10.5, leaving 2.5 px on each side, and
    // runs from 5.5 px above the bottom to 1 px above it.
    g.drawRect (juce::Rectangle<float> (disk.getX() + 2.5f, disk.getBottom() - 5.5f, 8.0f, 4.5f), 1.1f);

    // A direction of -1 mirrors the triangle, so the previous button's arrow points left.
    for (const auto& [button, direction] :
         { std::pair { layout::previousButton, -1.0f }, std::pair { layout::nextButton, 1.0f } })
    {
        const auto c = button.centre();
        juce::Path arrow;
        // The tip is 4.5 px ahead of the centre and the base 3.5 px behind it, 11 px tall; for
        // next that puts the tip at c.x + 4.5 and the base at c.x - 3.5.
        arrow.addTriangle (c.x + 4.5f * direction, c.y, c.x - 3.5f * direction, c.y - 5.5f, c.x - 3.5f * direction,
                           c.y + 5.5f);
        g.fillPath (arrow);
    }
}

void paintTitle (juce::Graphics& g, const EmbeddedFont& face)
{
    const float centreX = layout::spectrumDisplay.centre().x;

    drawText (g, face, "TARNWICK", { centreX - 100.0f, 54.0f, 200.0f, 14.0f }, 10.5f, 0.42f,
              juce::Justification::centred, juce::Colours::white.withAlpha (0.55f));

    const juce::String title = "Grumvale";
    const auto titleFont = face.withHeight (46.0f, -0.01f);
    const float titleWidth = titleFont.getStringWidthFloat (title);
    constexpr float markRadius = 19.0f, markGap = 14.0f;
    // Left edge of the whole mark, gap and title group, so that the group is centred; the mark
    // counts as 1.8 x radius wide. With a title 180 px wide the group is 180 + 34.2 + 14 = 228.2
    // px, so left = centreX - 114.1.
    const float left = centreX - (titleWidth + markRadius * 1.8f + markGap) / 2.0f;

    // The mark's centre is 0.9 x radius (17.1 px) in from the group's left edge.
    drawMark (g, { left + markRadius * 0.9f, 104.0f }, markRadius);

    g.setColour (juce::Colours::white);
    g.setFont (titleFont);
    // The text starts after the mark's width and the gap; the box allows 4 px beyond the measured
    // width.
    g.drawText (title, juce::Rectangle<float> (left + markRadius * 1.8f + markGap, 76.0f, titleWidth + 4.0f, 56.0f),
                juce::Justification::centredLeft, false);

    // The escaped bytes are UTF-8; CharPointer_UTF8 makes JUCE decode them as such.
    drawText (g, face, juce::CharPointer_UTF8 ("OCTAVE  \xc2\xb7  SUB  \xc2\xb7  MOTION"),
              { centreX - 150.0f, 140.0f, 300.0f, 14.0f }, 10.5f, 0.32f, juce::Justification::centred,
              juce::Colours::white.withAlpha (0.5f));
}

void paintLevelCaptions (juce::Graphics& g, const EmbeddedFont& face)
{
    // Word i goes under levelSliders[i], so this order must match the sliders' order in the
    // layout.
    const std::array<const char*, 3> words { "IN", "MIX", "OUT" };
    for (size_t i = 0; i < words.size(); ++i)
    {
        const auto slider = layout::levelSliders[i].rectF();
        // Each caption is as wide as its slider, 12 px tall, starting 3 px below the slider's
        // bottom.
        drawText (g, face, words[i], { slider.getX(), slider.getBottom() + 3.0f, slider.getWidth(), 12.0f }, 11.0f,
                  0.25f, juce::Justification::centredTop, juce::Colours::white.withAlpha (0.72f));
    }
}
} // namespace

void paintTitleOverlay (juce::Graphics& g, const EmbeddedFont& face)
{
    paintPresetBar (g);
    paintTitle (g, face);
    paintLevelCaptions (g, face);
}

} // namespace grumvale::artwork
