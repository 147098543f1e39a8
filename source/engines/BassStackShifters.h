#pragma once

#include "dsp/SplicingPitchShifter.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace grumvale
{

// The Bass Stack's pair of splicing shifters (one and two octaves down) across
// threads. A pair for a quality is built off the audio thread and put in
// between blocks. A layer takes its shifter when it starts and sets it aside
// when it stops; a set-aside shifter is reset off the audio thread
// (`resetIdle`), so that it starts from silence the next time. Without anyone
// to reset it, a taken shifter is reset as it is taken.
class BassStackShifters
{
public:
    // A pair of shifters for one quality.
    struct Pair
    {
        enum State : int
        {
            ready,
            running,
            idle,
            resetting
        };

        std::array<std::unique_ptr<SplicingPitchShifter>, 2> layer; // one and two octaves down
        std::array<std::atomic<int>, 2> state { { ready, ready } };
        int quality = 0;
        int latency = 0;
    };

    // The delay both layers come out at, which only the quality and the rate set.
    static int layerDelay (double sampleRate, int quality) noexcept;

    // While no block runs: the rate and channels pairs are built for, and a
    // first pair for `quality`.
    void prepare (float sampleRate, int numChannels, int quality);

    // Any thread but the audio thread, never during `prepare`: a pair for the
    // prepared rate and channels. Unsupported rates give silent shifters.
    std::unique_ptr<Pair> make (int quality) const;

    // Audio thread, between blocks: puts `replacement` in and hands the old
    // pair back through it.
    void install (std::unique_ptr<Pair>& replacement) noexcept;

    // Any thread but the audio thread: resets the shifters the audio thread
    // has set aside. Cheap when there are none.
    void resetIdle() noexcept;

    // Hands the reset of set-aside shifters to someone who calls `resetIdle`;
    // `shifterSetAside` is called on the audio thread each time one is set
    // aside, so it must neither wait nor allocate.
    void resetIdleElsewhere (std::function<void()> shifterSetAside) { onShifterSetAside = std::move (shifterSetAside); }

    // Audio thread: a layer's shifter for it to run, false while it is being
    // reset; and the shifter set aside again.
    bool acquire (int layer) noexcept;
    void setAside (int layer) noexcept;

    bool hasPair() const noexcept { return pair != nullptr && pair->layer[0] != nullptr; }
    SplicingPitchShifter& shifter (int layer) noexcept { return *pair->layer[(size_t) layer]; }
    int getQuality() const noexcept { return pair->quality; }
    int getLatency() const noexcept { return pair->latency; }

private:
    float sampleRate = 44100.0f;
    int numChannels = 1;
    std::unique_ptr<Pair> pair;
    std::atomic<Pair*> published { nullptr }; // for resetIdle
    std::function<void()> onShifterSetAside;
};

} // namespace grumvale
