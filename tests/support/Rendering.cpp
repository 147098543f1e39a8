/*
 * Paints components into software images and measures what they drew: render makes the image, and
 * alphaNear, strongestPixel, reachFrom and differingPixels scan its pixels in row order. OnScreen
 * keeps a 400 by 300 window on the desktop so that components shown inside it count as showing;
 * its constructor creates the window manager atoms before it adds the window to the desktop.
 */
#include "support/Rendering.h"

#include "display/WindowManagerAtoms.h"

#include <cmath>

namespace rendering
{

juce::Image render (juce::Component& component, float scale, juce::Colour background)
{
    // The image is the component's size times the scale, rounded, so 100 by 40 at scale 1.5 gives
    // 150 by 60; the true argument clears it, so pixels nothing paints stay transparent.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    // The scale is added after the fill, so the background covers the whole image, and the
    // component then paints in its own coordinates onto the scaled image.
    g.addTransform (juce::AffineTransform::scale (scale));
    // Passing true ignores the component's own alpha level, so a faded component still draws at
    // full strength.
    component.paintEntireComponent (g, true);
    return image;
}

int alphaNear (const juce::Image& image, juce::Point<float> point)
{
    // Flooring makes the pixel that holds the point the centre of a 3 by 3 search, so (4.7, 2.2)
    // checks x 3 to 5 and y 1 to 3; cells outside the image are skipped, so a corner point checks
    // only four.
    const int cx = (int) std::floor (point.x), cy = (int) std::floor (point.y);
    int strongest = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (image.getBounds().contains (x, y))
                strongest = std::max (strongest, (int) image.getPixelAt (x, y).getAlpha());
    return strongest;
}

juce::Colour strongestPixel (const juce::Image& image)
{
    juce::Colour strongest = juce::Colours::transparentBlack;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);
    return strongest;
}

float reachFrom (const juce::Image& image, juce::Point<float> centre)
{
    float reach = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                reach = std::max (reach, centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }));
    return reach;
}

std::vector<juce::Point<int>> differingPixels (const juce::Image& a, const juce::Image& b)
{
    std::vector<juce::Point<int>> differing;
    // Only a's width and height are walked, and pixels compare as whole colours, so any change of
    // channel or alpha counts.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                differing.push_back ({ x, y });
    return differing;
}

OnScreen::OnScreen()
{
    window.setSize (400, 300);
    headless::makeWindowManagerAtoms();
    window.addToDesktop (0);
    window.setVisible (true);
}

OnScreen::~OnScreen()
{
    // Children are detached before the window leaves the desktop; show takes components by
    // reference, so they are not deleted here.
    window.removeAllChildren();
    window.removeFromDesktop();
}

void OnScreen::show (juce::Component& component) { window.addAndMakeVisible (component); }

} // namespace rendering
