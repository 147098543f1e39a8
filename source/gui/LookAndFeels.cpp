/*
 * Implements the custom drawing for the window's knobs, horizontal sliders, white buttons and
 * labels, and two dropdown styles. Each class overrides only the LookAndFeel_V4 hooks it needs and
 * leaves the rest to JUCE's defaults. The slider and dropdown styles multiply their sizes by a
 * public scale field, while the white button style draws its text with a shared embedded typeface.
 * The preset menu's hover colour is kept here at file scope.
 */
#include "gui/LookAndFeels.h"

namespace grumvale
{

namespace
{
// Translucent fill behind the hovered preset-menu row, light enough that the black item text stays
// readable over it.
const juce::Colour lightBlueHighlight = juce::Colour (0xffadd8e6).withAlpha (0.3f);
} // namespace

// Draws only a white ring arc from the start angle to the value's angle, with no track, pointer or
// outline; the Slider argument is not used.
void SmallKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // Radius is 70 % of the smaller half-side, using integer halves: a 41 by 40 box gives 0.7 * 20
    // = 14 px. A box under 2 px on a side gives zero and nothing is drawn.
    const float radius = 0.7f * (float) juce::jmin (width / 2, height / 2);
    if (radius <= 0.0f)
        return;

    // Even the minimum shows a short arc, so a knob at zero still reads as a knob.
    const float angle = juce::jmax (rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle),
                                    rotaryStartAngle + 2.0f / radius);

    // The inner radius is 0.8 of the outer, so the ring is a fifth of the radius thick (2.8 px at
    // radius 14). The minimum arc of 2 / radius radians is about 2 px long on the outer edge,
    // about 0.14 rad at radius 14.
    juce::Path band;
    band.addPieSegment ((float) x + 0.5f * (float) width - radius, (float) y + 0.5f * (float) height - radius,
                        2.0f * radius, 2.0f * radius, rotaryStartAngle, angle, 0.8f);
    g.setColour (juce::Colours::white);
    g.fillPath (band);
}

// Keeps JUCE's default layout unchanged.
juce::Slider::SliderLayout SmallKnobLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return LookAndFeel_V4::getSliderLayout (slider);
}

// Only horizontal linear sliders are drawn; any other style, or a box with no width, leaves the
// area empty. Every size below is multiplied by scale.
void HorizontalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                    float sliderPos, float, float, juce::Slider::SliderStyle style,
                                                    juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal || width <= 0)
        return;

    const float s = scale;
    const float left = (float) x, right = (float) (x + width), centreY = (float) y + 0.5f * (float) height;
    const float track = 4.0f * s, thumbWidth = 18.75f * s, thumbHeight = 7.9f * s;

    // The whole track is painted in the track colour, then the part left of the value is painted
    // over in the background colour.
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRoundedRectangle (left, centreY - track / 2.0f, right - left, track, track / 2.0f);

    // sliderPos is a pixel x; clamping keeps the filled part inside the track.
    const float q = juce::jlimit (left, right, sliderPos);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (left, centreY - track / 2.0f, q - left, track, track / 2.0f);

    // The thumb travels a thumb's width less than the track, so it never overhangs.
    const float thumbX = left + thumbWidth / 2.0f + (right - left - thumbWidth) * (q - left) / (right - left);
    // With a box from x 0 to 200 at scale 1 the thumb is 18.75 px wide: a value at x 100 gives
    // thumbX 9.375 + 181.25 * 0.5 = 100, and at either end the thumb centre stops 9.375 px from
    // the edge.
    const float thumbTop = centreY - thumbHeight / 2.0f;
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRoundedRectangle (thumbX - thumbWidth / 2.0f, thumbTop, thumbWidth, thumbHeight, thumbHeight / 2.0f);

    // Two black grip bars, each 2 * scale wide, sit either side of the thumb's centre with a 2 *
    // scale gap between them.
    g.setColour (juce::Colours::black);
    g.fillRect (thumbX - 3.0f * s, thumbTop, 2.0f * s, thumbHeight);
    g.fillRect (thumbX + s, thumbTop, 2.0f * s, thumbHeight);
}

// Editing colours give a typed label black text on white, matching the white box that drawLabel
// paints.
WhiteButtonLAF::WhiteButtonLAF()
{
    setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
}

juce::Font WhiteButtonLAF::font() const { return designFace->withHeight (14.0f, 0.1f); }

// Every button, whatever its colour or state, gets the same white box with 4 px corners filling
// its bounds.
void WhiteButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 4.0f);
}

void WhiteButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (juce::Colours::black);
    g.setFont (font());
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void WhiteButtonLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (label.getLocalBounds().toFloat(), 4.0f);

    // While editing, the white box is still painted but the label's own text is skipped, so only
    // the editor's text shows over it.
    if (label.isBeingEdited())
        return;

    g.setColour (juce::Colours::black);
    g.setFont (font());
    g.drawText (label.getText(), label.getLocalBounds(), label.getJustificationType(), true);
}

juce::Font WhiteButtonLAF::getLabelFont (juce::Label&) { return font(); }

// Preset menu: a white background with a 1 px black frame.
void PresetDropdownLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 1);
}

void PresetDropdownLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   bool isSeparator, bool, bool isHighlighted, bool, bool,
                                                   const juce::String& text, const juce::String&, const juce::Drawable*,
                                                   const juce::Colour*)
{
    if (isSeparator)
    {
        // The separator is a 1 px grey line inset 2 px each side at mid-height, drawn only when
        // the row is wider than 4 px so the inset line keeps a positive width.
        if (area.getRight() - 2 > area.getX() + 2)
        {
            g.setColour (juce::Colour (0xff808080));
            g.fillRect (area.getX() + 2, area.getY() + area.getHeight() / 2, area.getWidth() - 4, 1);
        }
        return;
    }

    if (isHighlighted)
    {
        g.setColour (lightBlueHighlight);
        g.fillRect (area);
    }

    // Text is inset 5 px each side; jmax keeps the text box from a negative width on rows narrower
    // than 10 px. Ticks, icons, shortcuts and submenu flags are not drawn in this style.
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (12.0f * scale));
    g.drawText (text,
                juce::Rectangle<int> (area.getX() + 5, area.getY(), juce::jmax (0, area.getWidth() - 10),
                                      juce::jmax (0, area.getHeight())),
                juce::Justification::centredLeft, true);
}

// Insets the closed box's text 5 px and colours it white; this style's drawComboBox is empty, so
// this text is all that shows of the box.
void PresetDropdownLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (5, 0, box.getWidth() - 10, box.getHeight());
    label.setFont (juce::Font (12.0f * scale));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centredLeft);
}

// White menus and boxes with black text and outline and a light grey highlight; the menu and box
// drawing below reads these back through findColour.
PopupDropdownLookAndFeel::PopupDropdownLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::white);
    setColour (juce::ComboBox::textColourId, juce::Colours::black);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::white);
    setColour (juce::PopupMenu::textColourId, juce::Colours::black);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffd3d3d3));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
}

juce::Font PopupDropdownLookAndFeel::getPopupMenuFont() { return font(); }

juce::Font PopupDropdownLookAndFeel::getComboBoxFont (juce::ComboBox&) { return font(); }

void PopupDropdownLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 1);
}

void PopupDropdownLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                  bool, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                  const juce::String& text, const juce::String&, const juce::Drawable*,
                                                  const juce::Colour* textColour)
{
    g.setFont (font());
    // The row's vertical centre, shared by the separator, the tick and the submenu arrow.
    const int middle = area.getY() + area.getHeight() / 2;

    if (isSeparator)
    {
        // The separator is a 1 px line in half-alpha text colour, inset 4 px each side.
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.5f));
        g.drawLine ((float) area.getX() + 4.0f, (float) middle, (float) area.getRight() - 4.0f, (float) middle, 1.0f);
        return;
    }

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (area);
    }

    if (isTicked)
    {
        // The tick is a check mark of size m = 0.3 of the row height, starting half a height in:
        // for a 20 px row m is 6 px and the stroke runs from (x + 10, middle) down to (x + 12.4,
        // middle + 3) and up to (x + 16, middle - 3).
        const float m = 0.3f * (float) area.getHeight();
        const float left = (float) area.getX() + 0.5f * (float) area.getHeight();
        const float top = (float) middle - m / 2.0f;
        juce::Path tick;
        tick.startNewSubPath (left, top + m / 2.0f);
        tick.lineTo (left + 0.4f * m, top + m);
        tick.lineTo (left + m, top);
        g.setColour (juce::Colours::black);
        g.strokePath (tick, juce::PathStrokeType (1.0f));
    }

    // A colour the menu passes for this item takes precedence over the theme's text colour.
    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    g.setColour (colour);
    // Text is indented by the row height plus 4 px on both sides, which leaves room for the tick
    // on the left and the submenu arrow on the right.
    const int indent = area.getHeight() + 4;
    g.drawText (text,
                juce::Rectangle<int> (area.getX() + indent, area.getY(), juce::jmax (0, area.getWidth() - 2 * indent),
                                      juce::jmax (0, area.getHeight())),
                juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        // The submenu arrow is a right-pointing triangle 8 px tall and 5 px wide, ending 5 px from
        // the row's right edge and filled in the current text colour.
        const float arrowX = (float) area.getRight() - 10.0f, top = (float) middle - 4.0f;
        juce::Path arrow;
        arrow.addTriangle (arrowX, top, arrowX, top + 8.0f, arrowX + 5.0f, top + 4.0f);
        g.fillPath (arrow);
    }
}

void PopupDropdownLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                             juce::ComboBox& box)
{
    // The box is inset 1 px so its 1 px outline is not clipped at the component's edges.
    const juce::Rectangle<float> outline { 1.0f, 1.0f, (float) juce::jmax (0, width - 2),
                                           (float) juce::jmax (0, height - 2) };
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (outline, 2.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (outline, 2.0f, 1.0f);

    // The down-pointing arrow scales with the box height: for a 30 px box it is 9 px wide and 6 px
    // deep with 4.5 px to the right edge, and it is filled in the outline colour still set above.
    const float h = (float) height;
    const float depth = 0.2f * h, arrowWidth = 0.3f * h;
    const float left = (float) width - arrowWidth - 0.15f * h, top = (h - depth) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (left, top, left + arrowWidth / 2.0f, top + depth, left + arrowWidth, top);
    g.fillPath (arrow);
}

void PopupDropdownLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label covers the whole box and is centred, using the same font as the menu items.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (font());
    label.setJustificationType (juce::Justification::centred);
}

} // namespace grumvale
