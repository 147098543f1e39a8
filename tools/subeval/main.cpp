// grumvale-subeval: plays General MIDI basses through the Sub Engine of the
// built plug-in and reports, for each follow amount asked for: how many notes
// get the right voice and how soon, where the voice's fundamental sits against
// the input's, note by note, and how loud the voice leaves the input with the
// dry signal beside it. With --presets, the same levels for every factory
// preset that uses the Sub Engine. The notes are rendered by fluidsynth from a
// MIDI file this tool writes.

#include "state/ParameterTable.h"
#include "gmbasses/GeneralMidiBasses.h"
#include "gmbasses/NoteMeasures.h"
#include "presets/PresetFile.h"
#include "presets/PresetManager.h"
#include "render/PluginHost.h"
#include "subeval/VoiceTrack.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

namespace
{
// MIDI note 40 is E2; notes below it are given a longer onset window.
constexpr int lowE2 = 40;
// Every render, note position and level in this tool uses this one rate.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using Settings = std::vector<std::pair<int, float>>;

// Equal-tempered frequency with note 69 at 440 Hz: hz(69) = 440, hz(40) ≈ 82.41.
double hz (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

// Counts right notes out of all judged ones and collects onset delays in milliseconds.
struct Tally
{
    int right = 0, total = 0;
    gmbasses::Figures onsets;

    // An onset is recorded whenever a right cycle was found, even for a note that is not right
    // overall.
    void add (const voicetrack::Verdict& v)
    {
        ++total;
        right += v.right() ? 1 : 0;
        if (v.onsetSeconds.has_value())
            onsets.add (1000.0 * *v.onsetSeconds);
    }

    juce::String summary() const
    {
        // The percentage is 0 when nothing was added, so an empty tally does not divide by zero.
        return juce::String (right) + "/" + juce::String (total) + " right ("
               + juce::String (total > 0 ? 100.0 * right / total : 0.0, 1) + " %), onset median "
               + juce::String (onsets.median(), 1) + " ms, p90 " + juce::String (onsets.percentile (0.9), 1) + " ms";
    }
};

// The voice's fundamental and the input's over each note's sustained part, in dB.
struct Levels
{
    // The difference is stored per note, so its median and spread describe the voice's level
    // against the input's note by note.
    gmbasses::Figures input, voice, difference;

    void add (double inputDb, double voiceDb)
    {
        input.add (inputDb);
        voice.add (voiceDb);
        difference.add (voiceDb - inputDb);
    }

    juce::String summary() const
    {
        return "voice fundamental - input fundamental: median " + juce::String (difference.median(), 1) + " dB, sd "
               + juce::String (difference.standardDeviation(), 1) + " dB; input sd "
               + juce::String (input.standardDeviation(), 1) + " dB, voice sd "
               + juce::String (voice.standardDeviation(), 1) + " dB, correlation "
               + juce::String (gmbasses::correlation (input, voice), 2) + " ("
               + juce::String ((int) difference.values.size()) + " notes)";
    }
};

// Prints the message with the tool's prefix and gives 1 as the exit status.
int failWith (const juce::String& message)
{
    std::cerr << "grumvale-subeval: " << message << std::endl;
    return 1;
}

// A fresh instance with the settings, the whole input through it, aligned.
std::optional<juce::AudioBuffer<float>> render (const juce::File& plugin, const juce::AudioBuffer<float>& input,
                                                const Settings& settings, pluginhost::RenderSummary& summary,
                                                juce::String& error)
{
    // Each render loads a fresh VST3 instance, so nothing carries over from an earlier render.
    auto instance = pluginhost::load (plugin, pluginhost::Format::vst3, sampleRate, blockSize, error);
    if (instance == nullptr)
        return std::nullopt;

    // Settings are applied in list order, so an entry appended by withSetting overrides an earlier
    // one for the same index.
    for (const auto& [index, value] : settings)
        pluginhost::parameter (*instance, index).setValueNotifyingHost (grumvale::normalisedFromPlain (index, value));
    return pluginhost::render (*instance, input, sampleRate, blockSize, summary);
}

// Takes the list by value and appends, so the caller's list is left unchanged.
Settings withSetting (Settings settings, const char* id, float value)
{
    settings.emplace_back (grumvale::parameterIndex (id), value);
    return settings;
}

// The input's fundamental and the voice's over a note's sustained part, in dB,
// on channel 0: the channel the Sub Engine listens to.
std::optional<std::pair<double, double>> noteLevels (const juce::AudioBuffer<float>& input,
                                                     const juce::AudioBuffer<float>& voice,
                                                     const gmbasses::PlayedNote& note)
{
    // Notes with no sustained part give no levels and are skipped by the callers.
    const auto body = gmbasses::sustainedPart (input, note, sampleRate);
    if (! body.has_value())
        return std::nullopt;

    const int count = body->to - body->from;
    // The input is measured at the note's own pitch and the voice at its folded pitch: for E2
    // (40), 82.41 Hz on the input and about 41.2 Hz on the voice.
    return std::pair { gmbasses::decibels (gmbasses::levelAt (input.getReadPointer (0, body->from), count,
                                                              hz (note.midiNote), sampleRate)),
                       gmbasses::decibels (gmbasses::levelAt (voice.getReadPointer (0, body->from), count,
                                                              voicetrack::foldedFrequency (note.midiNote),
                                                              sampleRate)) };
}

Levels voiceLevels (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& voice,
                    const std::vector<gmbasses::PlayedNote>& notes)
{
    Levels levels;
    for (const auto& n : notes)
        if (const auto note = noteLevels (input, voice, n))
            levels.add (note->first, note->second);
    return levels;
}

// Peak, RMS against the input's and the share of samples the hard clip holds.
juce::String loudness (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                       const pluginhost::RenderSummary& summary)
{
    // A sample counts as clipped at magnitude 0.99999 or above, on every channel.
    double clipped = 0.0, inputSquares = 0.0;
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            clipped += std::abs (output.getSample (ch, i)) >= 0.99999f ? 1.0 : 0.0;
            inputSquares += (double) input.getSample (ch, i) * input.getSample (ch, i);
        }
    const double count = (double) output.getNumChannels() * output.getNumSamples();
    // The output's RMS from the summary is divided by the input's RMS over the same samples before
    // converting to dB, so 0 dB means equally loud.
    return "peak " + juce::String (gmbasses::decibels (summary.peak), 1) + " dBFS, RMS "
           + juce::String (gmbasses::decibels (summary.rms / std::sqrt (inputSquares / count)), 1)
           + " dB against the input's, " + juce::String (100.0 * clipped / count, 2) + " % of samples at the clip";
}

// Which notes get the right voice, how soon, and at what level.
void evaluateVoice (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                    const std::vector<gmbasses::PlayedNote>& notes, float follow, float inputDb, bool verbose)
{
    // Cycles are read from channel 0 only, where the Sub Engine listens.
    const auto voice = voicetrack::cycles (output.getReadPointer (0), output.getNumSamples(), sampleRate);
    // Follow in percent becomes a 0–1 weight, and the Sub Engine's input trim becomes a linear
    // gain.
    const float following = follow / 100.0f, inputGain = juce::Decibels::decibelsToGain (inputDb);

    Tally all, low, high, perBass;
    const gmbasses::Bass* current = nullptr;
    // Prints the finished tally of the bass in progress, if any.
    const auto closeBass = [&]
    {
        if (current != nullptr)
            std::cout << "  " << current->name << ": " << perBass.summary() << "\n";
    };

    for (const auto& n : notes)
    {
        // Notes of one bass come in a run, so a change of bass closes the previous tally and
        // starts a new one.
        if (n.bass != current)
        {
            closeBass();
            current = n.bass;
            perBass = {};
        }

        const int noteOn = gmbasses::noteOnSample (n, sampleRate);
        const int noteOff = gmbasses::noteOffSample (n, sampleRate);
        const double onset = gmbasses::audioOnset (input, noteOn, noteOff);
        // The voice has 80 ms to become right below E2 and 50 ms from E2 up.
        const double limit = n.midiNote < lowE2 ? 0.08 : 0.05;
        // The body starts at onset plus that limit, and the voice may not be wrong from the onset
        // itself.
        const voicetrack::NoteSpan span { n.midiNote, onset, onset + limit * sampleRate,
                                          (double) gmbasses::bodyEnd (input, (int) onset, noteOff, sampleRate), onset };

        // A voice that follows is right at the level of the input's fundamental.
        const auto envelope = voicetrack::fundamentalEnvelope (input.getReadPointer (0), input.getNumSamples(),
                                                               sampleRate, n.midiNote, noteOn, noteOff);
        // Blends full scale with the input's fundamental by the follow weight: at follow 50 %,
        // gain 1 and envelope 0.4, the full amplitude is 0.5 + 0.5 × 0.4 = 0.7.
        const auto fullAmplitude = [&] (double position)
        {
            // The envelope starts at noteOn, so positions outside the note are clamped to its
            // first or last value.
            const auto i = (size_t) std::clamp ((int) position - noteOn, 0, (int) envelope.size() - 1);
            return 1.0f - following + following * inputGain * envelope[i];
        };
        const auto verdict = voicetrack::judge (voice, span, sampleRate, fullAmplitude);

        all.add (verdict);
        perBass.add (verdict);
        (n.midiNote < lowE2 ? low : high).add (verdict);
        // Notes that are not right are always printed; --verbose prints the right ones too.
        if (! verdict.right() || verbose)
        {
            const auto levels = noteLevels (input, output, n);
            std::cout << (verdict.right() ? "    right: " : "    wrong: ") << n.bass->name << " "
                      << gmbasses::noteName (n.midiNote) << " onset "
                      << juce::String (1000.0 * verdict.onsetSeconds.value_or (-1.0), 1) << " ms, right share "
                      << juce::String (verdict.rightShare, 2) << ", wrong cycles " << verdict.wrongCycles;
            if (levels.has_value())
                std::cout << ", input fundamental " << juce::String (levels->first, 1) << " dBFS, voice's "
                          << juce::String (levels->second, 1) << " dBFS";
            std::cout << "\n";
        }
    }
    // The loop closes a bass only when the next begins, so the last bass is printed here.
    closeBass();

    std::cout << "  all notes:   " << all.summary() << "\n  below E2:    " << low.summary()
              << "\n  E2 and up:   " << high.summary() << "\n  " << voiceLevels (input, output, notes).summary()
              << "\n";
}

// The factory presets that use the Sub Engine, as they load: the voice alone
// against the input (before the global mix), and everything they play.
bool evaluatePresets (const juce::File& plugin, const juce::AudioBuffer<float>& input,
                      const std::vector<gmbasses::PlayedNote>& notes, juce::String& error)
{
    std::cout << "Factory presets:\n";
    for (const auto& preset : grumvale::PresetManager::factoryPresets())
    {
        juce::String whyNot;
        // A factory preset that fails to parse stops the whole evaluation with its name in the
        // error.
        const auto contents = grumvale::presetfile::parse (
            juce::String::createStringFromData (preset.data, preset.size), whyNot);
        if (! contents.has_value())
        {
            error = preset.name + ": " + whyNot;
            return false;
        }
        const auto& values = contents->values;
        // Only presets whose Sub Engine Mix is above 0.5 are evaluated.
        if (values[(size_t) grumvale::indexOf ("subEngineMix")] <= 0.5f)
            continue;

        Settings settings;
        // Every parameter is set from the preset, so each render starts from the preset's values.
        for (int i = 0; i < grumvale::numParameters; ++i)
            settings.emplace_back (i, values[(size_t) i]);

        pluginhost::RenderSummary alone, whole;
        // Solo and a global mix of 100 isolate the Sub Engine's voice from the rest of the preset.
        const auto voice = render (
            plugin, input, withSetting (withSetting (settings, "subEngineSolo", 1.0f), "mix", 100.0f), alone, error);
        const auto output = render (plugin, input, settings, whole, error);
        // `error` holds the message of whichever render failed.
        if (! voice.has_value() || ! output.has_value())
            return false;

        std::cout << "  " << preset.name << " (Follow " << values[(size_t) grumvale::indexOf ("subEngineFollow")]
                  << " %): " << voiceLevels (input, *voice, notes).summary()
                  << "\n    everything it plays: " << loudness (input, *output, whole) << "\n";
    }
    return true;
}

int run (const juce::ArgumentList& args)
{
    // Without --plugin, the bundle path fixed at build time is loaded.
    const auto plugin = args.containsOption ("--plugin") ? args.getFileForOption ("--plugin")
                                                         : juce::File (GRUMVALE_VST3_BUNDLE);
    const auto soundfont = args.containsOption ("--soundfont") ? args.getFileForOption ("--soundfont")
                                                               : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    // An absent --in reads as empty text and so as 0 dB; any value is clamped to −24 … +24 dB.
    const float inputDb = std::clamp (args.getValueForOption ("--in").getFloatValue(), -24.0f, 24.0f);
    const float levelDb = args.getValueForOption ("--level").getFloatValue();
    // Any value is clamped to the oversample indices 0 to 3.
    const int oversample = std::clamp (args.getValueForOption ("--oversample").getIntValue(), 0, 3);
    // The Bass Stack's quality sets the plug-in's latency, which the voice looks ahead by.
    const auto qualityName = args.containsOption ("--quality") ? args.getValueForOption ("--quality")
                                                               : juce::String ("fast");
    if (qualityName != "fast" && qualityName != "high")
        return failWith ("--quality is fast or high, not \"" + qualityName + "\"");
    const int quality = qualityName == "high" ? 1 : 0;
    // Follow amounts are comma-separated percentages, 0 and 100 by default.
    const auto followList = args.containsOption ("--follow") ? args.getValueForOption ("--follow")
                                                             : juce::String ("0,100");
    const bool verbose = args.containsOption ("--verbose");

    const auto notes = gmbasses::score();
    juce::AudioBuffer<float> input;
    juce::String error;
    // The score is rendered by fluidsynth with the soundfont at the tool's sample rate.
    if (! gmbasses::render (notes, soundfont, sampleRate, input, error))
        return failWith (error);
    // --level scales the rendered input before it reaches the plug-in and before any level is
    // measured.
    input.applyGain (juce::Decibels::decibelsToGain (levelDb));

    std::cout << "In " << inputDb << " dB, level " << levelDb << " dB (input peak "
              << juce::String (gmbasses::decibels (input.getMagnitude (0, input.getNumSamples())), 1)
              << " dBFS), oversample index " << oversample << ", Bass Stack quality "
              << (quality == 1 ? "High" : "Fast") << "\n";

    // Every follow run shares these: the Sub Engine fully in, its input trim, the oversampling and
    // the Bass Stack quality.
    const Settings common { { grumvale::indexOf ("subEngineMix"), 100.0f },
                            { grumvale::indexOf ("subEngineIn"), inputDb },
                            { grumvale::indexOf ("oversample"), (float) oversample },
                            { grumvale::indexOf ("bassStackQuality"), (float) quality } };
    for (const auto& text : juce::StringArray::fromTokens (followList, ",", {}))
    {
        // A token that is not a number reads as 0, so "25,x" evaluates follow 25 and then 0.
        const float follow = std::clamp (text.getFloatValue(), 0.0f, 100.0f);
        const auto settings = withSetting (common, "subEngineFollow", follow);
        pluginhost::RenderSummary alone, withDry;
        // The solo render yields the voice alone, which the judgement reads; the second render
        // keeps the dry signal.
        const auto voice = render (plugin, input, withSetting (settings, "subEngineSolo", 1.0f), alone, error);
        const auto output = render (plugin, input, settings, withDry, error);
        if (! voice.has_value() || ! output.has_value())
            return failWith ("cannot load the plug-in: " + error);

        // The latency reported is that of the solo render.
        std::cout << "Follow " << follow << " % (latency " << alone.latencySamples << " samples, "
                  << juce::String (1000.0 * alone.latencySamples / sampleRate, 1) << " ms):\n";
        evaluateVoice (input, *voice, notes, follow, inputDb, verbose);
        std::cout << "  with the dry signal at Sub Engine Mix 100: " << loudness (input, *output, withDry) << std::endl;
    }

    // Presets are evaluated after every follow amount, and only with --presets.
    if (args.containsOption ("--presets") && ! evaluatePresets (plugin, input, notes, error))
        return failWith (error);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Sets up JUCE's message and GUI machinery for the whole run, since plug-in loading goes
    // through it.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (juce::ArgumentList (argc, argv));
}
