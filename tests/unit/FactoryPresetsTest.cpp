#include "core/PluginProcessor.h"
#include "presets/PresetManager.h"
#include "support/Analysis.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;
constexpr double toneHz = 110.0; // A2: its octave and the folded sub voice land on 55 Hz, two octaves on 27.5 Hz
constexpr int block = 512;

// A steady bass tone with its first six harmonics, the same in both channels.
juce::AudioBuffer<float> bassTone (int samples)
{
    juce::AudioBuffer<float> tone (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        double value = 0.0;
        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            value += std::sin (juce::MathConstants<double>::twoPi * toneHz * harmonic * i / rate) / harmonic;
        tone.setSample (0, i, (float) (0.25 * value));
        tone.setSample (1, i, (float) (0.25 * value));
    }
    return tone;
}

double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-9)); }

// What a preset does to the tone, measured on the last four seconds.
struct Effect
{
    double octaveDb;    // level at 55 Hz against the input's 110 Hz
    double twoOctaveDb; // level at 27.5 Hz against the input's 110 Hz
    double toneDb;      // level at 110 Hz against the input's
    // Level at 440 Hz against the input's. An octave down moves the input's
    // 440 Hz partial to 220 Hz and, the tone ending at 660 Hz, puts nothing
    // back there, so this is what is left of the dry tone. The 110 Hz level
    // cannot tell: an octave down puts the input's 220 Hz partial there at -6 dB.
    double dryPartialDb;
    double tremoloDb;     // swing of the 20 ms level of L + R
    double panSwingDb;    // swing of the 20 ms L/R level difference
    double subPanSwingDb; // the same for the 55 Hz component
    bool finite;
};

// The swing of the left/right level difference over 20 ms windows.
double panSwing (const juce::AudioBuffer<float>& audio, int start)
{
    const int window = (int) (0.02 * rate);
    double widestLeft = -200, widestRight = 200;
    for (int from = start; from + window <= audio.getNumSamples(); from += window)
    {
        const double balance = decibels (audio.getRMSLevel (0, from, window))
                               - decibels (audio.getRMSLevel (1, from, window));
        widestLeft = std::max (widestLeft, balance);
        widestRight = std::min (widestRight, balance);
    }
    return widestLeft - widestRight;
}

// The amplitude of one frequency in a stretch of one channel (Goertzel).
double amplitudeAt (const juce::AudioBuffer<float>& audio, int channel, int from, int length, double hz)
{
    const double w = juce::MathConstants<double>::twoPi * hz / rate;
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double s = audio.getSample (channel, from + i) + 2.0 * std::cos (w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt (s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2) * 2.0 / length;
}

// The swing of the left/right balance of the 55 Hz octave and sub over 100 ms windows.
double subPanSwing (const juce::AudioBuffer<float>& audio, int start)
{
    const int window = (int) (0.1 * rate);
    double widestLeft = -200, widestRight = 200;
    for (int from = start; from + window <= audio.getNumSamples(); from += window)
    {
        const double balance = decibels (amplitudeAt (audio, 0, from, window, 55.0))
                               - decibels (amplitudeAt (audio, 1, from, window, 55.0));
        widestLeft = std::max (widestLeft, balance);
        widestRight = std::min (widestRight, balance);
    }
    return widestLeft - widestRight;
}

Effect measure (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    const int length = (int) (4.0 * rate);
    const int start = output.getNumSamples() - length;

    std::vector<float> mid ((size_t) length), in ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        mid[(size_t) i] = 0.5f * (output.getSample (0, start + i) + output.getSample (1, start + i));
        in[(size_t) i] = input.getSample (0, start + i);
    }
    const auto outSpectrum = analysis::spectrum (mid.data(), length, rate);
    const auto inSpectrum = analysis::spectrum (in.data(), length, rate);
    const double reference = inSpectrum.peakMagnitude (100.0, 120.0);
    const double fourthHarmonic = inSpectrum.peakMagnitude (430.0, 450.0);

    const int window = (int) (0.02 * rate);
    double loudest = -200, quietest = 200;
    for (int from = start; from + window <= output.getNumSamples(); from += window)
    {
        const double level = decibels (0.5
                                       * (output.getRMSLevel (0, from, window) + output.getRMSLevel (1, from, window)));
        loudest = std::max (loudest, level);
        quietest = std::min (quietest, level);
    }

    return { decibels (outSpectrum.peakMagnitude (50.0, 60.0) / reference),
             decibels (outSpectrum.peakMagnitude (25.0, 30.0) / reference),
             decibels (outSpectrum.peakMagnitude (100.0, 120.0) / reference),
             decibels (outSpectrum.peakMagnitude (430.0, 450.0) / fourthHarmonic),
             loudest - quietest,
             panSwing (output, start),
             subPanSwing (output, start),
             testsignals::allFinite (output) };
}

Effect render (int presetIndex)
{
    ProcessorHarness harness;
    juce::TemporaryFile folder;
    grumvale::PresetManager presets (harness.processor.parameters, folder.getFile());
    if (! presets.loadFactoryPreset (presetIndex))
        return { 0, 0, 0, 0, 0, 0, 0, false };

    harness.prepare (rate, block);
    const auto input = bassTone ((int) (7.0 * rate));
    const auto output = harness.run (input, block);
    // Compare against the input as it lines up with the output.
    const int latency = harness.processor.getLatencySamples();
    juce::AudioBuffer<float> aligned (2, input.getNumSamples());
    aligned.clear();
    for (int ch = 0; ch < 2; ++ch)
        aligned.copyFrom (ch, latency, input, ch, 0, input.getNumSamples() - latency);
    return measure (aligned, output);
}

struct Expectation
{
    const char* name;
    std::function<void (const Effect&)> check;
};
} // namespace

TEST (FactoryPresets, EachDoesWhatItsNameSays)
{
    const std::vector<Expectation> expectations {
        { "Subtle DI Octave", [] (const Effect& e)
          {
        EXPECT_GT (e.octaveDb, -30.0);
        EXPECT_LT (e.octaveDb, -12.0);
        EXPECT_NEAR (e.toneDb, 0.0, 1.5);
         } },
        { "Deep Sub Under Synth", [] (const Effect& e)
          {
        EXPECT_GT (e.octaveDb, 2.0);
        EXPECT_LT (e.twoOctaveDb, e.octaveDb - 40.0);
         } },
        { "808 Kick Line Support", [] (const Effect& e) { EXPECT_GT (e.octaveDb, 4.0); } },
        { "Double Octave Growl", [] (const Effect& e)
          {
        EXPECT_GT (e.octaveDb, -16.0);
        EXPECT_GT (e.twoOctaveDb, -13.0);
         } },
        { "Wide Tremolo Pulse", [] (const Effect& e)
          {
        EXPECT_GT (e.tremoloDb, 8.0);
        EXPECT_GT (e.panSwingDb, 10.0);
         } },
        { "Mono-Safe Club Sub", [] (const Effect& e)
          {
        EXPECT_GT (e.octaveDb, 1.0);
        EXPECT_GT (e.panSwingDb, 1.0);
        EXPECT_LT (e.subPanSwingDb, 0.5);
         } },
        { "Warm Analog Thickener", [] (const Effect& e)
          {
        EXPECT_GT (e.octaveDb, -10.0);
        EXPECT_LT (e.tremoloDb, 3.0);
         } },
        { "Slow Wobble Bass", [] (const Effect& e)
          {
        EXPECT_LT (e.octaveDb, -30.0);
        EXPECT_GT (e.tremoloDb, 1.5);
         } },
        { "Pure Octave Down", [] (const Effect& e)
          {
        EXPECT_GT (e.octaveDb, -24.0);
        EXPECT_LT (e.dryPartialDb, -20.0);
         } },
        { "Gliding Saw Sub", [] (const Effect& e) { EXPECT_GT (e.octaveDb, 1.0); } },
        { "Slow Auto-Pan", [] (const Effect& e)
          {
        EXPECT_GT (e.panSwingDb, 20.0);
        EXPECT_LT (e.octaveDb, -30.0);
         } },
        // Its octave layer and sub voice both sit at 55 Hz, and their sum moves
        // with the phase between them: about a decibel.
        { "Everything Rumble", [] (const Effect& e)
          {
        EXPECT_GT (e.octaveDb, -13.0);
        EXPECT_GT (e.tremoloDb, 2.5);
        EXPECT_GT (e.panSwingDb, 2.0);
         } },
        { "Gentle Parallel Blend", [] (const Effect& e)
          {
        EXPECT_GT (e.octaveDb, -12.0);
        EXPECT_NEAR (e.toneDb, 0.0, 1.5);
         } },
        };

    const auto& presets = grumvale::PresetManager::factoryPresets();
    ASSERT_EQ (presets.size(), expectations.size());

    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& name = presets[(size_t) i].name;
        SCOPED_TRACE (name);
        ASSERT_EQ (name, expectations[(size_t) i].name);
        const auto effect = render (i);
        ASSERT_TRUE (effect.finite);
        std::printf (
            "%-24s octave %6.1f dB  two octaves %6.1f dB  tone %6.1f dB  dry partial %6.1f dB  tremolo %5.1f dB  pan swing %5.1f dB  sub pan swing %4.1f dB\n",
            name.toRawUTF8(), effect.octaveDb, effect.twoOctaveDb, effect.toneDb, effect.dryPartialDb, effect.tremoloDb,
            effect.panSwingDb, effect.subPanSwingDb);
        expectations[(size_t) i].check (effect);
    }
}
