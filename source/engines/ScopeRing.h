#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace grumvale
{

// Waveform snapshots the audio thread publishes for the window: `NumRings`
// rings of 4096 samples written in step, sharing one write index. One writer,
// lock-free readers. The slots are relaxed atomics: a reader may see a slot
// of the block being written, which only affects one drawing.
template <int NumRings>
class ScopeRing
{
public:
    static constexpr int size = 4096;

    // Starts a block of writes at the published index.
    int beginWrite() const noexcept { return writeIndex.load (std::memory_order_relaxed); }

    void write (int ring, int slot, float sample) noexcept
    {
        const float published = std::isfinite (sample) ? std::clamp (sample, -1.0f, 1.0f) : 0.0f;
        rings[(size_t) ring][(size_t) slot].store (published, std::memory_order_relaxed);
    }

    static int next (int slot) noexcept { return (slot + 1) % size; }

    void publish (int slot) noexcept { writeIndex.store (slot); }

    // Single-ring convenience: the first min(count, 4096) samples times gain.
    void writeBlock (const float* source, int count, float gain) noexcept
    {
        static_assert (NumRings == 1);
        int slot = beginWrite();
        for (int i = 0; i < std::min (count, size); ++i, slot = next (slot))
            write (0, slot, gain * source[i]);
        publish (slot);
    }

    void clear() noexcept
    {
        for (auto& ring : rings)
            for (auto& slot : ring)
                slot.store (0.0f, std::memory_order_relaxed);
        writeIndex.store (0);
    }

    // The newest min(count, 4096) samples of one ring, oldest first.
    void copy (int ring, float* destination, int count) const noexcept
    {
        const int n = std::clamp (count, 0, size);
        int slot = ((writeIndex.load() - n) % size + size) % size;

        for (int i = 0; i < n; ++i, slot = next (slot))
            destination[i] = rings[(size_t) ring][(size_t) slot].load (std::memory_order_relaxed);
    }

    int publishedIndex() const noexcept { return writeIndex.load(); }

private:
    std::array<std::array<std::atomic<float>, (size_t) size>, (size_t) NumRings> rings {};
    std::atomic<int> writeIndex { 0 };
};

} // namespace grumvale
