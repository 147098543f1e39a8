/*
 * Loads the built VST3 bundle through the shared host helpers and checks what a host sees: its
 * description, parameter list, bus layouts, latency, saved state, long noise at several block
 * sizes, and an editor opened while another thread processes audio. Each test loads its own
 * instance with loadPlugin and sets values in plain units with setPlain. Tests that read latency
 * or call processBlock themselves call pluginhost::prepare first. The latency test also builds the
 * processor directly in this process, so the wrapped and unwrapped code must report the same
 * latency.
 */
#include "core/PluginProcessor.h"
#include "host/HostedInstance.h"
#include "support/Signals.h"

#include <atomic>
#include <thread>

namespace
{
using hosted::bundle;
using hosted::loadPlugin;
using hosted::setPlain;

// Goes through std::string because a string_view need not end in a null, so it cannot be handed to
// JUCE as a plain char pointer.
juce::String asString (std::string_view text) { return juce::String (std::string (text)); }
} // namespace

// Reads the description from the bundle file without creating an instance; the bundle must yield
// exactly one plug-in type.
TEST (HostedPlugin, IdentifiesItselfAsGrumvaleByTarnwick)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());

    ASSERT_EQ (descriptions.size(), 1);
    const auto& d = *descriptions[0];
    EXPECT_EQ (d.name, "Grumvale");
    EXPECT_EQ (d.manufacturerName, "Tarnwick");
    EXPECT_EQ (d.version, "3.6.5");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (d.isInstrument);
}

TEST (HostedPlugin, ExposesTheParametersInOrderWithStepsDefaultsAndText)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();

    // The host's bypass is the plug-in's own: the wrapper adds only the
    // program change of its program list, after the plug-in's own.
    ASSERT_EQ (params.size(), grumvale::numParameters + 1);
    // The wrapper's extra parameter sits after all of the plug-in's own, at index numParameters.
    EXPECT_EQ (params[grumvale::numParameters]->getName (100), "Program");
    EXPECT_EQ (instance->getBypassParameter(), params[grumvale::parameterIndex ("bypass")]);

    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        // The loop assumes that the table's order is the host's order, so table entry i describes
        // host parameter i.
        const auto& spec = grumvale::parameterTable[(size_t) i];
        SCOPED_TRACE (asString (spec.id));
        auto& p = *params[i];

        EXPECT_EQ (p.getName (100), asString (spec.name));
        // Defaults are compared as normalised values, so the table's plain default goes through
        // normalisedFromPlain first; a fresh instance must also sit at its default.
        EXPECT_NEAR (p.getDefaultValue(), grumvale::normalisedFromPlain (i, spec.defaultValue), 1e-6);
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1e-6);
        EXPECT_TRUE (p.isAutomatable());

        switch (spec.kind)
        {
            case grumvale::ParameterKind::choice:
                // Each item's plain index maps to a normalised position, and the text shown there
                // must be that item's name.
                EXPECT_EQ (p.getNumSteps(), spec.numChoices());
                for (int item = 0; item < spec.numChoices(); ++item)
                    EXPECT_EQ (p.getText (grumvale::normalisedFromPlain (i, (float) item), 100),
                               asString (spec.choices[(size_t) item]));
                break;

            case grumvale::ParameterKind::boolean:
                EXPECT_EQ (p.getNumSteps(), 2);
                EXPECT_EQ (p.getText (0.0f, 100), "Off");
                EXPECT_EQ (p.getText (1.0f, 100), "On");
                break;

            case grumvale::ParameterKind::integer:
                // The wrapper announces only discrete parameters with steps.
                EXPECT_EQ (p.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
                // Plain 4 is mapped to its normalised value, and the text must show it back as the
                // whole number 4.
                EXPECT_EQ (p.getText (grumvale::normalisedFromPlain (i, 4.0f), 100), "4");
                break;

            case grumvale::ParameterKind::floating:
            {
                EXPECT_EQ (p.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
                // A point 30% of the way through the range, e.g. range 0 to 100 gives 30. Its text
                // must parse back to within 0.0051, just over half of 0.01.
                const float plain = spec.minimum + 0.3f * (spec.maximum - spec.minimum);
                const auto text = p.getText (grumvale::normalisedFromPlain (i, plain), 100);
                EXPECT_NEAR (text.getFloatValue(), plain, 0.0051f) << text;
                EXPECT_NEAR (p.getText (p.getDefaultValue(), 100).getFloatValue(), spec.defaultValue, 1e-4f);
                break;
            }
        }
    }
}

TEST (HostedPlugin, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    auto instance = loadPlugin();
    ASSERT_NE (instance, nullptr);
    using Set = juce::AudioChannelSet;

    const auto supports = [&] (Set in, Set out)
    {
        // One input bus and one output bus; only pairs of the same mono or stereo set may pass.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return instance->checkBusesLayoutSupported (layout);
    };

    EXPECT_TRUE (supports (Set::mono(), Set::mono()));
    EXPECT_TRUE (supports (Set::stereo(), Set::stereo()));
    EXPECT_FALSE (supports (Set::mono(), Set::stereo()));
    EXPECT_FALSE (supports (Set::stereo(), Set::mono()));
    EXPECT_FALSE (supports (Set::create5point1(), Set::create5point1()));
}

// Runs every rate and oversampling order 0 to 3 through both the hosted instance and the processor
// built in this process.
TEST (HostedPlugin, ReportsTheSameLatencyAsTheProcessorForEachOversamplingSetting)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (int order = 0; order <= 3; ++order)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, order " + juce::String (order));
            auto instance = loadPlugin (rate, 512);
            ASSERT_NE (instance, nullptr);
            // The order is set before prepare, so the latency reported afterwards reflects it.
            setPlain (*instance, "oversample", (float) order);
            pluginhost::prepare (*instance, rate, 512);

            grumvale::GrumvaleAudioProcessor local;
            // order / 3 is the normalised position of a four-item choice, e.g. order 2 gives
            // 0.667.
            local.parameters.getParameter ("oversample")->setValueNotifyingHost (order / 3.0f);
            // The rate and block size are recorded before prepareToPlay, as a host does before it
            // prepares.
            local.setRateAndBufferSizeDetails (rate, 512);
            local.prepareToPlay (rate, 512);

            EXPECT_EQ (instance->getLatencySamples(), local.getLatencySamples());
            // Only oversampled orders must add latency; order 0 is checked just for agreement.
            if (order > 0)
            {
                EXPECT_GT (instance->getLatencySamples(), 0);
            }
            instance->releaseResources();
        }
    }
}

TEST (HostedPlugin, StateOfOneInstanceRestoresIntoAnother)
{
    auto first = loadPlugin();
    auto second = loadPlugin();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    setPlain (*first, "mix", 63.0f);
    setPlain (*first, "oversample", 2.0f);
    setPlain (*first, "subEngineWave", 3.0f);
    setPlain (*first, "rumblerMonoSplit", 0.0f);
    setPlain (*first, "input", -7.5f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // Normalised values must match exactly, not within a tolerance.
    for (int i = 0; i < grumvale::numParameters; ++i)
        EXPECT_EQ (pluginhost::parameter (*second, i).getValue(), pluginhost::parameter (*first, i).getValue())
            << grumvale::parameterIdString (i);
}

TEST (HostedPlugin, LongNoiseInEveryBlockSizeStaysFinite)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        auto instance = loadPlugin (rate, 4096);
        ASSERT_NE (instance, nullptr);
        // Every engine at full mix, together with the analog setting, drives the signal path as
        // hard as this test can.
        for (auto* id : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
            setPlain (*instance, id, 100.0f);
        setPlain (*instance, "analog", 1.0f);

        // Ten seconds of stereo noise at amplitude 0.9, e.g. 441000 samples at 44.1 kHz.
        const auto noise = testsignals::noise (2, (int) (10 * rate), 0.9f);

        for (int block : { 32, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
            pluginhost::RenderSummary summary;
            // The same noise goes through the same instance at each block size; the output must
            // have no NaN or infinity, must not be silent, and its peak may not exceed 1.
            const auto out = pluginhost::render (*instance, noise, rate, block, summary);
            EXPECT_EQ (summary.nonFiniteSamples, 0);
            EXPECT_GT (summary.rms, 0.0);
            EXPECT_LE (summary.peak, 1.0f);
        }

        // A host that changes its block size mid-stream without preparing again.
        pluginhost::prepare (*instance, rate, 4096);
        juce::MidiBuffer midi;
        int position = 0;
        // Irregular sizes such as 17 and 1000, none above the 4096 it was prepared for; position
        // advances so each piece continues where the last one ended.
        for (int block : { 4096, 32, 1000, 4096, 17, 512 })
        {
            auto piece = testsignals::slice (noise, position, block);
            instance->processBlock (piece, midi);
            EXPECT_TRUE (testsignals::allFinite (piece)) << "block " << block;
            position += block;
        }
        instance->releaseResources();
    }
}

TEST (HostedPlugin, OpensAndClosesItsWindowWhileAudioRuns)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto instance = loadPlugin (rate, block);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    setPlain (*instance, "bassStackMix", 50.0f);
    setPlain (*instance, "shakerMix", 50.0f);
    pluginhost::prepare (*instance, rate, block);

    // running stops the audio thread and nonFinite counts bad samples; both are atomics because
    // one thread writes them while the other reads.
    std::atomic<bool> running { true };
    std::atomic<int> nonFinite { 0 };
    std::thread audio (
        [&]
        {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        // A fixed seed gives the same noise on every run, with samples within ±0.15.
        juce::Random random (3);
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.3f * (random.nextFloat() - 0.5f));
            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
        }
    });

    // Five rounds each create an editor, show it and let the unique_ptr destroy it, while the
    // audio thread keeps processing the whole time.
    for (int round = 0; round < 5; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (instance->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        // A host shows the plug-in's view in a window of its own; the view keeps the design's shape.
        window->addToDesktop (0);
        window->setVisible (true);
        // Integer check of a 960:600 shape, e.g. 960×600 or 1440×900 pass, with a width of at
        // least 720.
        EXPECT_EQ (window->getWidth() * 600, window->getHeight() * 960);
        EXPECT_GE (window->getWidth(), 720);
        juce::Thread::sleep (50);
    }

    // Stop and join the audio thread before reading the count, so no block is still being
    // processed.
    running = false;
    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
}
