#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstring>

namespace grumvale
{

// A whole-sample delay that keeps parallel paths aligned with a pitch
// shifter's latency. It moves blocks with two copies per channel instead of
// pushing and popping sample by sample. Its memory is set in `prepare` and
// `setMaximumDelayInSamples`; `setDelay` and `process` never allocate, and a
// new delay within the maximum reads the history the line already holds.
class AlignmentDelay
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        numChannels = std::max (1, (int) spec.numChannels);
        allocate();
    }

    // Grows the memory when needed (never on the audio thread) and clears the line.
    void setMaximumDelayInSamples (int samples)
    {
        maximumDelay = std::max (0, samples);
        delay = std::min (delay, maximumDelay);
        allocate();
    }

    void setDelay (float samples) noexcept { delay = std::clamp ((int) std::lround (samples), 0, maximumDelay); }
    float getDelay() const noexcept { return (float) delay; }
    int getMaximumDelayInSamples() const noexcept { return maximumDelay; }

    void reset() noexcept
    {
        storage.clear();
        writePosition = 0;
    }

    // Every channel of the buffer through the line, in place.
    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        const int channels = std::min (buffer.getNumChannels(), storage.getNumChannels());
        const int total = buffer.getNumSamples();
        if (channels == 0 || capacity <= delay)
            return;

        for (int done = 0; done < total;)
        {
            // A chunk never overwrites history it still has to read.
            const int length = std::min (total - done, capacity - delay);
            const int readPosition = (writePosition - delay + capacity) % capacity;

            for (int ch = 0; ch < channels; ++ch)
            {
                float* samples = buffer.getWritePointer (ch, done);
                float* ring = storage.getWritePointer (ch);
                copyInto (ring, writePosition, samples, length);
                copyOut (ring, readPosition, samples, length);
            }

            writePosition = (writePosition + length) % capacity;
            done += length;
        }
    }

private:
    // Room for the longest delay plus a block of headroom, so long blocks move in few chunks.
    static constexpr int headroom = 1024;

    void allocate()
    {
        capacity = maximumDelay + headroom;
        storage.setSize (numChannels, capacity, false, true, true);
        reset();
    }

    void copyInto (float* ring, int position, const float* source, int length) const noexcept
    {
        const int first = std::min (length, capacity - position);
        std::memcpy (ring + position, source, sizeof (float) * (size_t) first);
        std::memcpy (ring, source + first, sizeof (float) * (size_t) (length - first));
    }

    void copyOut (const float* ring, int position, float* destination, int length) const noexcept
    {
        const int first = std::min (length, capacity - position);
        std::memcpy (destination, ring + position, sizeof (float) * (size_t) first);
        std::memcpy (destination + first, ring, sizeof (float) * (size_t) (length - first));
    }

    juce::AudioBuffer<float> storage;
    int numChannels = 1;
    int maximumDelay = 0, delay = 0;
    int capacity = headroom;
    int writePosition = 0;
};

inline void delayPass (juce::AudioBuffer<float>& buffer, AlignmentDelay& line) noexcept { line.process (buffer); }

} // namespace grumvale
