#pragma once

#include "gui/LfoVisualizer.h"

namespace grumvale
{

class ShakerEngine;

// An arrow-head whose middle vertex swings left and right with the Shaker's
// LFO; at rest the vertex is on the centre line.
class ShakerVisualizer : public LfoVisualizer
{
public:
    ShakerVisualizer();

    void setEngine (const ShakerEngine* engine) noexcept;

private:
    juce::Path figure (const DrawingArea&, float phase) const override;
};

} // namespace grumvale
