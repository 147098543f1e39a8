#pragma once

#include "gui/AnimatedComponent.h"

#include <atomic>

namespace grumvale
{

// A vertical bar of 21 segments over -60..0 dB with a held peak: the peak
// stays 30 ticks (about a second), then falls 5 % of its linear value per tick.
class VUMeter : public AnimatedComponent
{
public:
    static constexpr int numSegments = 21;
    static constexpr int holdTicks = 30;

    VUMeter();

    // A linear level; a new high also becomes the held peak.
    void setLevel (float newLevel) noexcept;

    bool tick() override;
    void paint (juce::Graphics&) override;

private:
    struct Segments
    {
        int lit = 0;       // segments 0 to lit - 1
        int heldPeak = -1; // the peak segment above them, or -1

        bool operator!= (const Segments& other) const noexcept
        {
            return lit != other.lit || heldPeak != other.heldPeak;
        }
    };

    Segments segments() const noexcept;

    std::atomic<float> level { 0.0f };
    std::atomic<float> peakLevel { 0.0f };
    std::atomic<int> holdCounter { 0 };
    Segments painted;
};

} // namespace grumvale
