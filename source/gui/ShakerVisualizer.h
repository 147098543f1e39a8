#pragma once

#include "gui/LfoVisualizer.h"

namespace grumvale
{

// An arrow-head whose middle vertex swings left and right with the Shaker's
// LFO; at rest the vertex is on the centre line.
class ShakerVisualizer : public LfoVisualizer
{
public:
    ShakerVisualizer();

private:
    juce::Path figure (const DrawingArea&, float phase) const override;
};

} // namespace grumvale
