#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

// Six General MIDI basses rendered by fluidsynth: the material the evaluation
// tools play through the plug-in's engines. `score` plays every note from E1
// to G3, one second each; `repeatedLines` plays lines of one note plucked
// again and again.
namespace gmbasses
{

struct Bass
{
    int program; // General MIDI program, counted from 0
    const char* name;
};

constexpr int lowestNote = 28, highestNote = 55; // E1 to G3
constexpr int ticksPerSecond = 960;              // 480 per quarter at 120 bpm
constexpr int noteTicks = ticksPerSecond;        // one second held

struct PlayedNote
{
    const Bass* bass;
    int midiNote;
    int onTick;
    int lengthTicks = noteTicks;
};

std::vector<PlayedNote> score();

// One pitch plucked `count` times in a row, each note held until the next
// starts (legato), at `notesPerMinute`.
struct RepeatedLine
{
    const Bass* bass;
    int midiNote;
    int count;
    double notesPerMinute;
    int firstTick;

    int onTick (int index) const;
    int endTick() const { return onTick (count); }
};

// Every bass plays every pitch at every rate, in lines of 4 to 8 notes taken
// in turn, with a second of silence after each line.
std::vector<RepeatedLine> repeatedLines (const std::vector<int>& midiNotes, const std::vector<double>& notesPerMinute);
std::vector<PlayedNote> notesOf (const std::vector<RepeatedLine>& lines);

// The score rendered at the given rate; false with `error` set when
// fluidsynth or the sound font is missing or fails.
bool render (const std::vector<PlayedNote>& notes, const juce::File& soundfont, double sampleRate,
             juce::AudioBuffer<float>& audio, juce::String& error);

int tickToSample (int tick, double sampleRate);
int noteOnSample (const PlayedNote& note, double sampleRate);
int noteOffSample (const PlayedNote& note, double sampleRate);

// Where the note's sound starts: fluidsynth and the samples' attacks put it
// a little after the note-on.
int audioOnset (const juce::AudioBuffer<float>& input, int noteOn, int noteOff);

// The body of a note ends at its note-off, or earlier where the note has
// decayed to -44 dBFS, 6 dB above the Sub Engine gate's floor.
int bodyEnd (const juce::AudioBuffer<float>& input, int onset, int noteOff, double sampleRate);

juce::String noteName (int midiNote);

} // namespace gmbasses
