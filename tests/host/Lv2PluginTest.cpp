/*
 * Checks the LV2 bundle against the VST3 one through the shared hosted helpers. It covers identity
 * and the host's extra bypass; parameter names, ranges, defaults and item text; reported latency;
 * a state round trip; rendered output after a settling time; and the host's bypass. Tests that
 * load both formats store their per-format results in two-element arrays indexed by (int) format,
 * with index 0 read as the VST3 result and index 1 as the LV2 one.
 */
#include "host/HostedInstance.h"
#include "support/Signals.h"

// The LV2 bundle against the VST3 one: both wrap the same processor, so a
// host must meet the same plug-in in either.
namespace
{
using hosted::loadPlugin;
using hosted::setPlain;
using pluginhost::Format;

juce::String asString (std::string_view text) { return juce::String (std::string (text)); }

// Parses the text shown for a normalised value back into a float, so ranges and defaults can be
// compared in plain units through what each wrapper displays.
float plainText (juce::AudioProcessorParameter& p, float normalised)
{
    return p.getText (normalised, 100).getFloatValue();
}
} // namespace

TEST (Lv2Plugin, IdentifiesItselfAndAddsOnlyTheHostsBypass)
{
    auto instance = loadPlugin (44100.0, 512, Format::lv2);
    ASSERT_NE (instance, nullptr);
    // The description comes from the live instance rather than from scanning the bundle file.
    const auto description = instance->getPluginDescription();
    EXPECT_EQ (description.name, "Grumvale");
    EXPECT_EQ (description.manufacturerName, "Tarnwick");
    // The identifier is the LV2 URI, not a file path.
    EXPECT_EQ (description.fileOrIdentifier, GRUMVALE_LV2_URI);
    EXPECT_FALSE (description.isInstrument);

    // The host's bypass is LV2's "enabled" port, apart from the plug-in's own.
    ASSERT_EQ (instance->getParameters().size(), grumvale::numParameters + 1);
    // There must be a host bypass, and it must be a different object from every plug-in parameter,
    // including the plug-in's own "bypass".
    auto* hostBypass = instance->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    for (int i = 0; i < grumvale::numParameters; ++i)
        EXPECT_NE (&pluginhost::parameter (*instance, i), hostBypass) << grumvale::parameterIdString (i);
}

TEST (Lv2Plugin, ParametersMatchTheVst3sInNameRangeDefaultAndItemText)
{
    auto lv2 = loadPlugin (44100.0, 512, Format::lv2);
    auto vst3 = loadPlugin();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        const auto& spec = grumvale::parameterTable[(size_t) i];
        SCOPED_TRACE (asString (spec.id));
        auto& p = pluginhost::parameter (*lv2, i);
        auto& reference = pluginhost::parameter (*vst3, i);

        EXPECT_EQ (p.getName (100), reference.getName (100));
        EXPECT_NEAR (p.getDefaultValue(), reference.getDefaultValue(), 1e-6);
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1e-6);

        // Discrete parameters are compared item by item; the items run from 0 to the maximum, e.g.
        // a choice with maximum 3 checks 0, 1, 2 and 3, and a boolean checks 0 and 1.
        if (spec.kind == grumvale::ParameterKind::choice || spec.kind == grumvale::ParameterKind::boolean)
        {
            EXPECT_EQ (p.getNumSteps(), reference.getNumSteps());
            for (int item = 0; item <= (int) spec.maximum; ++item)
            {
                const float normalised = grumvale::normalisedFromPlain (i, (float) item);
                EXPECT_EQ (p.getText (normalised, 100), reference.getText (normalised, 100)) << "item " << item;
            }
        }
        else
        {
            // Continuous parameters: normalised 0 and 1 must display the table's minimum and
            // maximum, and the default's text must match the VST3's.
            EXPECT_NEAR (plainText (p, 0.0f), spec.minimum, 1e-4f);
            EXPECT_NEAR (plainText (p, 1.0f), spec.maximum, 1e-4f);
            EXPECT_NEAR (plainText (p, p.getDefaultValue()), plainText (reference, reference.getDefaultValue()), 1e-4f);
        }
    }
}

TEST (Lv2Plugin, ReportsTheVst3sLatency)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (int order : { 0, 2 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, order " + juce::String (order));
            // One slot per format, filled by (int) format.
            int latencies[2] {};
            for (auto format : { Format::vst3, Format::lv2 })
            {
                auto instance = loadPlugin (rate, 512, format);
                ASSERT_NE (instance, nullptr);
                setPlain (*instance, "oversample", (float) order);
                pluginhost::prepare (*instance, rate, 512);
                latencies[(int) format] = instance->getLatencySamples();
            }
            // The VST3 latency must be positive at order 0 as well as order 2, and the LV2 must
            // report the same.
            EXPECT_GT (latencies[0], 0);
            EXPECT_EQ (latencies[1], latencies[0]);
        }
    }
}

TEST (Lv2Plugin, HostStateRestoresEveryValueIntoAnotherInstance)
{
    auto first = loadPlugin (44100.0, 512, Format::lv2);
    auto second = loadPlugin (44100.0, 512, Format::lv2);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Every parameter away from its default; the bypass among them, which
    // must not give way to the host's enabled port.
    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        const auto& spec = grumvale::parameterTable[(size_t) i];
        // A floating parameter moves 37% of the way through its range; a discrete one moves to the
        // opposite end, e.g. a default of 0 on a 0 to 1 switch becomes 1.
        const float plain = spec.kind == grumvale::ParameterKind::floating
                                ? spec.minimum + 0.37f * (spec.maximum - spec.minimum)
                                : (spec.defaultValue == spec.minimum ? spec.maximum : spec.minimum);
        pluginhost::parameter (*first, i).setValueNotifyingHost (grumvale::normalisedFromPlain (i, plain));
    }
    pluginhost::prepare (*first, 44100.0, 512);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());
    pluginhost::prepare (*second, 44100.0, 512);

    for (int i = 0; i < grumvale::numParameters; ++i)
    {
        SCOPED_TRACE (grumvale::parameterIdString (i));
        const auto expected = pluginhost::parameter (*first, i).getValue();
        // Each value must really differ from its default, or the round trip would prove nothing.
        EXPECT_NE (expected, pluginhost::parameter (*first, i).getDefaultValue());
        EXPECT_NEAR (pluginhost::parameter (*second, i).getValue(), expected, 1e-6);
    }
}

TEST (Lv2Plugin, RendersWhatTheVst3RendersAfterLatency)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto input = testsignals::noise (2, (int) rate, 0.5f);
    // JUCE's LV2 wrapper prepares the processor when the host instantiates it,
    // before the host restores its state or sends a value, so an engine that
    // the settings switch on wakes and fades in during the first blocks (about
    // 0.1 s); from then on the two formats must agree.
    const int settled = (int) (0.25 * rate);

    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> values;
    };
    // Defaults, every engine, every engine with oversampling, and the plug-in's own bypass, all
    // run through both formats.
    const Case cases[] = {
        { "defaults", {} },
        { "every engine",
          { { "bassStackMix", 60 },
            { "bassStackOct", 2 },
            { "subEngineMix", 40 },
            { "subEngineWave", 3 },
            { "wobblerMix", 50 },
            { "rumblerMix", 50 },
            { "shakerMix", 50 },
            { "mix", 70 },
            { "phase", 1 } } },
        { "every engine, 2x",
          { { "bassStackMix", 60 }, { "subEngineMix", 40 }, { "shakerMix", 50 }, { "oversample", 1 } } },
        { "own bypass", { { "bassStackMix", 100 }, { "bypass", 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioBuffer<float> outputs[2];
        pluginhost::RenderSummary summaries[2];
        for (auto format : { Format::vst3, Format::lv2 })
        {
            auto instance = loadPlugin (rate, block, format);
            ASSERT_NE (instance, nullptr);
            for (const auto& [id, value] : c.values)
                setPlain (*instance, id, value);
            // Each format gets a fresh instance, so one case's settings do not carry over into the
            // next.
            outputs[(int) format] = pluginhost::render (*instance, input, rate, block, summaries[(int) format]);
        }
        // Both formats must report the same latency, or the aligned outputs would be offset from
        // each other.
        EXPECT_EQ (summaries[1].latencySamples, summaries[0].latencySamples);
        EXPECT_GT (summaries[0].rms, 0.0);
        // 48000 − 12000 = 36000 samples per channel must agree to within 1e-6.
        const int length = input.getNumSamples() - settled;
        EXPECT_LE (testsignals::maxAbsDifference (testsignals::slice (outputs[1], settled, length),
                                                  testsignals::slice (outputs[0], settled, length)),
                   1e-6f);
    }
}

// The host's bypass is LV2's enabled port, apart from the plug-in's own
// parameter: it plays the same delayed input once its 10 ms crossfade is over.
TEST (Lv2Plugin, HostBypassPlaysTheInputDelayedByTheReportedLatency)
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    auto instance = loadPlugin (rate, block, Format::lv2);
    ASSERT_NE (instance, nullptr);
    setPlain (*instance, "bassStackMix", 100.0f);
    pluginhost::prepare (*instance, rate, block);
    // A positive latency is required so that the delayed comparison below is meaningful.
    const int latency = instance->getLatencySamples();
    ASSERT_GT (latency, 0);

    // The host's bypass, not the plug-in's own parameter.
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    // latency + 8192 samples, so that plenty of signal remains after the delay.
    const auto input = testsignals::noise (2, latency + 8192, 0.9f);
    // The output is compared with the input delayed by the latency, so this call must leave the
    // latency in the output.
    const auto output = pluginhost::process (*instance, input, block);

    // One block, 512 samples, covers the 10 ms crossfade, which is 441 samples at 44.1 kHz.
    const int faded = block;
    const auto expected = testsignals::delayed (input, latency);
    // An exact match: once the crossfade is over, the bypass is a pure delay.
    EXPECT_EQ (testsignals::maxAbsDifference (testsignals::slice (output, faded, output.getNumSamples() - faded),
                                              testsignals::slice (expected, faded, output.getNumSamples() - faded)),
               0.0f);
    EXPECT_EQ (pluginhost::parameter (*instance, grumvale::parameterIndex ("bypass")).getValue(), 0.0f)
        << "the plug-in's own bypass stays as it was";
}
