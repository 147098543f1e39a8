// grumvale-subeval: plays General MIDI basses through the Sub Engine of the
// built plug-in and reports how many notes get the right voice, and how soon.
// The notes are rendered by fluidsynth from a MIDI file this tool writes.

#include "core/ParameterTable.h"
#include "render/PluginHost.h"
#include "subeval/VoiceTrack.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>

namespace
{
struct Bass
{
    int program;  // General MIDI program, counted from 0
    const char* name;
};

constexpr Bass basses[] = { { 32, "acoustic" }, { 33, "finger" }, { 34, "pick" },
                            { 35, "fretless" }, { 36, "slap" },   { 38, "synth" } };
constexpr int lowestNote = 28, highestNote = 55;  // E1 to G3
constexpr int lowE2 = 40;
constexpr int ticksPerSecond = 960;               // 480 per quarter at 120 bpm
constexpr int noteTicks = ticksPerSecond;         // one second held
constexpr int stepTicks = ticksPerSecond * 3 / 2; // then half a second of silence
constexpr int leadInTicks = ticksPerSecond / 2;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct PlayedNote
{
    const Bass* bass;
    int midiNote;
    int onTick;
};

std::vector<PlayedNote> score()
{
    std::vector<PlayedNote> notes;
    int tick = leadInTicks;
    for (const auto& bass : basses)
        for (int note = lowestNote; note <= highestNote; ++note, tick += stepTicks)
            notes.push_back ({ &bass, note, tick });
    return notes;
}

juce::MemoryBlock midiFileFor (const std::vector<PlayedNote>& notes)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    const Bass* current = nullptr;
    for (const auto& n : notes)
    {
        if (n.bass != current)
        {
            track.addEvent (juce::MidiMessage::programChange (1, n.bass->program), n.onTick);
            current = n.bass;
        }
        track.addEvent (juce::MidiMessage::noteOn (1, n.midiNote, (juce::uint8) 100), n.onTick);
        track.addEvent (juce::MidiMessage::noteOff (1, n.midiNote), n.onTick + noteTicks);
    }
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerSecond / 2);
    file.addTrack (track);

    juce::MemoryOutputStream out;
    file.writeTo (out, 0);
    return out.getMemoryBlock();
}

// fluidsynth gets its arguments one by one, never through a shell.
bool renderWithFluidsynth (const juce::File& soundfont, const juce::File& midi, const juce::File& wav, juce::String& error)
{
    const juce::StringArray command { "fluidsynth", "-n", "-i", "-R", "0", "-C", "0", "-g", "1.0",
                                      "-r", juce::String ((int) sampleRate), "-T", "wav",
                                      "-F", wav.getFullPathName(), soundfont.getFullPathName(), midi.getFullPathName() };
    juce::ChildProcess child;
    if (! child.start (command))
    {
        error = "cannot start fluidsynth (apt-get install fluidsynth fluid-soundfont-gm)";
        return false;
    }
    const auto log = child.readAllProcessOutput();
    if (child.getExitCode() != 0 || ! wav.existsAsFile())
    {
        error = "fluidsynth failed: " + log;
        return false;
    }
    return true;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->sampleRate != sampleRate)
        return false;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}

// Where the note's sound starts: fluidsynth and the samples' attacks put it
// a little after the note-on.
int audioOnset (const juce::AudioBuffer<float>& input, int noteOn, int noteOff)
{
    const float threshold = 0.01f * input.getMagnitude (noteOn, noteOff - noteOn);
    for (int i = noteOn; i < noteOff; ++i)
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            if (std::abs (input.getSample (ch, i)) > threshold)
                return i;
    return noteOn;
}

// The body of a note ends at its note-off, or earlier where the note has
// decayed to 6 dB above the gate's floor.
double bodyEnd (const juce::AudioBuffer<float>& input, int onset, int noteOff)
{
    const float floor = juce::Decibels::decibelsToGain (-44.0f);
    const int window = (int) (0.03 * sampleRate);
    int end = onset;
    for (int start = onset; start + window <= noteOff; start += window / 2)
        if (input.getMagnitude (start, window) >= floor)
            end = start + window;
    return end;
}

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
        if (v.onsetSeconds >= 0.0)
            onsets.push_back (v.onsetSeconds);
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

juce::String noteName (int midiNote) { return juce::MidiMessage::getMidiNoteName (midiNote, true, true, 4); }

int run (const juce::ArgumentList& args)
{
    const auto plugin = args.containsOption ("--plugin") ? args.getFileForOption ("--plugin")
                                                         : juce::File (GRUMVALE_VST3_BUNDLE);
    const auto soundfont = args.containsOption ("--soundfont") ? args.getFileForOption ("--soundfont")
                                                               : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    const float inputDb = std::clamp (args.getValueForOption ("--in").getFloatValue(), -24.0f, 24.0f);
    const float levelDb = args.getValueForOption ("--level").getFloatValue();
    const int oversample = std::clamp (args.getValueForOption ("--oversample").getIntValue(), 0, 3);
    if (! soundfont.existsAsFile())
        return failWith ("sound font not found: " + soundfont.getFullPathName());

    const juce::TemporaryFile midiFile (".mid"), wavFile (".wav");
    const auto notes = score();
    const auto midi = midiFileFor (notes);
    if (! midiFile.getFile().replaceWithData (midi.getData(), midi.getSize()))
        return failWith ("cannot write " + midiFile.getFile().getFullPathName());

    juce::String error;
    if (! renderWithFluidsynth (soundfont, midiFile.getFile(), wavFile.getFile(), error))
        return failWith (error);

    juce::AudioBuffer<float> input;
    if (! readWav (wavFile.getFile(), input))
        return failWith ("cannot read fluidsynth's output");
    input.applyGain (juce::Decibels::decibelsToGain (levelDb));

    auto instance = pluginhost::load (plugin, pluginhost::Format::vst3, sampleRate, blockSize, error);
    if (instance == nullptr)
        return failWith ("cannot load the plug-in: " + error);

    const std::pair<const char*, float> settings[] = { { "subEngineMix", 100.0f }, { "subEngineSolo", 1.0f },
                                                       { "subEngineIn", inputDb }, { "oversample", (float) oversample } };
    for (const auto& [id, value] : settings)
    {
        const int index = grumvale::parameterIndex (id);
        pluginhost::parameter (*instance, index).setValueNotifyingHost (pluginhost::normalisedFromPlain (index, value));
    }

    pluginhost::RenderSummary summary;
    const auto output = pluginhost::render (*instance, input, sampleRate, blockSize, summary);
    const auto voice = voicetrack::cycles (output.getReadPointer (0), output.getNumSamples(), sampleRate);

    std::cout << "In " << inputDb << " dB, level " << levelDb << " dB, oversample index " << oversample << "\n";
    Tally all, low, high;
    const Bass* current = nullptr;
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

        const int noteOn = (int) (n.onTick * sampleRate / ticksPerSecond);
        const int noteOff = (int) ((n.onTick + noteTicks) * sampleRate / ticksPerSecond);
        const double onset = audioOnset (input, noteOn, noteOff);
        const double limit = n.midiNote < lowE2 ? 0.08 : 0.05;
        const voicetrack::NoteSpan span { n.midiNote, onset, onset + limit * sampleRate, bodyEnd (input, (int) onset, noteOff),
                                          onset };
        const auto verdict = voicetrack::judge (voice, span, sampleRate, 1.0f);
        bassPeak = std::max (bassPeak, input.getMagnitude (noteOn, noteOff - noteOn));

        all.add (verdict);
        perBass.add (verdict);
        (n.midiNote < lowE2 ? low : high).add (verdict);
        if (! verdict.right() || args.containsOption ("--verbose"))
            std::cout << (verdict.right() ? "    right: " : "    wrong: ") << n.bass->name << " " << noteName (n.midiNote) << " onset "
                      << juce::String (1000.0 * verdict.onsetSeconds, 1) << " ms, right share "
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
