#pragma once

#include "gui/LfoVisualizer.h"

namespace grumvale
{

class WobblerEngine;

// An open triangle whose apex rises and falls with the Wobbler's LFO; at rest
// the apex is at the top.
class WobblerVisualizer : public LfoVisualizer
{
public:
    WobblerVisualizer();

    void setEngine (const WobblerEngine* engine) noexcept;

private:
    juce::Path figure (const DrawingArea&, float phase) const override;
};

} // namespace grumvale
