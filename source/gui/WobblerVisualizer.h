#pragma once

#include "gui/LfoVisualizer.h"

namespace grumvale
{

// An open triangle whose apex rises and falls with the Wobbler's LFO; at rest
// the apex is at the top.
class WobblerVisualizer : public LfoVisualizer
{
public:
    WobblerVisualizer();

private:
    juce::Path figure (const DrawingArea&, float phase) const override;
};

} // namespace grumvale
