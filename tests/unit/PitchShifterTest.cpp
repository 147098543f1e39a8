/*
 * Drives the pitch shifter through process, which takes arrays of channel pointers and a sample
 * count, using synthetic bass tones. The tests cover call limits and null input, constructor
 * validation, chunk size and latency by rate and quality, tuning and sideband level, gapless
 * output, note timing against the reported latency, independence from host block size, and
 * allocation during processing. The helpers build tones whose harmonic h has amplitude 1/h, gate
 * them into notes, and pass a mono vector through in host-sized blocks in place. Shifters are
 * built per case and fed a whole signal, so each result depends on the full call sequence from
 * construction.
 */
#include "dsp/FastRubberBandPitchShifter.h"
#include "support/AllocationCounter.h"
#include "support/Analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{
using grumvale::FastRubberBandPitchShifter;
constexpr double twoPi = 6.283185307179586;

std::vector<float> harmonicTone (double f0, int harmonics, double rate, double seconds, float amplitude)
{
    // The length truncates seconds times rate, for example 0.2 s at 44100 Hz gives 8820 samples.
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin (twoPi * f0 * h * (double) i / rate) / h;
        x[i] = amplitude * (float) v;
    }
    return x;
}

// Smooth 0.3 s notes of a bass tone (raised-cosine envelopes), one every 0.6 s.
std::vector<float> gatedTone (double f0, double rate, double seconds)
{
    auto x = harmonicTone (f0, 4, rate, seconds, 0.3f);
    for (size_t i = 0; i < x.size(); ++i)
    {
        // t is the position within each 0.6 s cycle. The first 0.3 s gets a raised cosine that
        // rises from 0 to 1 at 0.15 s and falls back to 0, and the rest is silent.
        const double t = std::fmod ((double) i / rate, 0.6);
        x[i] *= (float) (t < 0.3 ? 0.5 - 0.5 * std::cos (twoPi * t / 0.3) : 0.0);
    }
    return x;
}

// Mono signal through the shifter in host blocks, in place.
std::vector<float> shift (FastRubberBandPitchShifter& shifter, std::vector<float> x, int block)
{
    // When the length is not a multiple of block, the last call is shorter: 7 s at 44100 Hz is
    // 308700 samples, so with 512-sample blocks the last block holds 476.
    for (size_t start = 0; start < x.size(); start += (size_t) block)
    {
        float* channel = x.data() + start;
        // The same pointer serves as input and output, so every test here processes in place.
        shifter.process (&channel, &channel, (int) std::min ((size_t) block, x.size() - start));
    }
    return x;
}
} // namespace

TEST (PitchShifter, ProcessesUpTo8192SamplesAndOtherwiseGivesSilence)
{
    FastRubberBandPitchShifter shifter (44100, 1, 0.5f, 0);
    auto tone = harmonicTone (220.0, 1, 44100.0, 0.2, 0.5f);

    // 8193 is one past the largest count processed. Filling with 7 first shows whether every
    // sample was overwritten with zero.
    std::vector<float> out (8193, 7.0f);
    float* outPtr = out.data();
    const float* inPtr = tone.data();
    shifter.process (&inPtr, &outPtr, 8193);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; })) << "8193 samples";

    std::fill (out.begin(), out.end(), 7.0f);
    shifter.process (&inPtr, &outPtr, 0);
    EXPECT_EQ (out[0], 7.0f) << "a 0-sample call writes nothing";

    shifter.process (nullptr, &outPtr, 100);
    EXPECT_TRUE (std::all_of (out.begin(), out.begin() + 100, [] (float v) { return v == 0.0f; })) << "null input";

    // The 0.2 s tone holds 8820 samples, enough for this full 8192-sample call.
    shifter.process (&inPtr, &outPtr, 8192);
    EXPECT_GT (*std::max_element (out.begin(), out.begin() + 8192), 0.1f) << "8192 samples are shifted";
}

TEST (PitchShifter, RejectsInvalidConstructionValues)
{
    struct Case
    {
        int rate;
        size_t channels;
        float ratio;
    };
    // Each case sits outside an accepted range: rate 0, negative or 384001, 0 or 33 channels, and
    // ratio 0, 8.5, negative or NaN.
    const Case cases[] = { { 0, 1, 0.5f }, { -50, 1, 0.5f }, { 384001, 1, 0.5f }, { 44100, 0, 0.5f }, { 44100, 33, 0.5f },
                           { 44100, 1, 0.0f }, { 44100, 1, 8.5f }, { 44100, 1, -1.0f }, { 44100, 1, NAN } };

    for (const auto& c : cases)
    {
        try
        {
            // Reaching the next line means the constructor returned instead of throwing.
            FastRubberBandPitchShifter shifter (c.rate, c.channels, c.ratio, 0);
            ADD_FAILURE() << "no exception for " << c.rate << " Hz, " << c.channels << " ch, ratio " << c.ratio;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "Invalid parameters for FastRubberBandPitchShifter");
        }
    }
}

// A monitoring bass player lives with the delay: at no rate may either
// quality delay the two-octave layer, the longer of the two, by more than the
// plug-in has always reported there, and the fast quality stays within 70 ms.
TEST (PitchShifter, ChunkSizeLatencyGuessAndLongestDelayFollowTheRateAndQuality)
{
    struct Case
    {
        int rate, quality;
        size_t chunk, guess;
        double longestMs;
    };
    // The latency guess is rate / 50 in every row, for example 48000 / 50 = 960. The chunk is 256
    // at 22050 Hz, 512 from 44100 to 96000 Hz, and 1024 at 192000 Hz.
    const Case cases[] = {
        { 22050, 0, 256, 441, 265.0 },   { 22050, 1, 256, 441, 482.0 },   { 44100, 0, 512, 882, 70.0 },
        { 44100, 1, 512, 882, 138.2 },   { 48000, 0, 512, 960, 70.0 },    { 48000, 1, 512, 960, 133.6 },
        { 88200, 0, 512, 1764, 70.0 },   { 88200, 1, 512, 1764, 70.8 },   { 96000, 0, 512, 1920, 66.1 },
        { 96000, 1, 512, 1920, 67.2 },   { 192000, 0, 1024, 3840, 66.1 }, { 192000, 1, 1024, 3840, 132.2 },
    };

    for (const auto& c : cases)
    {
        FastRubberBandPitchShifter shifter (c.rate, 2, 0.25f, c.quality);
        EXPECT_EQ (shifter.getChunkSize(), c.chunk) << c.rate;
        EXPECT_EQ (shifter.getLatencyGuess(), c.guess) << c.rate;
        EXPECT_EQ (shifter.getOptions(), 0x20110001) << "finer engine, short window, real time, one thread";
        EXPECT_GT (shifter.getLatencySamples(), 0);
        // Converts the reported latency to milliseconds. At 48000 Hz and quality 0 that allows at
        // most 3360 samples.
        EXPECT_LE (1000.0 * shifter.getLatencySamples() / c.rate, c.longestMs) << c.rate << " q" << c.quality;
    }
}

TEST (PitchShifter, ShiftsBassTonesInTuneWithCleanSidebands)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int quality : { 0, 1 })
        {
            for (float ratio : { 0.5f, 0.25f })
            {
                SCOPED_TRACE (std::to_string ((int) rate) + " Hz, quality " + std::to_string (quality) + ", ratio "
                              + std::to_string (ratio));
                FastRubberBandPitchShifter shifter ((int) rate, 1, ratio, quality);
                const auto out = shift (shifter, harmonicTone (110.0, 8, rate, 7.0, 0.15f), 512);

                // Skips the first second, which holds the silent lead-in and the shifter settling,
                // so only the steady tone is analysed.
                const int start = (int) (1.0 * rate);
                const auto s = analysis::spectrum (out.data() + start, (int) out.size() - start, rate);
                const double target = 110.0 * ratio;

                // The shifted fundamental is 55 or 27.5 Hz and must be found within 0.25 Hz.
                EXPECT_NEAR (s.peakFrequency (target - 2.0, target + 2.0), target, 0.25);
                const double peak = s.peakMagnitude (target - 1.0, target + 1.0);
                // Takes the louder of the peaks 3 to 6 Hz either side of the target. Below -36 dB,
                // the sideband stays under about 1.6% of the peak's magnitude.
                const double sideband = std::max (s.peakMagnitude (target - 6.0, target - 3.0),
                                                  s.peakMagnitude (target + 3.0, target + 6.0));
                // The library's short-window sets leave sidebands whose level
                // depends on how the tone falls on its hop grid: -39 to -60 dB
                // at 44.1 kHz one octave down. A smeared shift sits near 0 dB.
                EXPECT_LT (20.0 * std::log10 (sideband / peak), -36.0);
            }
        }
    }

    // A pure 220 Hz sine must come out at 110 and 55 Hz. The search range of 20 to 1000 Hz would
    // show a wrong octave.
    FastRubberBandPitchShifter down (44100, 1, 0.5f, 0), twoDown (44100, 1, 0.25f, 0);
    const auto sine = harmonicTone (220.0, 1, 44100.0, 4.0, 0.5f);
    const auto one = shift (down, sine, 512), two = shift (twoDown, sine, 512);
    EXPECT_NEAR (analysis::spectrum (one.data() + 44100, 3 * 44100, 44100.0).peakFrequency (20, 1000), 110.0, 0.25);
    EXPECT_NEAR (analysis::spectrum (two.data() + 44100, 3 * 44100, 44100.0).peakFrequency (20, 1000), 55.0, 0.25);
}

TEST (PitchShifter, DeliversAGaplessStreamOnceItHasStarted)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int quality : { 0, 1 })
        {
            for (int block : { 32, 512, 4096 })
            {
                SCOPED_TRACE (std::to_string ((int) rate) + " Hz, quality " + std::to_string (quality) + ", block "
                              + std::to_string (block));
                FastRubberBandPitchShifter shifter ((int) rate, 1, 0.5f, quality);
                const auto out = shift (shifter, harmonicTone (220.0, 1, rate, 3.0, 0.5f), block);

                // The output begins with the latency lead-in, which is silent, so checking starts
                // at the first nonzero sample.
                const auto first = (size_t) (std::find_if (out.begin(), out.end(), [] (float v) { return v != 0.0f; })
                                             - out.begin());
                ASSERT_LT (first, out.size());

                // The output is a 110 Hz sine of about the input's level; a
                // gap or a splice would step far beyond its steepest slope.
                const float steepest = (float) (twoPi * 110.0 * 0.5 / rate);
                // The steepest slope is the largest per-sample change of a 110 Hz sine of
                // amplitude 0.5, about 0.0072 at 48 kHz.
                int zeroRun = 0, longestZeroRun = 0;
                float biggestStep = 0.0f;
                for (size_t i = first + 1; i < out.size(); ++i)
                {
                    zeroRun = out[i] == 0.0f ? zeroRun + 1 : 0;
                    longestZeroRun = std::max (longestZeroRun, zeroRun);
                    biggestStep = std::max (biggestStep, std::abs (out[i] - out[i - 1]));
                }
                // A run of one allows a single exact zero near a crossing, but two zeros in a row
                // count as a gap.
                EXPECT_LT (longestZeroRun, 2);
                // A splice would jump far beyond four times the steepest slope, which is about
                // 0.029 at 48 kHz.
                EXPECT_LT (biggestStep, 4.0f * steepest);
            }
        }
    }
}

TEST (PitchShifter, TheLayerLagsTheInputByTheReportedLatencyThroughout)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (float ratio : { 0.5f, 0.25f })
        {
            SCOPED_TRACE (std::to_string ((int) rate) + " Hz, ratio " + std::to_string (ratio));
            const auto in = gatedTone (110.0, rate, 10.0);
            FastRubberBandPitchShifter shifter ((int) rate, 1, ratio, 0);
            const auto out = shift (shifter, in, 512);
            const double latency = shifter.getLatencySamples();

            // Where each note's energy lands moves with how the note meets the
            // library's hop grid: by a few milliseconds one octave down, by
            // tens of milliseconds two octaves down, where the library smears
            // onsets over its long windows. On average the notes land at the
            // reported latency.
            const double spread = ratio == 0.5f ? 0.008 : 0.05;
            const double averageTolerance = ratio == 0.5f ? 0.0015 : 0.01;
            // The margin widens the output window by 0.15 s on each side, so a smeared note's
            // energy stays inside it.
            const auto period = (size_t) (0.6 * rate), note = (size_t) (0.3 * rate), margin = note / 2;
            double sum = 0.0;
            int notes = 0;
            // Starts at the second note, which already lies past the lead-in. It stops while a
            // later window would still fit inside the output.
            for (size_t start = period; start + period + (size_t) latency < in.size(); start += period)
            {
                const auto outStart = start + (size_t) latency;
                // The lag is the distance between the energy centroid of each output note and that
                // of the input note.
                const double lag = analysis::energyCentroid (out, outStart - margin, outStart + note + margin)
                                   - analysis::energyCentroid (in, start, start + note);
                EXPECT_NEAR (lag, latency, spread * rate) << "note at " << (double) start / rate << " s";
                sum += lag;
                ++notes;
            }
            // The mean lag uses a tighter tolerance than each single note.
            EXPECT_NEAR (sum / notes, latency, averageTolerance * rate);
        }
    }
}

TEST (PitchShifter, TheHostBlockSizeDoesNotMoveTheOutput)
{
    const auto in = gatedTone (82.41, 48000.0, 3.0);
    FastRubberBandPitchShifter reference (48000, 1, 0.25f, 1);
    // The reference is taken with 4096-sample blocks. The vector comparison below is exact, so the
    // other block sizes, including the 8192 maximum, must give bit-identical output.
    const auto expected = shift (reference, in, 4096);

    for (int block : { 32, 1000, 8192 })
    {
        FastRubberBandPitchShifter shifter (48000, 1, 0.25f, 1);
        EXPECT_EQ (shift (shifter, in, block), expected) << "block " << block;
    }
}

// The stretcher configures itself for the rate it is told, which differs by
// quality and rate, so each combination is checked.
TEST (PitchShifter, ProcessAllocatesNothing)
{
    // Without the plain allocator nothing can be counted, so the whole test is skipped.
    if (! AllocationCounter::available())
        GTEST_SKIP() << "allocation counting needs the plain allocator";
    for (int rate : { 44100, 48000, 96000 })
        for (int quality : { 0, 1 })
            for (float ratio : { 0.5f, 0.25f })
            {
                SCOPED_TRACE (std::to_string (rate) + " Hz, quality " + std::to_string (quality) + ", ratio " + std::to_string (ratio));
                FastRubberBandPitchShifter shifter (rate, 2, ratio, quality);
                std::vector<float> left (512), right (512);
                float* channels[] = { left.data(), right.data() };

                // Counting starts after construction and buffer setup, so only the 200 process
                // calls, 102400 samples per channel, are counted.
                AllocationCounter counter;
                for (int block = 0; block < 200; ++block)
                {
                    // The phase comes from the absolute sample index, so the sine runs on across
                    // block boundaries without a jump.
                    for (int i = 0; i < 512; ++i)
                        left[(size_t) i] = right[(size_t) i] = 0.3f * (float) std::sin (twoPi * 100.0 * (block * 512 + i) / rate);
                    shifter.process (channels, channels, 512);
                }
                EXPECT_EQ (counter.count(), 0u);
            }
}
