#pragma once

#include "gui/LfoVisualizer.h"

namespace grumvale
{

// A dome that widens and narrows with the Rumbler's LFO; at rest it shows the
// width of the LFO at one radian.
class RumblerVisualizer : public LfoVisualizer
{
public:
    RumblerVisualizer();

private:
    juce::Path figure (const DrawingArea&, float phase) const override;
};

} // namespace grumvale
