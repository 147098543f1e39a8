/*
 * Declares the LookAndFeel_V4 subclasses the window assigns to its controls. Three of them carry a
 * public scale that their drawing multiplies sizes by, set by the owner; WhiteButtonLAF instead
 * holds the shared embedded font. The preset and burger button classes add no drawing of their own
 * beyond SilentButtonLookAndFeel.
 */
#pragma once

#include "resources/EmbeddedFont.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The window's drawing vocabulary: white ring knobs, pill slider thumbs, white
// rounded buttons and plain white menus. The classes that draw nothing leave a
// hit area over artwork the window paints itself.
namespace grumvale
{

// Rotary knobs drawn as a white value arc only; see drawRotarySlider for the geometry.
class SmallKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};

// A horizontal pill track with a grip-marked thumb; sliders of any other style draw nothing.
class HorizontalSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    // Multiplier for the track, thumb and grip sizes; at 1 the base pixel sizes are drawn.
    float scale = 1.0f;
};

// Draws no button at all: what shows is the artwork under the hit area.
class SilentButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

// Also blanks toggle buttons, which SilentButtonLookAndFeel alone leaves to JUCE's default
// drawing.
class InvisibleButtonLAF : public SilentButtonLookAndFeel
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override {}
};

// Distinct named types that behave exactly like SilentButtonLookAndFeel.
class PresetNavButtonLookAndFeel : public SilentButtonLookAndFeel
{
};
class PresetSaveButtonLookAndFeel : public SilentButtonLookAndFeel
{
};
class BurgerMenuButtonLookAndFeel : public SilentButtonLookAndFeel
{
};

// White rounded buttons and labels with black text in the embedded design face; a label being
// edited shows the editor's black-on-white text instead.
class WhiteButtonLAF : public juce::LookAndFeel_V4
{
    // Keeps the process's one design face alive while any button uses it.
    juce::SharedResourcePointer<EmbeddedFont> designFace;

public:
    WhiteButtonLAF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // The design face at 14 px with a little tracking.
    juce::Font font() const;

    // Declared after designFace, so that member is already constructed when this one reads from
    // it; members are initialised in declaration order.
    const juce::Typeface::Ptr typeface { designFace->typeface() };
};

// Preset menu and closed preset box: draws the popup and the box's text, but no box background.
class PresetDropdownLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    // Empty, so the closed box shows only its text label over whatever lies behind it.
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Multiplies the 12 px font of the menu items and of the closed box's text.
    float scale = 1.0f;
};

class PopupDropdownLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PopupDropdownLookAndFeel();

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    // A 1 px border, matching the 1 px frame drawn in drawPopupMenuBackground.
    int getPopupMenuBorderSize() override { return 1; }
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    float scale = 1.0f;

private:
    // One font for menu items, box text and the box's label: 19.6 px at scale 1.
    juce::Font font() const { return juce::Font (19.6f * scale); }
};

} // namespace grumvale
