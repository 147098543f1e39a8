#pragma once

#include "layout/WindowLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace grumvale
{

// Puts `control` on the canvas at its place, under the ID the window and its
// tests find it by and the title a screen reader announces.
inline void placeOnCanvas (juce::Component& canvas, juce::Component& control, layout::Box place, const juce::String& id,
                           const juce::String& title)
{
    control.setComponentID (id);
    control.setTitle (title);
    control.setBounds (place.rect());
    canvas.addAndMakeVisible (control);
}

// A button drawn by `style` that acts on each click without latching.
inline void setUpPushButton (juce::Button& button, juce::LookAndFeel& style)
{
    button.setLookAndFeel (&style);
    button.setClickingTogglesState (false);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

} // namespace grumvale
