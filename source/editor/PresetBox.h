#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace grumvale
{

// The preset combo box, which refills its list each time it opens, so that
// preset files saved or copied in meanwhile show up.
class PresetBox : public juce::ComboBox
{
public:
    std::function<void()> onAboutToOpen;

    void showPopup() override
    {
        if (onAboutToOpen)
            onAboutToOpen();
        ComboBox::showPopup();
    }
};

} // namespace grumvale
