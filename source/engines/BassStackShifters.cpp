/*
 * Builds shifter pairs and moves each layer's shifter through a state machine shared by two
 * threads. The audio thread owns `pair` and calls `acquire` and `setAside`. Other threads reach
 * the same pair only through `published`. `resetIdle` claims an idle shifter by swapping its state
 * to resetting before it resets it, so the two threads never work on one shifter at the same time.
 */
#include "engines/BassStackShifters.h"

#include <cmath>

namespace grumvale
{

int BassStackShifters::layerDelay (double rate, int quality) noexcept
{
    constexpr double fastSeconds = 0.02, highSeconds = 0.04;
    // For example, at 48000 Hz "Fast" gives 960 samples and "High" gives 1920.
    return (int) std::lround ((quality == 0 ? fastSeconds : highSeconds) * rate);
}

void BassStackShifters::prepare (float rate, int channels, int quality)
{
    sampleRate = rate;
    numChannels = channels;
    pair = make (quality);
    published.store (pair.get(), std::memory_order_release);
}

std::unique_ptr<BassStackShifters::Pair> BassStackShifters::make (int quality) const
{
    auto made = std::make_unique<Pair>();
    made->quality = quality;
    made->latency = layerDelay (sampleRate, quality);
    // The ratios 0.5 and 0.25 give one and two octaves down. Both shifters share the pair's
    // latency, so they line up.
    made->layer[0] = std::make_unique<SplicingPitchShifter> (sampleRate, numChannels, 0.5, made->latency);
    made->layer[1] = std::make_unique<SplicingPitchShifter> (sampleRate, numChannels, 0.25, made->latency);
    return made;
}

void BassStackShifters::install (std::unique_ptr<Pair>& replacement) noexcept
{
    std::swap (pair, replacement);
    // The release store lets a thread that loads `published` see the fully built pair. The old
    // pair goes back through `replacement`.
    published.store (pair.get(), std::memory_order_release);
}

void BassStackShifters::resetIdle() noexcept
{
    auto* current = published.load (std::memory_order_acquire);
    if (current == nullptr)
        return;

    for (size_t i = 0; i < 2; ++i)
    {
        int expected = Pair::idle;
        // Only an idle shifter is claimed; ready, running and resetting ones are left alone.
        if (current->state[i].compare_exchange_strong (expected, Pair::resetting, std::memory_order_acq_rel))
        {
            current->layer[i]->reset();
            current->state[i].store (Pair::ready, std::memory_order_release);
        }
    }
}

bool BassStackShifters::acquire (int layer) noexcept
{
    auto& state = pair->state[(size_t) layer];
    int current = state.load (std::memory_order_acquire);

    if (current == Pair::idle)
    {
        // Nobody reset it yet: it resumes, and the engine's warm-up keeps what it held out of the output.
        if (! state.compare_exchange_strong (current, Pair::running, std::memory_order_acq_rel))
            return false;
        // With nobody registered to reset set-aside shifters, the audio thread resets this one
        // itself.
        if (onShifterSetAside == nullptr)
            pair->layer[(size_t) layer]->reset();
        return true;
    }

    if (current == Pair::ready)
    {
        state.store (Pair::running, std::memory_order_relaxed);
        return true;
    }

    // A shifter that is still resetting gives false.
    return current == Pair::running;
}

void BassStackShifters::setAside (int layer) noexcept
{
    // The release store publishes the shifter's last writes to the thread that resets it.
    pair->state[(size_t) layer].store (Pair::idle, std::memory_order_release);
    if (onShifterSetAside != nullptr)
        onShifterSetAside();
}

} // namespace grumvale
