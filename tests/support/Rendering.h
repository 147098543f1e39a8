#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Drawing components into images and reading what they drew.
namespace rendering
{

// The component painted at `scale` over `background` (transparent by default).
juce::Image render (juce::Component& component, float scale = 1.0f,
                    juce::Colour background = juce::Colours::transparentBlack);

// The strongest alpha within one pixel of a point.
int alphaNear (const juce::Image& image, juce::Point<float> point);

// The most opaque pixel, unpremultiplied.
juce::Colour strongestPixel (const juce::Image& image);

// The farthest drawn pixel centre from a point.
float reachFrom (const juce::Image& image, juce::Point<float> centre);

// The pixels where two images of one size differ, as points.
std::vector<juce::Point<int>> differingPixels (const juce::Image& a, const juce::Image& b);

// A window on the desktop (Xvfb in the tests): components inside it count as
// showing, as they do in the plug-in's window.
class OnScreen
{
public:
    OnScreen();
    ~OnScreen();

    void show (juce::Component& component);

    juce::Component window;
};

} // namespace rendering
