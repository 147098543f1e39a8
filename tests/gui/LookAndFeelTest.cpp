/*
 * Checks the look-and-feel classes by drawing them into images and inspecting single pixels.
 * knobAt and the slider lambda call the drawing methods directly with fixed bounds, and ringPixel
 * samples the small knob's ring along an angle. The dropdown and button tests render menu items or
 * a component snapshot. Knob angles run clockwise from twelve o'clock, so the 1.2π to 2.8π sweep
 * goes from lower left over the top to lower right and leaves the bottom open.
 */
#include "gui/GuiTestSupport.h"
#include "gui/LookAndFeels.h"

#include <gtest/gtest.h>

using namespace grumvale;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// 2π is twelve o'clock and π is six o'clock in this convention.
constexpr float startAngle = 1.2f * pi, endAngle = 2.8f * pi;

// A fresh look-and-feel and slider on each call; position is the proportional value from 0 to 1,
// passed straight to drawRotarySlider.
juce::Image knobAt (float position)
{
    SmallKnobLookAndFeel laf;
    juce::Slider slider;
    return guitest::draw (42, 42,
                          [&] (juce::Graphics& g)
                          { laf.drawRotarySlider (g, 0, 0, 42, 42, position, startAngle, endAngle, slider); });
}

// The ring spans 0.8 r to r; its middle is where a band shows for sure.
constexpr float ringRadius = 0.7f * 21.0f;
// The centre of the 42 by 42 image, so 21 px reaches its edges.
const juce::Point<float> knobCentre { 21.0f, 21.0f };

juce::Colour ringPixel (const juce::Image& image, float angle)
{
    // Samples 0.9 × 14.7 ≈ 13.2 px from the centre.
    return guitest::pixelAtAngle (image, knobCentre, 0.9f * ringRadius, angle);
}
} // namespace

TEST (SmallKnobLookAndFeel, MinimumShowsAShortArcAndNothingBeyondIt)
{
    const auto image = knobAt (0.0f);
    const float minimumArc = 2.0f / ringRadius; // about 0.136 rad

    // Halfway along the short arc the ring must be near white, with a loose tolerance of 60 since
    // the arc is only a couple of pixels long and antialiased. Three arc lengths on, a quarter
    // turn on and half a turn on, it must be empty.
    EXPECT_TRUE (guitest::isWhite (ringPixel (image, startAngle + 0.5f * minimumArc), 60));
    for (const float beyond : { 3.0f * minimumArc, 0.5f * pi, pi })
        EXPECT_TRUE (guitest::isTransparent (ringPixel (image, startAngle + beyond))) << beyond;
    EXPECT_TRUE (guitest::isTransparent (image.getPixelAt (21, 21))) << "no pointer, no fill inside the ring";
}

TEST (SmallKnobLookAndFeel, MaximumIsABandFromLowerLeftOverTheTopToLowerRight)
{
    const auto image = knobAt (1.0f);

    // Samples near both ends of the sweep and at twelve o'clock.
    for (const float angle : { 1.25f * pi, 1.6f * pi, 2.0f * pi, 2.4f * pi, 2.75f * pi })
        EXPECT_TRUE (guitest::isWhite (ringPixel (image, angle))) << angle / pi << " pi";

    // π lies outside the 1.2π to 2.8π sweep.
    EXPECT_TRUE (guitest::isTransparent (ringPixel (image, pi))) << "open at the bottom";
    EXPECT_TRUE (guitest::isTransparent (guitest::pixelAtAngle (image, knobCentre, 0.6f * ringRadius, 2.0f * pi)))
        << "a band a tenth of the diameter thick, not a disc";
}

TEST (HorizontalSliderLookAndFeel, ThumbStaysInsideTheTrackAtBothEnds)
{
    // Row 5 is the middle of the 10-pixel-high track.
    constexpr int width = 155, height = 10, row = 5;
    HorizontalSliderLookAndFeel laf;
    juce::Slider slider;
    // Track and background are made transparent, so only the thumb and its grip leave opaque
    // pixels.
    slider.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);

    const auto at = [&] (float position)
    {
        return guitest::draw (width, height,
                              [&] (juce::Graphics& g)
                              {
            laf.drawLinearSlider (g, 0, 0, width, height, position, 0.0f, (float) width, juce::Slider::LinearHorizontal,
                                  slider);
        });
    };

    // At position 0 the thumb starts at x 0 and ends before x 20, so it stays inside the track
    // rather than being centred on its left edge.
    const auto left = at (0.0f);
    EXPECT_FALSE (guitest::isTransparent (left.getPixelAt (0, row)));
    EXPECT_FALSE (guitest::isTransparent (left.getPixelAt (18, row)));
    EXPECT_TRUE (guitest::isTransparent (left.getPixelAt (20, row)));
    // The grip: two black bars either side of the thumb's centre (9.4 px in).
    EXPECT_EQ (left.getPixelAt (7, row), juce::Colours::black);
    EXPECT_EQ (left.getPixelAt (11, row), juce::Colours::black);
    EXPECT_TRUE (guitest::isWhite (left.getPixelAt (9, row)));

    // The far end mirrors it: the thumb reaches the last column and is gone 21 px in from it.
    const auto right = at ((float) width);
    EXPECT_FALSE (guitest::isTransparent (right.getPixelAt (width - 1, row)));
    EXPECT_TRUE (guitest::isTransparent (right.getPixelAt (width - 21, row)));

    // LinearVertical is passed to show that this look draws only horizontal sliders.
    const auto vertical = guitest::draw (width, height,
                                         [&] (juce::Graphics& g) {
        laf.drawLinearSlider (g, 0, 0, width, height, 50.0f, 0.0f, (float) width, juce::Slider::LinearVertical, slider);
    });
    for (int x = 0; x < width; ++x)
        ASSERT_TRUE (guitest::isTransparent (vertical.getPixelAt (x, row))) << "other styles draw nothing";
}

TEST (DropdownLookAndFeels, TicksSeparatorsAndFontSizes)
{
    constexpr int width = 200, height = 24;
    PresetDropdownLookAndFeel preset;
    PopupDropdownLookAndFeel popup;
    popup.scale = 0.6f;

    // The popup look's scale sets the menu font and the combo-box font alike, and the two must
    // agree.
    EXPECT_NEAR (popup.getPopupMenuFont().getHeight(), 11.76f, 1e-4f);
    juce::ComboBox box;
    EXPECT_NEAR (popup.getComboBoxFont (box).getHeight(), 11.76f, 1e-4f);

    const auto item = [&] (juce::LookAndFeel& laf, bool separator, bool ticked)
    {
        return guitest::draw (width, height,
                              [&] (juce::Graphics& g)
                              {
            laf.drawPopupMenuItem (g, { 0, 0, width, height }, separator, true, false, ticked, false, {}, {}, nullptr,
                                   nullptr);
        });
    };
    // Counts pixels with alpha above 100 in the square at the item's left edge, height by height,
    // where a tick would go.
    const auto darkPixelsInTickArea = [&] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < height; ++x)
                count += image.getPixelAt (x, y).getAlpha() > 100 ? 1 : 0;
        return count;
    };

    EXPECT_EQ (darkPixelsInTickArea (item (preset, false, true)), 0) << "the preset menu shows no tick";
    EXPECT_GT (darkPixelsInTickArea (item (popup, false, true)), 4) << "the popup menus draw a check mark";
    EXPECT_EQ (darkPixelsInTickArea (item (popup, false, false)), 0);

    const int middle = height / 2;
    const auto presetSeparator = item (preset, true, false);
    // The preset separator is one solid grey row in the middle that leaves the first two columns
    // empty.
    EXPECT_EQ (presetSeparator.getPixelAt (100, middle), juce::Colour (0xff808080));
    EXPECT_TRUE (guitest::isTransparent (presetSeparator.getPixelAt (1, middle)));
    EXPECT_FALSE (guitest::isTransparent (presetSeparator.getPixelAt (2, middle)));
    EXPECT_TRUE (guitest::isTransparent (presetSeparator.getPixelAt (100, middle + 1)));

    const auto popupSeparator = item (popup, true, false);
    // A one-pixel line on a pixel boundary covers half of the two rows it straddles.
    EXPECT_NEAR (popupSeparator.getPixelAt (100, middle - 1).getFloatAlpha()
                     + popupSeparator.getPixelAt (100, middle).getFloatAlpha(),
                 0.5f, 0.02f);
    // The popup separator is inset at both ends.
    EXPECT_TRUE (guitest::isTransparent (popupSeparator.getPixelAt (2, middle)));
    EXPECT_TRUE (guitest::isTransparent (popupSeparator.getPixelAt (width - 3, middle)));
}

TEST (WhiteButtonLAF, WhiteRoundedBoxWithBlackTextInTheDesignFace)
{
    WhiteButtonLAF laf;
    juce::SharedResourcePointer<EmbeddedFont> face;
    // The look must use the same typeface object the shared EmbeddedFont resource holds, both as
    // its field and in the Font it builds.
    EXPECT_EQ (laf.typeface.get(), face->typeface().get());
    EXPECT_EQ (laf.font().getTypefacePtr().get(), face->typeface().get());

    juce::TextButton button ("Fast");
    button.setSize (90, 25);
    button.setLookAndFeel (&laf);
    const auto image = button.createComponentSnapshot (button.getLocalBounds(), false);
    // The look-and-feel is cleared once the snapshot is taken, so the button no longer refers to
    // laf.
    button.setLookAndFeel (nullptr);

    EXPECT_TRUE (guitest::isTransparent (image.getPixelAt (0, 0))) << "rounded corner";
    EXPECT_TRUE (guitest::isWhite (image.getPixelAt (5, 12)));

    int darkest = 255;
    // Takes the darkest red value across the middle row where the label text sits.
    for (int x = 30; x < 60; ++x)
        darkest = std::min (darkest, (int) image.getPixelAt (x, 12).getRed());
    EXPECT_LT (darkest, 80) << "the text is drawn in black across the middle";
}
