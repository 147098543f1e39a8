#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace grumvale
{

// Finds where plucks start. A pluck is plainest above the bass's partials,
// where the string's attack sounds and a sustained note has little; a soft
// note out of silence shows only in the whole level. The detector follows
// the energy of the band from 1 to 5 kHz and of the whole input, and calls a
// pluck where either leaps well above the highest it has been over the last
// few periods of a low note and above anything it reached over the last
// quarter second, where partials of two notes beating against each other
// rise and fall on their own; both only since the last pluck settled, so a
// re-plucked note counts as soon as it is plucked, not once the note before
// has died away. A soft re-pluck shows only in the note's power, which it
// doubles within a few milliseconds. From there the detector looks back to
// where the rise began, which is where the pluck starts.
class OnsetDetector
{
public:
    OnsetDetector (double sampleRate, int numChannels);
    void reset() noexcept;

    // Takes sample `index` of every channel (already finite); true when a
    // pluck has just been found, its start then in `lastStart()`.
    bool push (const float* const* inputs, int index) noexcept;

    // Where the last pluck found starts, in samples since the reset.
    int64_t lastStart() const noexcept { return start; }

private:
    // An energy followed closely, the highest it reached in each millisecond
    // of the last 250, and its recent values to look back on.
    class Energy
    {
    public:
        Energy (double sampleRate, double seconds);
        void reset() noexcept;
        void push (float value) noexcept;
        float current() const noexcept { return followed; }
        // The highest over the milliseconds from a few to `oldest` ago, and
        // from a few to `longest` ago; they change only as the milliseconds turn.
        void highestSince (int oldest, int longest, float& recentHighest, float& longer) noexcept;
        // The highest of the youngest millisecond that the leaps are measured against.
        float youngestCounted() const noexcept;
        // The first of the latest samples since the energy last stood at or below `threshold`.
        int64_t riseStart (float threshold) const noexcept;

    private:
        const float coefficient;
        const int bucketLength;
        float followed = 0.0f;
        std::vector<float> buckets, recent;
        int bucket = 0, bucketFill = 0;
        int64_t count = 0;
        float highest = 0.0f, longerHighest = 0.0f;
        int highestOldest = -1, highestLongest = -1; // what they were found for; -1 once the milliseconds turn
    };

    // The input's power over the last 25 ms, longer than a bass note's
    // period so that it holds still on a steady note, taken each millisecond.
    // A re-plucked note that shows nothing above its partials still shows
    // here: its power doubles within a few milliseconds, out of the dip its
    // predecessor's release leaves or over that note's decay.
    class NoteLevel
    {
    public:
        explicit NoteLevel (double sampleRate);
        void reset() noexcept;
        // True when a millisecond has ended and a new value is ready.
        bool push (float energy) noexcept;
        // Whether the newest value has doubled within a few milliseconds and
        // reached half the highest since `oldest` milliseconds ago; if so,
        // how many milliseconds ago the rise began.
        bool rises (int oldest, int& begunAgo) const noexcept;

    private:
        float ago (int milliseconds) const noexcept;
        const int millisecond;
        std::vector<float> sums, levels; // per millisecond, newest at `newest`
        float sum = 0.0f;
        int filled = 0, newest = 0;
    };

    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double process (double x, double& z1, double& z2) const noexcept
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    bool leaps (Energy& e, float floor, float factor) noexcept;

    Biquad highPass, lowPass;
    std::vector<std::array<double, 4>> states; // per channel: the two filters' delays
    Energy band, whole;
    NoteLevel level;
    const int millisecond, shortestGap, settling;
    int sinceOnset = 0;
    int64_t count = 0, start = 0;
};

} // namespace grumvale
