#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace grumvale
{

// Shifts a bass band down by reading it back slower than it was written, as a
// tape played at a fraction of its speed: every partial keeps its level and
// lands at exactly the ratio of its frequency, with no analysis window and so
// no lower limit on the notes it serves. To keep pace with the input, the
// reading jumps ahead now and then by a stretch the signal repeats itself
// over, found by correlation, so that the seam falls between two alike
// periods; a new note makes the reading jump to the note's start, so that
// every note starts at the fixed delay.
//
// All channels read at the same places, which keeps a stereo image whole.
class SplicingPitchShifter
{
public:
    // `delay` is where a note's start comes out; the sustain that follows
    // lags it by up to a tenth of a second. Allocates; throws
    // std::invalid_argument for a ratio outside (0, 1).
    SplicingPitchShifter (double sampleRate, int numChannels, double ratio, int delay);

    // In place allowed; any block length.
    void process (const float* const* inputs, float* const* outputs, int numSamples) noexcept;
    void reset() noexcept;

    int getDelaySamples() const noexcept { return delay; }

private:
    struct Onset
    {
        int64_t start = 0;     // where the reading jumps to, a little before the detection
        int64_t detected = 0;
        double due = -1.0;     // when the jump is made; negative until the attack has been seen
    };

    void write (const float* const* inputs, int index) noexcept;
    void detectOnset (float guide) noexcept;
    void planOnsets (int64_t now) noexcept;
    void maybeJump (int64_t now) noexcept;
    float readAt (int channel, double position) const noexcept;
    void startSplice (double newPosition, int length) noexcept;
    double findJump (double position, int longest, bool forced) noexcept;
    void likeness (const std::vector<float>& ring, int64_t from, int length, int firstLag, int lastLag) noexcept;

    const double ratio;
    const int numChannels, delay;
    const int shortestJump, longestJump, firstTry, retryStep, matchLength, spliceLength, onsetSpliceLength, decimation;

    std::vector<std::vector<float>> rings;
    std::vector<float> guide, coarseGuide, fadeShape;  // the channels' mean, and its mean over each `decimation` samples
    std::vector<double> scores;  // `likeness`, lag by lag
    int64_t mask = 0, coarseMask = 0;
    int64_t written = 0;
    float coarseSum = 0.0f;

    double position = 0.0, incomingPosition = 0.0;  // in input samples since the reset
    int spliceRemaining = 0, spliceTotal = 0;
    int nextTry = 0;  // the lag behind `delay` at which the next jump is looked for

    std::array<Onset, 8> onsets {};
    int onsetCount = 0;
    float peakEnvelope = 0.0f, slowEnvelope = 0.0f;
    const float peakRelease, slowCoefficient;
    const int attackLength, onsetHoldOff, preRoll;
    int holdOff = 0;
    bool armed = true;
};

} // namespace grumvale
