/*
 * Builds and renders the test material. `score` or `repeatedLines` with `notesOf` produce a list
 * of PlayedNote. `render` writes that list as a one-track MIDI file, has the fluidsynth command
 * render it with a sound font into a temporary WAV, and reads the WAV back. The remaining helpers
 * turn ticks into sample positions and find, in the rendered audio, where each note becomes
 * audible and where its body has decayed. Every note's `bass` points into the one static table of
 * basses, so a change of instrument can be found by comparing pointers.
 */
#include "gmbasses/GeneralMidiBasses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace gmbasses
{

namespace
{
constexpr Bass basses[] = { { 32, "acoustic" }, { 33, "finger" }, { 34, "pick" },
                            { 35, "fretless" }, { 36, "slap" },   { 38, "synth" } };
// 960 * 3 / 2 = 1440 ticks between note-ons, and a lead-in of 480 ticks, half a second.
constexpr int stepTicks = ticksPerSecond * 3 / 2; // a second held, then half a second of silence
constexpr int leadInTicks = ticksPerSecond / 2;

juce::MemoryBlock midiFileFor (const std::vector<PlayedNote>& notes)
{
    juce::MidiMessageSequence track;
    // 500000 microseconds per quarter is 120 bpm; with 480 ticks per quarter (set below), one tick
    // lasts 1/960 s, which is what ticksPerSecond assumes.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    const Bass* current = nullptr;
    for (const auto& n : notes)
    {
        // A program change is sent only when the bass changes, at the note-on's tick and added
        // before it, so the new sound is already chosen when the note starts.
        if (n.bass != current)
        {
            track.addEvent (juce::MidiMessage::programChange (1, n.bass->program), n.onTick);
            current = n.bass;
        }
        track.addEvent (juce::MidiMessage::noteOn (1, n.midiNote, (juce::uint8) 100), n.onTick);
        // A legato repeat's note-off shares its tick with the next note-on and
        // goes first, as the sequence keeps events of one tick in the order added.
        track.addEvent (juce::MidiMessage::noteOff (1, n.midiNote), n.onTick + n.lengthTicks);
    }
    // Links each note-off to its note-on before the file is written.
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerSecond / 2);
    file.addTrack (track);

    juce::MemoryOutputStream out;
    // The second argument 0 writes a type-0 (single track) MIDI file.
    file.writeTo (out, 0);
    return out.getMemoryBlock();
}

// fluidsynth gets its arguments one by one, never through a shell.
bool renderWithFluidsynth (const juce::File& soundfont, const juce::File& midi, const juce::File& wav,
                           double sampleRate, juce::String& error)
{
    // Passes fluidsynth these options: no MIDI driver (-n), no interactive shell (-i), reverb and
    // chorus off, gain 1.0, and the given rate (truncated to whole Hz), writing WAV to the -F
    // file. The last two arguments are the sound font and the MIDI file.
    const juce::StringArray command { "fluidsynth",
                                      "-n",
                                      "-i",
                                      "-R",
                                      "0",
                                      "-C",
                                      "0",
                                      "-g",
                                      "1.0",
                                      "-r",
                                      juce::String ((int) sampleRate),
                                      "-T",
                                      "wav",
                                      "-F",
                                      wav.getFullPathName(),
                                      soundfont.getFullPathName(),
                                      midi.getFullPathName() };
    juce::ChildProcess child;
    if (! child.start (command))
    {
        error = "cannot start fluidsynth (apt-get install fluidsynth fluid-soundfont-gm)";
        return false;
    }
    // Reads the output until the process ends, so the exit code and the WAV file are final when
    // they are checked; a failure returns this log as the error.
    const auto log = child.readAllProcessOutput();
    if (child.getExitCode() != 0 || ! wav.existsAsFile())
    {
        error = "fluidsynth failed: " + log;
        return false;
    }
    return true;
}

bool readWav (const juce::File& file, double sampleRate, juce::AudioBuffer<float>& audio)
{
    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    // A WAV at any other rate is rejected rather than resampled.
    if (reader == nullptr || reader->sampleRate != sampleRate)
        return false;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}
} // namespace

// Each of the six basses plays MIDI notes 28 to 55, which is 28 notes of 960 ticks each, with
// note-ons 1440 ticks apart. That gives 168 notes, the last starting at 480 + 167 * 1440 = 240960
// ticks, 251 s in.
std::vector<PlayedNote> score()
{
    std::vector<PlayedNote> notes;
    int tick = leadInTicks;
    for (const auto& bass : basses)
        for (int note = lowestNote; note <= highestNote; ++note, tick += stepTicks)
            notes.push_back ({ &bass, note, tick });
    return notes;
}

int RepeatedLine::onTick (int index) const
{
    // Each position is rounded from the line's start rather than added up note by note, so
    // rounding never builds up. At 70 notes per minute, index 1 lands at 823 ticks and index 2 at
    // 1646 (1645.7 rounded).
    return firstTick + (int) std::lround (index * 60.0 * ticksPerSecond / notesPerMinute);
}

std::vector<RepeatedLine> repeatedLines (const std::vector<int>& midiNotes, const std::vector<double>& notesPerMinute)
{
    constexpr int shortestLine = 4, longestLine = 8;
    std::vector<RepeatedLine> lines;
    int tick = leadInTicks;
    for (const auto& bass : basses)
        for (int note : midiNotes)
            for (double rate : notesPerMinute)
            {
                // Line lengths cycle 4, 5, 6, 7, 8, 4, … by how many lines have been made so far,
                // whatever bass, note or rate the line has.
                const int count = shortestLine + (int) lines.size() % (longestLine - shortestLine + 1);
                lines.push_back ({ &bass, note, count, rate, tick });
                // The next line starts one second (960 ticks) after this line's last note ends.
                tick = lines.back().endTick() + ticksPerSecond;
            }
    return lines;
}

std::vector<PlayedNote> notesOf (const std::vector<RepeatedLine>& lines)
{
    std::vector<PlayedNote> notes;
    for (const auto& line : lines)
        for (int i = 0; i < line.count; ++i)
            notes.push_back ({ line.bass, line.midiNote, line.onTick (i), line.onTick (i + 1) - line.onTick (i) });
    return notes;
}

bool render (const std::vector<PlayedNote>& notes, const juce::File& soundfont, double sampleRate,
             juce::AudioBuffer<float>& audio, juce::String& error)
{
    if (! soundfont.existsAsFile())
    {
        error = "sound font not found: " + soundfont.getFullPathName();
        return false;
    }

    // Both temporary files are deleted when they go out of scope, whether or not the render
    // succeeds.
    const juce::TemporaryFile midiFile (".mid"), wavFile (".wav");
    const auto midi = midiFileFor (notes);
    if (! midiFile.getFile().replaceWithData (midi.getData(), midi.getSize()))
    {
        error = "cannot write " + midiFile.getFile().getFullPathName();
        return false;
    }

    if (! renderWithFluidsynth (soundfont, midiFile.getFile(), wavFile.getFile(), sampleRate, error))
        return false;
    if (! readWav (wavFile.getFile(), sampleRate, audio))
    {
        error = "cannot read fluidsynth's output";
        return false;
    }
    return true;
}

// Truncates toward zero; tick 480 at 44100 Hz gives sample 22050.
int tickToSample (int tick, double sampleRate) { return (int) (tick * sampleRate / ticksPerSecond); }

int noteOnSample (const PlayedNote& note, double sampleRate) { return tickToSample (note.onTick, sampleRate); }

int noteOffSample (const PlayedNote& note, double sampleRate)
{
    return tickToSample (note.onTick + note.lengthTicks, sampleRate);
}

int audioOnset (const juce::AudioBuffer<float>& input, int noteOn, int noteOff)
{
    // The threshold is 1 % (-40 dB) of the peak over all channels between note-on and note-off.
    // The first sample on any channel above it is the onset; if none is found, the note-on is
    // returned.
    const float threshold = 0.01f * input.getMagnitude (noteOn, noteOff - noteOn);
    for (int i = noteOn; i < noteOff; ++i)
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            if (std::abs (input.getSample (ch, i)) > threshold)
                return i;
    return noteOn;
}

int bodyEnd (const juce::AudioBuffer<float>& input, int onset, int noteOff, double sampleRate)
{
    // -44 dB is a gain of about 0.0063.
    const float floor = juce::Decibels::decibelsToGain (-44.0f);
    const int window = (int) (0.03 * sampleRate);
    int end = onset;
    // 30 ms windows (1323 samples at 44.1 kHz) step by half a window and must end by the note-off.
    // The body ends at the end of the last window whose peak reaches the floor, so a quiet dip
    // before a louder window does not cut it short. If no window reaches the floor, the end stays
    // at the onset.
    for (int start = onset; start + window <= noteOff; start += window / 2)
        if (input.getMagnitude (start, window) >= floor)
            end = start + window;
    return end;
}

juce::String noteName (int midiNote) { return juce::MidiMessage::getMidiNoteName (midiNote, true, true, 4); }

} // namespace gmbasses
