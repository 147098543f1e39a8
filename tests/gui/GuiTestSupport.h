#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Helpers for drawing the window's pieces into images and reading them back.
namespace guitest
{

// A transparent ARGB image of the given size, drawn into by `paint`.
juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint, float scale = 1.0f);

bool isWhite (juce::Colour, int tolerance = 8);
bool isTransparent (juce::Colour);
float brightness (juce::Colour);

// The pixel at a distance from a centre, at an angle measured clockwise from
// twelve o'clock (the convention of JUCE's rotary sliders).
juce::Colour pixelAtAngle (const juce::Image&, juce::Point<float> centre, float radius, float angle);

// Pointer events as a window would deliver them to a component.
juce::MouseEvent mouseEvent (juce::Component&, juce::Point<float> position,
                             juce::ModifierKeys = juce::ModifierKeys::leftButtonModifier, int clicks = 1);

} // namespace guitest
