/*
 * Tests the Bass Stack engine, which adds a layer one octave below the input, two octaves below or
 * both, on its own through BassStackFixture and inside the plug-in through ProcessorHarness. The
 * fixture sets mix, octave and quality before prepare, since prepare builds the shifters for the
 * requested quality, and run then processes a mono vector in place in 512-sample blocks. notes and
 * averageNoteDelay measure where plucked notes are first heard in the output against the input, so
 * the tests can hold each layer to getLatencySamples. Other tests cover gains, waking after sleep,
 * quality swaps, which layers run, high rates, switching clicks and the single latency the plug-in
 * reports.
 */
#include "engines/BassStackEngine.h"
#include "support/Analysis.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;

struct BassStackFixture
{
    // Quality 0 is the one with less delay, as the quality swap test shows.
    explicit BassStackFixture (float octave, int quality = 0)
    {
        engine.setMixPercent (100.0f);
        engine.setOctave (octave);
        engine.requestQuality (quality);
        // One channel at 44.1 kHz, in blocks of at most 512.
        engine.prepare ({ rate, (juce::uint32) block, 1 });
    }

    std::vector<float> run (const std::vector<float>& input)
    {
        std::vector<float> out (input);
        for (size_t start = 0; start < out.size(); start += block)
        {
            float* channel = out.data() + start;
            // The piece points into the vector without copying, so processing writes the result
            // back; the last piece may be shorter, as 4 s at 44.1 kHz gives 344 full blocks and
            // one of 272.
            juce::AudioBuffer<float> piece (&channel, 1, (int) std::min ((size_t) block, out.size() - start));
            engine.process (piece);
        }
        return out;
    }

    grumvale::BassStackEngine engine;
};

std::vector<float> tone (double frequency, double seconds, float amplitude = 0.4f)
{
    const auto buffer = testsignals::sine (1, (int) (seconds * rate), frequency, rate, amplitude);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

// Plucked 0.3 s notes of a 110 Hz bass tone, one every 0.6 s.
std::vector<float> notes (double seconds)
{
    std::vector<float> x ((size_t) (seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The phase is the time within the current 0.6 s period, so every note starts at a
        // multiple of 0.6 s.
        const double t = (double) i / rate, phase = std::fmod (t, 0.6);
        double v = 0.0;
        for (int h = 1; h <= 4; ++h)
            v += std::sin (6.283185307179586 * 110.0 * h * t) / h;
        // Partials 1 to 4 at 1/h amplitude, a 2 ms linear rise, an exponential decay with a 0.15 s
        // time constant, then silence for the second half of each period.
        x[i] = (float) (phase < 0.3 ? 0.3 * v * std::min (1.0, phase / 0.002) * std::exp (-phase / 0.15) : 0.0);
    }
    return x;
}

// Average delay of where the notes are first heard, output against input.
double averageNoteDelay (const std::vector<float>& in, const std::vector<float>& out, int latency)
{
    // At 44.1 kHz the period is 26460 samples, a note 13230 and the onset window 220.
    const auto period = (size_t) (0.6 * rate), note = (size_t) (0.3 * rate), window = (size_t) (0.005 * rate);
    double sum = 0.0;
    int count = 0;
    // The first note is skipped so that start minus half a note cannot fall below zero, and the
    // loop stops while the latency-shifted window still fits; each output window is the input's
    // window moved by the latency.
    for (size_t start = period; start + period + (size_t) latency < in.size(); start += period, ++count)
        sum += analysis::envelopeOnset (out, start + (size_t) latency - note / 2, start + (size_t) latency + note,
                                        window)
               - analysis::envelopeOnset (in, start - note / 2, start + note, window);
    // With no whole note in the input, count stays 0 and the division is by zero, so inputs must
    // span at least two periods plus the latency.
    return sum / count;
}

double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    // Samples before `from` are left out so that the settling at the start does not count.
    return std::sqrt (sum / (double) (x.size() - from));
}
} // namespace

TEST (BassStack, OneOctaveDownArrivesAtTheEngineLatency)
{
    BassStackFixture stack (0.0f);
    const auto out = stack.run (tone (220.0, 4.0));
    // Seconds 1 to 4 are analysed, after the layer has settled.
    const auto s = analysis::spectrum (out.data() + (int) rate, 3 * (int) rate, rate);
    // A 220 Hz input one octave down gives 110 Hz, held to within 0.25 Hz.
    EXPECT_NEAR (s.peakFrequency (20.0, 1000.0), 110.0, 0.25);

    const auto in = notes (10.0);
    BassStackFixture timed (0.0f);
    const auto layer = timed.run (in);
    // 0.002 times the rate allows 88.2 samples either way.
    EXPECT_NEAR (averageNoteDelay (in, layer, timed.engine.getLatencySamples()), timed.engine.getLatencySamples(),
                 0.002 * rate);
}

TEST (BassStack, BothOctavesAreTheSumOfTheLayersAlignedAtTheLatency)
{
    const auto in = notes (10.0);
    BassStackFixture one (0.0f), two (1.0f), both (2.0f);
    // Three separate engines hear the same input, so the both-octaves output can be checked sample
    // by sample against the two single layers.
    const auto a = one.run (in), b = two.run (in), sum = both.run (in);

    float worst = 0.0f;
    for (size_t i = 0; i < in.size(); ++i)
        worst = std::max (worst, std::abs (sum[i] - (a[i] + b[i])));
    EXPECT_LT (worst, 1e-5f);

    const int latency = both.engine.getLatencySamples();
    EXPECT_NEAR (averageNoteDelay (in, a, latency), latency, 0.002 * rate) << "one octave down";
    EXPECT_NEAR (averageNoteDelay (in, b, latency), latency, 0.002 * rate) << "two octaves down";
}

TEST (BassStack, InputGainFeedsTheShiftersAndOutputGainScalesLayersAndScope)
{
    const auto in = tone (220.0, 3.0, 0.2f);

    BassStackFixture plain (0.0f), louder (0.0f), quieter (0.0f);
    louder.engine.setInputGainDb (6.0f);
    quieter.engine.setOutputGainDb (-6.0f);
    const auto reference = plain.run (in), boosted = louder.run (in), cut = quieter.run (in);
    const auto settled = (size_t) rate;

    // +6 dB of input gain is about twice the amplitude, and -6 dB of output gain about half.
    EXPECT_NEAR (rms (boosted, settled) / rms (reference, settled), 2.0, 0.1);
    EXPECT_NEAR (rms (cut, settled) / rms (reference, settled), 0.5, 0.02);

    std::vector<float> scopeFull (4096), scopeCut (4096);
    // Each scope copy takes the last 4096 samples of the one-octave layer's ring, so the halved
    // peak shows the scope is fed after the output gain.
    plain.engine.copyScope (grumvale::BassStackEngine::oneOctaveRing, scopeFull.data(), 4096);
    quieter.engine.copyScope (grumvale::BassStackEngine::oneOctaveRing, scopeCut.data(), 4096);
    const auto peak = [] (const std::vector<float>& x)
    {
        return std::abs (
            *std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    };
    EXPECT_NEAR (peak (scopeCut) / peak (scopeFull), 0.5, 0.03);
}

TEST (BassStack, AWokenStackPlaysNothingOfWhatItHeardBeforeSleeping)
{
    BassStackFixture stack (0.0f);
    stack.run (tone (220.0, 1.0));

    // The mix goes down while the tone plays; the chain stops calling the
    // engine once it has faded out.
    stack.engine.setMixPercent (0.0f);
    // Silent-mix blocks run one at a time until the engine reports itself inactive, as the chain
    // would then stop calling it.
    while (stack.engine.isActive())
        stack.run (tone (220.0, (double) block / rate));

    stack.engine.setMixPercent (100.0f);
    // One second beyond the latency, so anything still held in the delay lines from before
    // sleeping would be heard.
    const auto out = stack.run (std::vector<float> ((size_t) (stack.engine.getLatencySamples() + rate), 0.0f));
    const auto loudest = std::max_element (out.begin(), out.end(),
                                           [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_LT (std::abs (*loudest), 1e-3f) << "at " << loudest - out.begin();
}

// The way the plug-in switches quality: the requested quality's shifters
// are built apart and put in between blocks, handing the old ones back.
TEST (BassStack, QualityChangesInstallNewShiftersAndTheirLatency)
{
    grumvale::BassStackEngine stack;
    stack.requestQuality (1);
    // The request comes before prepare, so prepare builds quality 1 shifters.
    stack.prepare ({ rate, (juce::uint32) block, 2 });
    const int highLatency = stack.getLatencySamples();
    EXPECT_EQ (highLatency, grumvale::BassStackEngine::layerDelay (rate, 1));
    EXPECT_EQ (stack.getShifterQuality(), 1);

    stack.requestQuality (0);
    EXPECT_EQ (stack.getShifterQuality(), 1) << "a request alone builds nothing";
    // makeShifters builds a pair for the requested quality outside the engine, and installShifters
    // swaps it in, leaving the old pair in `replacement`.
    auto replacement = stack.makeShifters (stack.getQuality());
    stack.installShifters (replacement);
    EXPECT_LT (stack.getLatencySamples(), highLatency) << "Fast plays with less delay";
    EXPECT_EQ (stack.getShifterQuality(), 0);
    ASSERT_NE (replacement, nullptr);
    EXPECT_EQ (replacement->quality, 1) << "the old pair comes back to be freed off the audio thread";
}

TEST (BassStack, EmptyBlocksChangeNothingAndTheHighestRatesStillGiveTheOctave)
{
    BassStackFixture stack (0.0f);
    stack.run (tone (220.0, 0.2));
    std::vector<float> before (64), after (64);
    // A copy of ring 0 taken before and after an empty block must match, so a zero-length block
    // writes nothing to the scope.
    stack.engine.copyScope (0, before.data(), 64);

    juce::AudioBuffer<float> empty (1, 0);
    stack.engine.process (empty);
    stack.engine.copyScope (0, after.data(), 64);
    EXPECT_EQ (before, after);

    // 96 kHz oversampled eight times.
    constexpr double fastest = 768000.0;
    grumvale::BassStackEngine stack768;
    stack768.setMixPercent (100.0f);
    stack768.prepare ({ fastest, 4096, 2 });
    // At 768 kHz the quality 0 latency must still equal layerDelay for that rate.
    EXPECT_EQ (stack768.getLatencySamples(), grumvale::BassStackEngine::layerDelay (fastest, 0));
    auto signal = testsignals::sine (2, (int) fastest / 2, 220.0, fastest);
    for (int start = 0; start < signal.getNumSamples(); start += 4096)
    {
        // Each piece refers into `signal` at `start`, so the whole signal is processed in place,
        // 4096 samples at a time.
        juce::AudioBuffer<float> piece (signal.getArrayOfWritePointers(), 2, start,
                                        std::min (4096, signal.getNumSamples() - start));
        stack768.process (piece);
    }
    // The last eighth of a second, 96000 samples, is analysed after the shifter has settled.
    const int tail = (int) fastest / 8;
    const auto s = analysis::spectrum (signal.getReadPointer (0, signal.getNumSamples() - tail), tail, fastest);
    EXPECT_NEAR (s.peakFrequency (50.0, 500.0), 110.0, 0.5);
}

TEST (BassStackInThePlugin, EightTimesOversamplingWithLargeHostBlocksStillGivesTheOctave)
{
    ProcessorHarness harness;
    // Oversample choice 3 with 2048-sample host blocks, so the engine gets the largest blocks the
    // plug-in makes.
    harness.setPlain ("oversample", 3.0f);
    harness.setPlain ("bassStackMix", 100.0f);
    harness.setPlain ("bassStackSolo", 1.0f);
    harness.prepare (rate, 2048);

    const int latency = harness.processor.getLatencySamples();
    const auto out = harness.run (testsignals::sine (2, latency + 4 * (int) rate, 220.0, rate, 0.4f), 2048);
    const auto s = analysis::spectrum (out.getReadPointer (0, latency + (int) rate), 3 * (int) rate, rate);
    EXPECT_NEAR (s.peakFrequency (20.0, 1000.0), 110.0, 0.25);
    // The 220 Hz input must be under 5% of the 110 Hz layer.
    EXPECT_LT (s.peakMagnitude (215.0, 225.0), 0.05 * s.peakMagnitude (105.0, 115.0))
        << "the solo leaves the input out";
}

TEST (BassStackInThePlugin, QualityTogglesWhileAudioRunsStayFinite)
{
    ProcessorHarness harness;
    harness.setPlain ("bassStackMix", 100.0f);
    harness.prepare (48000.0, 256);

    // Both flags are atomic because the audio thread and the test thread read and write them at
    // once.
    std::atomic<bool> running { true }, finite { true };
    std::thread audio (
        [&]
        {
        juce::AudioBuffer<float> piece (2, 256);
        int position = 0;
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    piece.setSample (ch, i, 0.4f * (float) std::sin (0.0288 * (position + i)));
            position += 256;
            harness.processBlock (piece);
            finite = finite && testsignals::allFinite (piece);
        }
    });

    for (int toggle = 0; toggle < 12; ++toggle)
    {
        // Toggles 2, 5, 8 and 11 set the plug-in-wide quality and the rest the Bass Stack's own;
        // even toggles set 1 and odd ones 0, 150 ms apart.
        harness.setPlain (toggle % 3 == 2 ? "quality" : "bassStackQuality", (float) (toggle % 2 == 0));
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
    }

    running = false;
    audio.join();
    EXPECT_TRUE (finite.load());
    // The processor must not be left suspended once the swaps are done.
    EXPECT_FALSE (harness.processor.isSuspended());
}

TEST (BassStack, OnlyTheChosenLayersRunTheirShifters)
{
    // Rows are octave choices 0 to 2 and columns layers 0 and 1: one octave down, two octaves
    // down, both.
    const bool expected[3][2] = { { true, false }, { false, true }, { true, true } };
    for (int octave = 0; octave < 3; ++octave)
    {
        BassStackFixture stack ((float) octave);
        stack.run (tone (220.0, 0.5));
        EXPECT_EQ (stack.engine.isLayerRunning (0), expected[octave][0]) << "octave choice " << octave;
        EXPECT_EQ (stack.engine.isLayerRunning (1), expected[octave][1]) << "octave choice " << octave;
    }
}

// Each choice in turn while notes play: the layer a choice adds starts from
// silence and lands at the engine's latency like one that ran all along, and
// a dropped layer's shifter stops once it has faded out.
TEST (BassStack, AddedLayersStartAgainAndLandAtTheLatency)
{
    const auto period = (size_t) (0.6 * rate);
    const auto in = notes (36.0);
    BassStackFixture stack (0.0f);
    const int latency = stack.engine.getLatencySamples();

    std::vector<float> out;
    const auto runSpan = [&] (size_t from, size_t to)
    {
        // Each span is its own call to run, so the 512-sample blocks restart at each switch; a
        // span of 529200 samples is not a whole number of blocks.
        const auto piece = stack.run (std::vector<float> (in.begin() + (long) from, in.begin() + (long) to));
        out.insert (out.end(), piece.begin(), piece.end());
    };

    // 12 s per choice, switched on whole note periods.
    const size_t span = 20 * period;
    const float choices[] = { 0.0f, 1.0f, 2.0f };
    for (int c = 0; c < 3; ++c)
    {
        stack.engine.setOctave (choices[c]);
        runSpan ((size_t) c * span, (size_t) (c + 1) * span);
        EXPECT_EQ (stack.engine.isLayerRunning (0), c != 1) << "choice " << c;
        EXPECT_EQ (stack.engine.isLayerRunning (1), c != 0) << "choice " << c;

        // A second of settling after the switch, then the notes' timing.
        const size_t from = (size_t) c * span + 2 * period;
        const std::vector<float> settledIn (in.begin() + (long) from, in.begin() + (long) ((size_t) (c + 1) * span));
        const std::vector<float> settledOut (out.begin() + (long) from, out.begin() + (long) ((size_t) (c + 1) * span));
        // The tolerance here is 441 samples, wider than the 88 used for an engine that never
        // switches.
        EXPECT_NEAR (averageNoteDelay (settledIn, settledOut, latency), latency, 0.01 * rate) << "choice " << c;
    }
}

TEST (BassStackInThePlugin, NinetySixKilohertzWithEightTimesOversamplingStillGivesTheOctave)
{
    constexpr double highRate = 96000.0;
    ProcessorHarness harness;
    harness.setPlain ("oversample", 3.0f);
    harness.setPlain ("bassStackMix", 100.0f);
    harness.setPlain ("bassStackSolo", 1.0f);
    harness.prepare (highRate, 512);
    // The test expects the Bass Stack to report the host rate, 96 kHz, with oversample choice 3
    // set.
    EXPECT_FLOAT_EQ (harness.processor.getEngines().bassStack.getSampleRate(), (float) highRate);
    EXPECT_GT (harness.processor.getEngines().bassStack.getLatencySamples(), 0);

    const int latency = harness.processor.getLatencySamples();
    const auto out = harness.run (testsignals::sine (2, latency + 3 * (int) highRate, 220.0, highRate, 0.4f), 512);
    const auto s = analysis::spectrum (out.getReadPointer (0, latency + (int) highRate), 2 * (int) highRate, highRate);
    EXPECT_NEAR (s.peakFrequency (20.0, 1000.0), 110.0, 0.5);
    // The layer must also be loud enough, not only at the right frequency.
    EXPECT_GT (out.getRMSLevel (0, latency + (int) highRate, 2 * (int) highRate), 0.05f);
}

// The octave choice runs through all three while a tone plays: no step beyond
// the tone's own at any switch, and each choice in tune once settled.
TEST (BassStackInThePlugin, OctaveSwitchesWhileAToneRunsMakeNoClickAndSettleInTune)
{
    constexpr double hostRate = 48000.0;
    constexpr int blockSize = 512;
    ProcessorHarness harness;
    harness.setPlain ("bassStackMix", 100.0f);
    harness.setPlain ("bassStackSolo", 1.0f);
    harness.prepare (hostRate, blockSize);
    const int latency = harness.processor.getLatencySamples();

    // 160 blocks of 512 are 81920 samples.
    const int segment = 160 * blockSize; // about 1.7 s per choice
    const float choices[] = { 0.0f, 1.0f, 2.0f, 0.0f };
    const auto input = testsignals::sine (2, 4 * segment, 220.0, hostRate, 0.4f);
    juce::AudioBuffer<float> output (2, input.getNumSamples());

    for (int c = 0; c < 4; ++c)
    {
        // The choice is set before each segment, so it takes effect at a block boundary at the
        // segment's start.
        harness.setPlain ("bassStackOct", choices[c]);
        const auto piece = harness.run (testsignals::slice (input, c * segment, segment), blockSize);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, c * segment, piece, ch, 0, segment);
    }

    const auto largestStep = [&] (int from, int to)
    {
        float step = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = std::max (1, from); i < to; ++i)
                step = std::max (step, std::abs (output.getSample (ch, i) - output.getSample (ch, i - 1)));
        return step;
    };

    // What each choice gives once settled, in the last 0.6 s of its segment.
    const double expectedPeaks[4][2] = { { 110.0, 0.0 }, { 55.0, 0.0 }, { 110.0, 55.0 }, { 110.0, 0.0 } };
    for (int c = 0; c < 4; ++c)
    {
        // The last 0.6 s is 28800 samples at 48 kHz.
        const int settledFrom = (c + 1) * segment - (int) (0.6 * hostRate);
        const auto s = analysis::spectrum (output.getReadPointer (0, settledFrom), (int) (0.6 * hostRate), hostRate);
        for (double peak : expectedPeaks[c])
        {
            if (peak > 0.0)
            {
                // Each expected peak, within 3 Hz, must reach at least a fifth of the strongest
                // peak between 20 Hz and 1 kHz.
                EXPECT_GT (s.peakMagnitude (peak - 3.0, peak + 3.0), 0.2 * s.peakMagnitude (20.0, 1000.0))
                    << "choice " << c << " at " << peak << " Hz";
            }
        }
        if (c == 0 || c == 3)
        {
            EXPECT_LT (s.peakMagnitude (50.0, 60.0), 0.05 * s.peakMagnitude (105.0, 115.0)) << "choice " << c;
        }
        if (c == 1)
        {
            EXPECT_LT (s.peakMagnitude (105.0, 115.0), 0.05 * s.peakMagnitude (50.0, 60.0));
        }
    }

    for (int c = 1; c < 4; ++c)
    {
        const int at = c * segment;
        // The steady reference is the largest step in the 0.6 s before the switch and in the
        // settled end of the new segment, whichever is larger.
        const float steady = std::max (largestStep (at - (int) (0.6 * hostRate), at),
                                       largestStep ((c + 1) * segment - (int) (0.6 * hostRate), (c + 1) * segment));
        // The window after the switch runs for the latency plus 0.3 s, so the switch is still
        // covered once it reaches the output; it may step at most 10% more than the steady tone.
        const float transition = largestStep (at, at + latency + (int) (0.3 * hostRate));
        EXPECT_LE (transition, 1.1f * steady) << "switch " << c;
    }
}

// A steady tone's fundamental reappears in each layer at its own level,
// whatever the note from E1 (48 kHz, MIDI 28) up to G3.
TEST (BassStack, EachLayerCarriesTheInputsFundamentalAtItsLevel)
{
    constexpr double toneRate = 48000.0;
    const auto levelAt = [] (const float* x, int count, double frequency)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < count; ++i)
        {
            // A Hann window cuts leakage from a window of partial cycles; as input and output get
            // the same window, the level ratio is unaffected.
            const double w = 0.5 - 0.5 * std::cos (6.283185307179586 * i / count);
            re += w * x[i] * std::cos (6.283185307179586 * frequency * i / toneRate);
            im += w * x[i] * std::sin (6.283185307179586 * frequency * i / toneRate);
        }
        return std::sqrt (re * re + im * im);
    };

    struct Choice
    {
        float octave;
        std::vector<double> divisors; // of the input's fundamental, one per layer
    };
    // Divisors of the input's fundamental: choice 0 expects f0/2, choice 1 f0/4, choice 2 both.
    const Choice choices[] = { { 0.0f, { 2.0 } }, { 1.0f, { 4.0 } }, { 2.0f, { 2.0, 4.0 } } };

    struct Tones
    {
        int quality, harmonics;
    };
    const Tones rows[] = { { 0, 1 }, { 0, 4 }, { 1, 1 }, { 1, 4 } };

    for (const auto& row : rows)
        for (const auto& choice : choices)
            for (int note = 28; note <= 55; note += 3)
            {
                // With both layers, the lower one's second partial lands on the upper one's fundamental.
                if (row.harmonics > 1 && choice.divisors.size() > 1)
                    continue;
                SCOPED_TRACE ("quality " + std::to_string (row.quality) + ", octave choice "
                              + std::to_string (choice.octave) + ", " + std::to_string (row.harmonics)
                              + " partials, MIDI note " + std::to_string (note));

                grumvale::BassStackEngine engine;
                engine.setMixPercent (100.0f);
                engine.setOctave (choice.octave);
                engine.requestQuality (row.quality);
                engine.prepare ({ toneRate, (juce::uint32) block, 1 });

                // MIDI note to Hz with A4 = 69 at 440 Hz; note 28 gives about 41.2 Hz.
                const double f0 = 440.0 * std::pow (2.0, (note - 69) / 12.0);
                std::vector<float> x ((size_t) (2.5 * toneRate));
                for (size_t i = 0; i < x.size(); ++i)
                    for (int h = 1; h <= row.harmonics; ++h)
                        x[i] += (float) (0.5 / row.harmonics
                                         * std::sin (6.283185307179586 * f0 * h * (double) i / toneRate));
                auto out = x;
                for (size_t start = 0; start < out.size(); start += block)
                {
                    float* channel = out.data() + start;
                    juce::AudioBuffer<float> piece (&channel, 1, (int) std::min ((size_t) block, out.size() - start));
                    engine.process (piece);
                }

                // The last second, 48000 of the 2.5 s, is measured after settling.
                const int count = (int) toneRate, from = (int) x.size() - count;
                const double input = levelAt (x.data() + from, count, f0);
                for (double divisor : choice.divisors)
                    EXPECT_NEAR (20.0 * std::log10 (levelAt (out.data() + from, count, f0 / divisor) / input), 0.0, 3.0)
                        << "f0/" << divisor;
            }
}

// Whatever the octave choice and whichever engines play, the plug-in reports
// one latency for a rate, an oversampling and a quality, and the Bass Stack's
// notes are first heard at it, within 2 ms. The clicks are staggered against
// the host's blocks and averaged.
TEST (BassStackInThePlugin, ClicksArriveAtALatencyThatNoChoiceOrMixMoves)
{
    // 24 settings in all: three rates, two qualities and four oversampling choices.
    for (double hostRate : { 44100.0, 48000.0, 96000.0 })
        for (int quality : { 0, 1 })
            for (int oversample : { 0, 1, 2, 3 })
            {
                SCOPED_TRACE (std::to_string ((int) hostRate) + " Hz, quality " + std::to_string (quality)
                              + ", oversample " + std::to_string (oversample));
                ProcessorHarness harness;
                harness.setPlain ("oversample", (float) oversample);
                harness.setPlain ("bassStackQuality", (float) quality);
                harness.setPlain ("bassStackMix", 100.0f);
                harness.setPlain ("bassStackSolo", 1.0f);
                harness.prepare (hostRate, block);
                const int latency = harness.processor.getLatencySamples();

                // Six combinations of octave choice and other engines' mix; a silent block passes
                // each to the engines before the latency is read again.
                for (float octave : { 1.0f, 2.0f, 0.0f })
                    for (float otherMix : { 0.0f, 100.0f })
                    {
                        harness.setPlain ("bassStackOct", octave);
                        harness.setPlain ("subEngineMix", otherMix);
                        harness.setPlain ("wobblerMix", otherMix);
                        harness.processSilence (block);
                        EXPECT_EQ (harness.processor.getLatencySamples(), latency)
                            << "octave " << octave << ", mix " << otherMix;
                    }
                harness.setPlain ("subEngineMix", 0.0f);
                harness.setPlain ("wobblerMix", 0.0f);

                // Clicks of a plucked low string: 10 ms bursts of a 110 Hz tone.
                constexpr int clicks = 8;
                // At 44.1 kHz the clicks are 22050 samples apart and 441 samples long.
                const auto spacing = (int) (0.5 * hostRate), burst = (int) (0.01 * hostRate);
                juce::AudioBuffer<float> in (2, latency + (clicks + 2) * spacing);
                in.clear();
                std::vector<float> mono ((size_t) in.getNumSamples());
                for (int c = 0; c < clicks; ++c)
                {
                    // Each click starts 64 samples further into its block than the one before (512
                    // over 8), so onsets fall across the whole block.
                    const int start = (c + 1) * spacing + c * block / clicks;
                    for (int i = 0; i < burst; ++i)
                        mono[(size_t) (start + i)] = (float) (0.5
                                                              * (0.5 - 0.5 * std::cos (6.283185307179586 * i / burst))
                                                              * std::sin (6.283185307179586 * 110.0 * i / hostRate));
                }
                // Both channels get the same clicks; only the left output is measured.
                for (int ch = 0; ch < 2; ++ch)
                    in.copyFrom (ch, 0, mono.data(), in.getNumSamples());

                const auto out = harness.run (in, block);
                const std::vector<float> layer (out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
                double sum = 0.0;
                for (int c = 0; c < clicks; ++c)
                {
                    const auto start = (size_t) ((c + 1) * spacing + c * block / clicks);
                    const auto window = (size_t) (0.005 * hostRate);
                    // Per click, the output onset minus the input onset minus the reported
                    // latency; a perfect alignment adds zero.
                    sum += analysis::envelopeOnset (layer, start + (size_t) latency - (size_t) spacing / 2,
                                                    start + (size_t) latency + (size_t) spacing / 2, window)
                           - analysis::envelopeOnset (mono, start - (size_t) spacing / 2, start + (size_t) spacing / 2,
                                                      window)
                           - latency;
                }
                // The average error in samples is turned into milliseconds and must stay within 2
                // ms.
                EXPECT_NEAR (1000.0 * sum / clicks / hostRate, 0.0, 2.0) << "ms, latency " << latency;
            }
}
