// grumvale-subeval: plays General MIDI basses through the Sub Engine of the
// built plug-in and reports how many notes get the right voice, and how soon.
// The notes are rendered by fluidsynth from a MIDI file this tool writes.

#include "core/ParameterTable.h"
#include "render/PluginHost.h"
#include "gmbasses/GeneralMidiBasses.h"
#include "subeval/VoiceTrack.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>

namespace
{
constexpr int lowE2 = 40;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return -1.0;
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1.0, std::floor (fraction * (double) values.size()))];
}

struct Tally
{
    int right = 0, total = 0;
    std::vector<double> onsets;

    void add (const voicetrack::Verdict& v)
    {
        ++total;
        right += v.right() ? 1 : 0;
        if (v.onsetSeconds.has_value())
            onsets.push_back (*v.onsetSeconds);
    }

    juce::String summary() const
    {
        return juce::String (right) + "/" + juce::String (total) + " right ("
               + juce::String (total > 0 ? 100.0 * right / total : 0.0, 1) + " %), onset median "
               + juce::String (1000.0 * percentile (onsets, 0.5), 1) + " ms, p90 "
               + juce::String (1000.0 * percentile (onsets, 0.9), 1) + " ms";
    }
};

int failWith (const juce::String& message)
{
    std::cerr << "grumvale-subeval: " << message << std::endl;
    return 1;
}

int run (const juce::ArgumentList& args)
{
    const auto plugin = args.containsOption ("--plugin") ? args.getFileForOption ("--plugin")
                                                         : juce::File (GRUMVALE_VST3_BUNDLE);
    const auto soundfont = args.containsOption ("--soundfont") ? args.getFileForOption ("--soundfont")
                                                               : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    const float inputDb = std::clamp (args.getValueForOption ("--in").getFloatValue(), -24.0f, 24.0f);
    const float levelDb = args.getValueForOption ("--level").getFloatValue();
    const int oversample = std::clamp (args.getValueForOption ("--oversample").getIntValue(), 0, 3);
    const auto notes = gmbasses::score();
    juce::AudioBuffer<float> input;
    juce::String error;
    if (! gmbasses::render (notes, soundfont, sampleRate, input, error))
        return failWith (error);
    input.applyGain (juce::Decibels::decibelsToGain (levelDb));

    auto instance = pluginhost::load (plugin, pluginhost::Format::vst3, sampleRate, blockSize, error);
    if (instance == nullptr)
        return failWith ("cannot load the plug-in: " + error);

    const std::pair<const char*, float> settings[] = { { "subEngineMix", 100.0f }, { "subEngineSolo", 1.0f },
                                                       { "subEngineIn", inputDb }, { "oversample", (float) oversample } };
    for (const auto& [id, value] : settings)
    {
        const int index = grumvale::parameterIndex (id);
        pluginhost::parameter (*instance, index).setValueNotifyingHost (grumvale::normalisedFromPlain (index, value));
    }

    pluginhost::RenderSummary summary;
    const auto output = pluginhost::render (*instance, input, sampleRate, blockSize, summary);
    const auto voice = voicetrack::cycles (output.getReadPointer (0), output.getNumSamples(), sampleRate);

    std::cout << "In " << inputDb << " dB, level " << levelDb << " dB, oversample index " << oversample << "\n";
    Tally all, low, high;
    const gmbasses::Bass* current = nullptr;
    Tally perBass;
    float bassPeak = 0.0f;
    const auto closeBass = [&]
    {
        if (current != nullptr)
            std::cout << "  " << current->name << ": " << perBass.summary() << ", input peak "
                      << juce::String (juce::Decibels::gainToDecibels (bassPeak), 1) << " dBFS\n";
    };

    for (const auto& n : notes)
    {
        if (n.bass != current)
        {
            closeBass();
            current = n.bass;
            perBass = {};
            bassPeak = 0.0f;
        }

        const int noteOn = gmbasses::noteOnSample (n, sampleRate);
        const int noteOff = gmbasses::noteOffSample (n, sampleRate);
        const double onset = gmbasses::audioOnset (input, noteOn, noteOff);
        const double limit = n.midiNote < lowE2 ? 0.08 : 0.05;
        const voicetrack::NoteSpan span { n.midiNote, onset, onset + limit * sampleRate, (double) gmbasses::bodyEnd (input, (int) onset, noteOff, sampleRate),
                                          onset };
        const auto verdict = voicetrack::judge (voice, span, sampleRate, [] (double) { return 1.0f; });
        bassPeak = std::max (bassPeak, input.getMagnitude (noteOn, noteOff - noteOn));

        all.add (verdict);
        perBass.add (verdict);
        (n.midiNote < lowE2 ? low : high).add (verdict);
        if (! verdict.right() || args.containsOption ("--verbose"))
            std::cout << (verdict.right() ? "    right: " : "    wrong: ") << n.bass->name << " " << gmbasses::noteName (n.midiNote) << " onset "
                      << juce::String (1000.0 * verdict.onsetSeconds.value_or (-1.0), 1) << " ms, right share "
                      << juce::String (verdict.rightShare, 2) << ", wrong cycles " << verdict.wrongCycles << "\n";
    }
    closeBass();

    std::cout << "all notes:   " << all.summary() << "\nbelow E2:    " << low.summary()
              << "\nE2 and up:   " << high.summary() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    return run (juce::ArgumentList (argc, argv));
}
