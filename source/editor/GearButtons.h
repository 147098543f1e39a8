#pragma once

#include "gui/LookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace grumvale
{

// Hit areas over the five gear icons of the artwork, each opening the
// settings popup for its panel. They answer on every page.
class GearButtons
{
public:
    // `openSettings` takes the popup's slot of the panel whose gear was clicked.
    GearButtons (juce::Component& canvas, std::function<void (int slot)> openSettings);

private:
    InvisibleButtonLAF style;
    std::array<juce::TextButton, 5> buttons;
};

} // namespace grumvale
