// The Sub Engine's follow amount, played through the plug-in with the Sub
// Engine soloed: a following voice plays the input note's fundamental at its
// level and with its decay; a constant one, and every session or preset saved
// before the follow amount existed, plays at full scale as it always did.

#include "core/PluginProcessor.h"
#include "subeval/VoiceTrack.h"
#include "support/Analysis.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;
constexpr double twoPi = 6.283185307179586;

double hz (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-12)); }

// A bass note whose second harmonic is stronger than its fundamental, as on
// many low strings: a level that follows the whole note rather than its
// fundamental would sit several dB high. Its peak is `peakDb`; it decays by
// `decayDbPerSecond`.
juce::AudioBuffer<float> note (int midiNote, float peakDb, double seconds, double decayDbPerSecond = 0.0)
{
    const double weights[] = { 1.0, 1.6, 0.9, 0.5 };
    const int length = (int) (seconds * rate);
    std::vector<double> raw ((size_t) length);
    double peak = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        double sum = 0.0;
        for (int h = 0; h < 4; ++h)
            sum += weights[h] * std::sin (twoPi * (h + 1) * hz (midiNote) * t);
        raw[(size_t) i] = sum * std::min (1.0, t / 0.003) * std::pow (10.0, -decayDbPerSecond * t / 20.0);
        peak = std::max (peak, std::abs (raw[(size_t) i]));
    }

    juce::AudioBuffer<float> out (2, length);
    const double gain = juce::Decibels::decibelsToGain ((double) peakDb) / peak;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            out.setSample (ch, i, (float) (gain * raw[(size_t) i]));
    return out;
}

// The voice alone, aligned with the input.
juce::AudioBuffer<float> voiceFor (ProcessorHarness& harness, const juce::AudioBuffer<float>& input)
{
    harness.setPlain ("subEngineMix", 100.0f);
    harness.setPlain ("subEngineSolo", 1.0f);
    harness.prepare (rate, block);

    juce::AudioBuffer<float> padded (2, input.getNumSamples() + harness.processor.getLatencySamples());
    padded.clear();
    for (int ch = 0; ch < 2; ++ch)
        padded.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());
    const auto output = harness.run (padded, block);

    juce::AudioBuffer<float> aligned (2, input.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        aligned.copyFrom (ch, 0, output, ch, harness.processor.getLatencySamples(), input.getNumSamples());
    return aligned;
}

// The fundamentals of input and voice over a settled stretch of a steady note.
struct Fundamentals
{
    double input, voice, voicePeak;
};

Fundamentals fundamentals (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& voice, int midiNote)
{
    const int start = (int) (0.5 * rate), count = (int) (0.4 * rate);
    return { analysis::amplitudeAt (input.getReadPointer (0, start), count, hz (midiNote), rate),
             analysis::amplitudeAt (voice.getReadPointer (0, start), count, voicetrack::foldedFrequency (midiNote),
                                    rate),
             voice.getMagnitude (0, start, count) };
}

juce::File fixture (const char* name) { return juce::File (GRUMVALE_UNIT_FIXTURES).getChildFile (name); }
} // namespace

TEST (SubEngineFollow, AFollowingVoicePlaysEachNotesFundamentalAtItsLevelAndAConstantOneAtFullScale)
{
    struct Row
    {
        const char* name;
        int midiNote;
        float peakDb;
        int waveform;
    };
    const Row rows[] = {
        { "E1 at -40 dBFS", 28, -40.0f, 0 }, { "A1 at -30 dBFS", 33, -30.0f, 0 },
        { "D2 at -18 dBFS", 38, -18.0f, 0 }, { "G2 at -12 dBFS, triangle", 43, -12.0f, 2 },
        { "C3 at -6 dBFS", 48, -6.0f, 0 },   { "G3 at -24 dBFS, low-passed saw", 55, -24.0f, 4 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto input = note (row.midiNote, row.peakDb, 1.0);

        ProcessorHarness following;
        following.setPlain ("subEngineWave", (float) row.waveform);
        const auto followed = fundamentals (input, voiceFor (following, input), row.midiNote);
        EXPECT_NEAR (decibels (followed.voice / followed.input), 0.0, 1.0);

        ProcessorHarness constant;
        constant.setPlain ("subEngineWave", (float) row.waveform);
        constant.setPlain ("subEngineFollow", 0.0f);
        EXPECT_NEAR (fundamentals (input, voiceFor (constant, input), row.midiNote).voicePeak, 1.0, 0.01);
    }
}

// A session and a preset saved before the follow amount existed: the Gliding
// Saw Sub preset, with a quieter sine sub parked in the A/B comparison's
// other slot.
TEST (SubEngineFollow, SessionsAndPresetsFromBeforeItLoadAtZeroAndPlayTheirConstantVoice)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (fixture ("Gliding Saw Sub before Follow.vstate").loadFileAsData (blob));

    const std::vector<std::pair<const char*, std::function<void (grumvale::GrumvaleAudioProcessor&)>>> loads {
        { "state blob",
          [&] (grumvale::GrumvaleAudioProcessor& p) { p.setStateInformation (blob.getData(), (int) blob.getSize()); } },
        { "preset file",
          [] (grumvale::GrumvaleAudioProcessor& p) {
        ASSERT_TRUE (p.getPresetManager().loadPresetFile (fixture ("Gliding Saw Sub before Follow.grmv")).wasOk());
         } },
        };

    for (const auto& [what, load] : loads)
    {
        SCOPED_TRACE (what);
        std::vector<double> voiceLevels;
        for (float peakDb : { -30.0f, -10.0f })
        {
            ProcessorHarness harness;
            load (harness.processor);
            ASSERT_EQ (harness.plain ("subEngineMix"), 75.0f);
            EXPECT_EQ (harness.plain ("subEngineFollow"), 0.0f);

            const auto input = note (45, peakDb, 1.0);
            voiceLevels.push_back (decibels (fundamentals (input, voiceFor (harness, input), 45).voice));
        }

        // A voice at full scale, 20 dB apart in the input or not.
        EXPECT_NEAR (voiceLevels[0], voiceLevels[1], 0.5);
        EXPECT_GT (voiceLevels[0], -6.0);
    }

    grumvale::GrumvaleAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    restored.getSettingsSlots().switchSlot();
    EXPECT_FLOAT_EQ (restored.parameters.getRawParameterValue ("subEngineMix")->load(), 40.0f)
        << "the other slot came back";
    EXPECT_EQ (restored.parameters.getRawParameterValue ("subEngineFollow")->load(), 0.0f)
        << "and plays as it was saved";
}

TEST (SubEngineFollow, ADecayingNoteTakesTheVoiceDownWithItAndTheGateClosesOnAVoiceAsQuiet)
{
    // From -6 dBFS to far under the gate in two seconds.
    const int midiNote = 33;
    const auto input = note (midiNote, -6.0f, 2.5, 30.0);
    ProcessorHarness harness;
    const auto voice = voiceFor (harness, input);

    const auto envelope = voicetrack::fundamentalEnvelope (input.getReadPointer (0), input.getNumSamples(), rate,
                                                           midiNote, 0, input.getNumSamples());
    const auto cycles = voicetrack::cycles (voice.getReadPointer (0), voice.getNumSamples(), rate);
    ASSERT_FALSE (cycles.empty());

    // Every cycle from 50 ms on at the input's fundamental, within a decibel,
    // as long as that stands above -50 dBFS.
    const float quiet = juce::Decibels::decibelsToGain (-50.0f);
    double lastFollowed = 0.0;
    for (const auto& cycle : cycles)
    {
        const double middle = cycle.start + 0.5 * rate / cycle.frequency;
        const float expected = envelope[(size_t) std::min ((int) middle, (int) envelope.size() - 1)];
        if (cycle.start < 0.05 * rate || expected < quiet)
            continue;
        lastFollowed = cycle.start / rate;
        EXPECT_NEAR (decibels (cycle.peak / expected), 0.0, 1.0) << "at " << lastFollowed << " s";
    }
    EXPECT_GT (lastFollowed, 1.0) << "the voice followed over 30 dB of the decay";

    // Where the input's fundamental has fallen under -50 dBFS the voice is no
    // louder, so that the gate's closing fades out a voice that quiet.
    const auto fallen = std::find_if (envelope.begin() + (int) (0.05 * rate), envelope.end(),
                                      [&] (float e) { return e < quiet; });
    ASSERT_NE (fallen, envelope.end());
    const int from = (int) (fallen - envelope.begin());
    EXPECT_LT (voice.getMagnitude (0, from, voice.getNumSamples() - from), 1.12f * quiet);
    EXPECT_EQ (voice.getMagnitude (0, voice.getNumSamples() - (int) (0.1 * rate), (int) (0.1 * rate)), 0.0f)
        << "the gate closed";
}
