/*
 * Helpers for GUI tests: painting into an offscreen image at a scale, colour tests, sampling a
 * pixel on a circle by angle, and building a synthetic mouse event on a component.
 */
#include "gui/GuiTestSupport.h"

#include <cmath>

namespace guitest
{

juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint, float scale)
{
    // The image size is the logical size times the scale, rounded, and starts cleared to
    // transparent.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    // The transform lets the paint code draw in logical coordinates.
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

bool isWhite (juce::Colour c, int tolerance)
{
    // Alpha is checked along with the colour channels, so half-transparent white does not count.
    return c.getAlpha() >= 255 - tolerance && c.getRed() >= 255 - tolerance && c.getGreen() >= 255 - tolerance
           && c.getBlue() >= 255 - tolerance;
}

bool isTransparent (juce::Colour c) { return c.getAlpha() == 0; }

float brightness (juce::Colour c) { return c.getPerceivedBrightness(); }

juce::Colour pixelAtAngle (const juce::Image& image, juce::Point<float> centre, float radius, float angle)
{
    // Angles run clockwise from straight up: 0 reads above the centre and pi/2 to its right;
    // subtracting 0.5 picks the pixel whose centre lies nearest the point.
    const int x = juce::roundToInt (centre.x + radius * std::sin (angle) - 0.5f);
    const int y = juce::roundToInt (centre.y - radius * std::cos (angle) - 0.5f);
    return image.getPixelAt (x, y);
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both the event's target and its originator; the down position and time
    // repeat the event's own, and the final false marks the mouse as not dragged.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             clicks,
             false };
}

} // namespace guitest
