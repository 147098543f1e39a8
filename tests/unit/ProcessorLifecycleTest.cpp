/*
 * Checks how GrumvaleAudioProcessor answers its host: accepted bus layouts, the program list built
 * from PresetManager, fixed properties, and what prepareToPlay sets up. The prepare tests move
 * parameters with setPlain before prepareToPlay. They then inspect the engines, the oversampling
 * section and the reported latency through the harness helpers. Programs map one-to-one onto
 * presets: 0 is Default and n is factory preset n - 1. The program watcher checks that the current
 * program is already correct during the parameter changes a load makes.
 */
#include "core/PluginProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

// Unlike the fixture's version, this takes the parameter id string directly.
void setPlain (grumvale::GrumvaleAudioProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}
} // namespace

// Only layouts whose input equals the output, and is mono or stereo, are accepted. A disabled
// input is refused too.
TEST (ProcessorLifecycle, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    grumvale::GrumvaleAudioProcessor processor;

    struct Case
    {
        Set in, out;
        bool accepted;
    };

    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorLifecycle, ProgramsAreTheDefaultsThenTheFactoryPresets)
{
    grumvale::GrumvaleAudioProcessor processor;
    auto& presets = processor.getPresetManager();
    const auto names = presets.getFactoryPresetNames();
    ASSERT_EQ (processor.getNumPrograms(), names.size() + 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (processor.getProgramName (i + 1), names[i]);
    // One past the last program has no name.
    EXPECT_EQ (processor.getProgramName (names.size() + 1), "");

    // A fresh instance is at "Default", so a host may choose the first preset.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (presets.getCurrentPresetName(), names[0]);

    // A program out of range changes nothing.
    processor.setCurrentProgram (names.size() + 1);
    EXPECT_EQ (presets.getCurrentPresetName(), names[0]);

    // A preset moved away from counts as "Default", so choosing it again reloads it.
    auto* mix = processor.parameters.getParameter ("mix");
    // Halving mix's normalised value moves it off the preset, so the current program reports 0.
    // Choosing program 1 again then reloads the preset, and isModified turns false.
    mix->setValueNotifyingHost (mix->getValue() * 0.5f);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (1);
    EXPECT_FALSE (presets.isModified());

    processor.setCurrentProgram (0);
    EXPECT_EQ (presets.getCurrentPresetName(), "Default");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

// A parameter a preset sets can make the plug-in tell the host that its
// program changed (a new latency does). A VST3 host then asks which program
// is current and loads that one if it differs from what it chose, so from the
// first value a preset sets, the program is the one being loaded.
TEST (ProcessorLifecycle, WhileAPresetLoadsItsProgramIsTheCurrentOne)
{
    // Records the current program at every parameter change, which is when a host would ask for
    // it.
    struct ProgramWatcher : juce::AudioProcessorListener
    {
        explicit ProgramWatcher (juce::AudioProcessor& p)
            : processor (p)
        {
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            seen.push_back (processor.getCurrentProgram());
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        std::vector<int> seen;
    };

    grumvale::GrumvaleAudioProcessor processor;
    ProgramWatcher watcher (processor);
    processor.addListener (&watcher);
    for (int program = 1; program <= processor.getNumPrograms(); ++program)
    {
        // Runs chosen from 1 to numPrograms - 1, then 0. Default is therefore loaded last,
        // starting from the last factory preset.
        const int chosen = program % processor.getNumPrograms(); // "Default" last, from the last preset
        SCOPED_TRACE (processor.getProgramName (chosen).toStdString());
        watcher.seen.clear();
        processor.setCurrentProgram (chosen);
        // The list must not be empty: the load has to notify at least one parameter change, or the
        // check below proves nothing.
        EXPECT_FALSE (watcher.seen.empty());
        for (int seen : watcher.seen)
            EXPECT_EQ (seen, chosen);
        EXPECT_EQ (processor.getCurrentProgram(), chosen);
    }
    processor.removeListener (&watcher);
}

TEST (ProcessorLifecycle, FixedAnswersToTheHost)
{
    grumvale::GrumvaleAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Grumvale");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "In");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Out");
}

TEST (ProcessorLifecycle, PrepareWithOversamplingRunsTheModulationEnginesAtTheRaisedRateAndReportsItsLatency)
{
    grumvale::GrumvaleAudioProcessor processor;
    setPlain (processor, "oversample", 2.0f);
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    EXPECT_EQ (ProcessorInspector::section (processor).getOversamplingOrder(), 2);
    // Oversampling order 2 multiplies the rate by 2^2, so the shaker runs at 48000 * 4 = 192000
    // Hz.
    EXPECT_FLOAT_EQ (processor.getEngines().shaker.getSampleRate(), 192000.0f);
    EXPECT_FLOAT_EQ (processor.getEngines().bassStack.getSampleRate(), 48000.0f)
        << "the parallel engines stay at the host rate";
    EXPECT_FLOAT_EQ (processor.getEngines().subEngine.getSampleRate(), 48000.0f);
    EXPECT_EQ (processor.getEngines().subEngine.getOversamplingFactor(), 1);

    ASSERT_NE (ProcessorInspector::section (processor).getOversampler(), nullptr);
    expectSectionOnTheReportedLatency (processor, 4);
    EXPECT_GT (processor.getLatencySamples(), 0);
}

TEST (ProcessorLifecycle, WithoutOversamplingTheLatencyIsTheBassStacksEvenWithEveryEngineOff)
{
    grumvale::GrumvaleAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);

    // With no oversampling and every engine off, the reported latency is still the bass stack's,
    // and the section delays the signal by the same amount.
    EXPECT_EQ (processor.getLatencySamples(), processor.getEngines().bassStack.getLatencySamples());
    EXPECT_EQ (ProcessorInspector::section (processor).getEngineDelaySamples(),
               processor.getEngines().bassStack.getLatencySamples());
    EXPECT_FLOAT_EQ (processor.getEngines().wobbler.getSampleRate(), 44100.0f);
}

TEST (ProcessorLifecycle, PrepareRestoresTheSettingsThatEnginePreparationClears)
{
    grumvale::GrumvaleAudioProcessor processor;
    setPlain (processor, "monoFreq", 250.0f);
    setPlain (processor, "shakerRate", 2.0f);
    setPlain (processor, "oversample", 1.0f);
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    EXPECT_DOUBLE_EQ (processor.getEngines().modulationChain.getSplitFrequency(), 250.0);
    // The phase increment is rate * 2π / sample rate. Oversampling order 1 doubles 48000 Hz to
    // 96000 Hz, so a 2 Hz rate gives 2 * 6.2831855 / 96000.
    EXPECT_FLOAT_EQ (processor.getEngines().shaker.getPhaseIncrement(), 2.0f * 6.2831855f / 96000.0f);
}

TEST (ProcessorLifecycle, ReleaseThenPrepareAgainKeepsProducingFiniteAudio)
{
    grumvale::GrumvaleAudioProcessor processor;
    juce::MidiBuffer midi;

    // Two prepare and release cycles at different rates make sure a second prepare fully rebuilds
    // what the release dropped.
    for (double rate : { 44100.0, 96000.0 })
    {
        processor.setRateAndBufferSizeDetails (rate, 128);
        processor.prepareToPlay (rate, 128);

        juce::AudioBuffer<float> block (2, 128);
        for (int i = 0; i < 128; ++i)
            block.setSample (0, i, 0.5f), block.setSample (1, i, -0.5f);
        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i)));

        processor.releaseResources();
    }
}
