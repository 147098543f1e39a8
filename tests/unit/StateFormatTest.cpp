// Sessions and presets of every format: earlier ones load with the sound they
// were saved with, a later Grumvale's load what this build knows and say so,
// and what this build saves is in its own format.

#include "state/StateFormat.h"
#include "presets/PresetFile.h"
#include "support/LaterFormats.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<std::string_view, float>>;

juce::File fixture (const juce::String& name) { return juce::File (GRUMVALE_UNIT_FIXTURES).getChildFile (name); }

std::vector<float> allValues (const ProcessorHarness& harness)
{
    std::vector<float> values;
    for (const auto& spec : grumvale::parameterTable)
        values.push_back (harness.plain (spec.id));
    return values;
}

void setAll (ProcessorHarness& harness, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        harness.setPlain (id, value);
}

// Half a second of a low A through the processor as it is set.
juce::AudioBuffer<float> render (ProcessorHarness& harness)
{
    constexpr double rate = 44100.0;
    harness.prepare (rate, 512);
    return harness.run (testsignals::sine (2, (int) (0.5 * rate), 110.0, rate, 0.3f), 512);
}

struct Load
{
    const char* what;
    std::function<bool (grumvale::GrumvaleAudioProcessor&)> load; // whether it loaded
    bool carriesTheOtherSlot;
};

Load stateBlob (const juce::MemoryBlock& blob)
{
    return { "state blob",
             [blob] (grumvale::GrumvaleAudioProcessor& p)
             {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        return ! p.takeUnreadableStateNotice();
            },
             true };
}

Load presetFile (const juce::File& file)
{
    return { "preset file",
             [file] (grumvale::GrumvaleAudioProcessor& p)
             { return p.getPresetManager().loadPresetFile (file).wasOk(); },
             false };
}

bool reportedNewer (grumvale::GrumvaleAudioProcessor& p)
{
    const bool state = p.takeNewerStateNotice();
    return p.getPresetManager().takeNewerFileNotice() || state;
}
} // namespace

// Each earlier format as the writer of its day left it: the Gliding Saw Sub
// preset with a sine sub parked in the A/B comparison's other slot, saved
// before the Sub Engine's Follow existed and after (at 60 %), both before
// files carried a version. Loaded, each sets what setting its values by hand
// sets, and plays as that does.
TEST (StateFormat, EarlierFormatsLoadWithTheSoundTheyWereSavedWith)
{
    struct Case
    {
        const char* fixture;
        Settings inUse, otherSlot;
    };
    const Case cases[] = {
        { "Gliding Saw Sub before Follow",
          { { "subEngineSpd", 120.0f },
            { "subEngineMix", 75.0f },
            { "subEngineWave", 4.0f },
            { "subEngineFollow", 0.0f } },
          { { "subEngineSpd", 120.0f }, { "subEngineMix", 40.0f }, { "subEngineFollow", 0.0f } } },
        { "Gliding Saw Sub with Follow before versions",
          { { "subEngineSpd", 120.0f },
            { "subEngineMix", 100.0f },
            { "subEngineOut", 2.0f },
            { "subEngineWave", 4.0f },
            { "subEngineFollow", 60.0f } },
          { { "subEngineSpd", 120.0f },
            { "subEngineMix", 40.0f },
            { "subEngineOut", 2.0f },
            { "subEngineFollow", 30.0f } } },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (fixture (juce::String (c.fixture) + ".vstate").loadFileAsData (blob)) << c.fixture;

        for (const auto& load : { stateBlob (blob), presetFile (fixture (juce::String (c.fixture) + ".grmv")) })
        {
            SCOPED_TRACE (std::string (c.fixture) + ", " + load.what);
            ProcessorHarness loaded, byHand;
            ASSERT_TRUE (load.load (loaded.processor));
            EXPECT_FALSE (reportedNewer (loaded.processor));
            setAll (byHand, c.inUse);
            ASSERT_EQ (allValues (loaded), allValues (byHand));

            const auto heard = render (loaded), meant = render (byHand);
            EXPECT_GT (meant.getMagnitude (0, meant.getNumSamples()), 0.1f) << "the sub plays";
            EXPECT_EQ (testsignals::maxAbsDifference (heard, meant), 0.0f);

            if (load.carriesTheOtherSlot)
            {
                loaded.processor.getSettingsSlots().switchSlot();
                ProcessorHarness otherByHand;
                setAll (otherByHand, c.otherSlot);
                EXPECT_EQ (allValues (loaded), allValues (otherByHand)) << "the A/B comparison's other slot";
            }
        }
    }
}

// A later Grumvale's session or preset: every parameter this build knows
// comes in (the A/B slot's too), the one it does not is left out, the
// processor plays on with finite output, and the load says where the file
// came from. Nothing of the later build goes into this build's next save.
TEST (StateFormat, ALaterFormatLoadsWhatThisBuildKnowsAndSaysSo)
{
    const Settings saved { { "subEngineMix", 80.0f }, { "subEngineFollow", 45.0f }, { "shakerMix", 30.0f },
                           { "shakerRate", 7.25f },   { "oversample", 1.0f },       { "output", -3.0f } };
    const Settings otherSlot { { "bassStackMix", 55.0f }, { "bassStackOct", 2.0f } };

    ProcessorHarness source;
    setAll (source, otherSlot);
    source.processor.getSettingsSlots().switchSlot();
    setAll (source, saved);
    const auto savedValues = allValues (source);

    ProcessorHarness otherSlotByHand;
    setAll (otherSlotByHand, otherSlot);

    const juce::TemporaryFile preset (grumvale::presetfile::extension);
    for (const auto* version : { "3", "250", "3.1", "next" })
    {
        for (const auto& load : { stateBlob (laterformat::stateBlob (source.processor, version)),
                                  presetFile (laterformat::presetFile (source.processor, preset.getFile(), version)) })
        {
            SCOPED_TRACE (std::string ("version ") + version + ", " + load.what);
            ProcessorHarness loaded;
            ASSERT_TRUE (load.load (loaded.processor));
            EXPECT_TRUE (reportedNewer (loaded.processor));
            EXPECT_FALSE (reportedNewer (loaded.processor)) << "once";
            EXPECT_EQ (allValues (loaded), savedValues);

            const auto output = render (loaded);
            EXPECT_TRUE (testsignals::allFinite (output));
            EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.01f);

            if (load.carriesTheOtherSlot)
            {
                juce::MemoryBlock resaved;
                loaded.processor.getStateInformation (resaved);
                const auto xml = juce::AudioProcessor::getXmlFromBinary (resaved.getData(), (int) resaved.getSize());
                ASSERT_NE (xml, nullptr);
                EXPECT_EQ (grumvale::stateformat::versionOf (*xml), grumvale::stateformat::current);
                EXPECT_FALSE (xml->hasAttribute ("subEngineDriveMode"));
                EXPECT_EQ (xml->getNumChildElements(), grumvale::numParameters);

                loaded.processor.getSettingsSlots().switchSlot();
                EXPECT_EQ (allValues (loaded), allValues (otherSlotByHand)) << "the A/B comparison's other slot";
            }
        }
    }
}

// What this build writes names its format, reads back as it was, and is no
// later than this build; a reader that knows no versions sees the same
// parameter elements as before, as the version is only an attribute of the root.
TEST (StateFormat, SavesCarryThisBuildsFormatAndReadBackUnchanged)
{
    ProcessorHarness source;
    setAll (source, { { "subEngineMix", 65.0f }, { "subEngineFollow", 20.0f }, { "wobblerRate", 4.5f } });

    juce::MemoryBlock blob;
    source.processor.getStateInformation (blob);
    const juce::TemporaryFile preset (grumvale::presetfile::extension);
    ASSERT_TRUE (source.processor.getPresetManager().savePresetFile (preset.getFile()).wasOk());

    juce::String whyNot;
    const auto presetRoot = grumvale::presetfile::readDocument (preset.getFile(), whyNot);
    const auto blobRoot = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    for (const auto* root : { presetRoot.get(), blobRoot.get() })
    {
        ASSERT_NE (root, nullptr) << whyNot;
        EXPECT_EQ (root->getStringAttribute (grumvale::stateformat::versionAttribute),
                   juce::String (grumvale::stateformat::current));
        EXPECT_EQ (root->getNumChildElements(), grumvale::numParameters);
        for (const auto* param : root->getChildIterator())
            EXPECT_EQ (param->getNumAttributes(), 2) << param->toString();
    }

    for (const auto& load : { stateBlob (blob), presetFile (preset.getFile()) })
    {
        SCOPED_TRACE (load.what);
        ProcessorHarness loaded;
        ASSERT_TRUE (load.load (loaded.processor));
        EXPECT_FALSE (reportedNewer (loaded.processor));
        EXPECT_EQ (allValues (loaded), allValues (source));
    }
}

TEST (StateFormat, TheVersionARootDeclares)
{
    struct Case
    {
        const char* attribute; // null: none
        int expected;
    };
    constexpr int beyondAny = std::numeric_limits<int>::max();
    const Case cases[] = {
        { nullptr, grumvale::stateformat::unversioned },
        { "2", 2 },
        { " 3 ", 3 },
        { "3.0", beyondAny },
        { "-1", beyondAny },
        { "", beyondAny },
        { "99999999999", beyondAny },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement root ("PARAMS");
        if (c.attribute != nullptr)
            root.setAttribute (grumvale::stateformat::versionAttribute, c.attribute);
        EXPECT_EQ (grumvale::stateformat::versionOf (root), c.expected)
            << (c.attribute != nullptr ? c.attribute : "none");
    }
}
