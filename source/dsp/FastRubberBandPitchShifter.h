#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace RubberBand
{
class RubberBandStretcher;
}

namespace grumvale
{

// Turns Rubber Band's real-time stretcher, which takes and gives audio in
// bursts of its own, into a block processor: exactly as many samples out as
// in, in place if wanted, at a constant delay.
//
// The constant delay comes from a cushion: each output ring starts holding a
// fixed run of silence as long as the stretcher ever lags behind its input,
// so delivery never runs dry and the delivered stream is the stretcher's
// output shifted by that cushion, from the first sample on.
class FastRubberBandPitchShifter
{
public:
    static constexpr int maxBlockSize = 8192;

    // Throws std::invalid_argument for values out of range and
    // std::runtime_error when the stretcher cannot be set up.
    FastRubberBandPitchShifter (int sampleRate, size_t numChannels, float pitchRatio, int quality);
    ~FastRubberBandPitchShifter();

    void process (const float* const* inputs, float* const* outputs, int numSamples) noexcept;
    void reset();

    // Delay of the delivered stream against the input, in samples.
    int getLatencySamples() const noexcept { return latency; }

    size_t getChunkSize() const noexcept { return chunkSize; }
    size_t getLatencyGuess() const noexcept { return latencyGuess; }
    int getOptions() const noexcept { return options; }

    static int optionsFor (int quality, int sampleRate) noexcept;

    // The delay an instance for this combination reports, measured now if it
    // has not been yet, so that a later construction finds it ready; 0 for a
    // rate the shifter refuses.
    static int measuredLatency (int sampleRate, float pitchRatio, int quality);

private:
    enum class Calibration
    {
        measure,
        skip
    };

    FastRubberBandPitchShifter (int sampleRate, size_t numChannels, float pitchRatio, int quality, Calibration);

    // The rate the stretcher is told, which sets the length of its window.
    static int stretcherRateFor (int quality, int sampleRate) noexcept;
    static int deliveredDelayFor (int sampleRate, float pitchRatio, int quality);

    // A plain single-thread ring of samples.
    class SampleRing
    {
    public:
        void allocate (size_t capacity);
        void clear() noexcept { readIndex = writeIndex = held = 0; }
        void writeZeros (size_t count) noexcept;
        void write (const float* source, size_t count) noexcept;
        size_t read (float* destination, size_t count) noexcept;
        void discard (size_t count) noexcept;
        size_t size() const noexcept { return held; }
        size_t space() const noexcept { return storage.size() - held; }

    private:
        std::vector<float> storage;
        size_t readIndex = 0, writeIndex = 0, held = 0;
    };

    void processChunk (int offset, int length) noexcept;
    void drain() noexcept;
    size_t warmUp();
    size_t longestHold();
    size_t feedSilence (size_t count);
    int measureDeliveredDelay();

    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    int sampleRate;
    size_t numChannels;
    float pitchRatio;
    int options;
    size_t chunkSize;
    size_t latencyGuess;
    size_t cushion = 0;
    size_t ringCapacity = 0;
    int latency = 0;

    std::vector<SampleRing> rings;
    std::vector<std::vector<float>> scratch;
    std::vector<const float*> inputPointers, feedPointers;
    std::vector<float*> outputPointers, scratchPointers;
    size_t pendingDrop = 0;  // samples to skip after an underrun, keeping the delay constant
};

} // namespace grumvale
