#pragma once

#include <functional>
#include <optional>
#include <vector>

// Reads the Sub Engine's voice back from rendered audio, cycle by cycle, and
// judges it against the notes that were played. Shared by the evaluation tool
// and the tests that run the engine inside the plug-in.
namespace voicetrack
{

// One period of the voice, between two upward zero crossings.
struct Cycle
{
    double start = 0.0; // samples, fractional
    double frequency = 0.0;
    float peak = 0.0f;
};

// The cycles of a sine voice; gaps of silence produce no cycles.
std::vector<Cycle> cycles (const float* samples, int count, double sampleRate);

// The pitch class of a MIDI note, placed among MIDI notes 24 to 35 (C1 to B1).
double foldedFrequency (int midiNote);

// Where, in samples, a note is judged: `onset` is where it starts; the voice
// must be right from `bodyStart` to `bodyEnd`, and from `wrongFrom` (the
// onset, or later for a note that follows another without a break) to
// `bodyEnd` it may never be wrong.
struct NoteSpan
{
    int midiNote = 0;
    double onset = 0.0, bodyStart = 0.0, bodyEnd = 0.0, wrongFrom = 0.0;
};

struct Verdict
{
    std::optional<double> onsetSeconds; // from the note's onset to the first right cycle, which may start before it
    double rightShare = 0.0;            // of the body covered by right cycles
    int wrongCycles = 0;                // audible cycles more than 50 cents off

    bool right() const { return onsetSeconds.has_value() && rightShare >= 0.9 && wrongCycles == 0; }
};

// The amplitude a voice that is right reaches at a sample position: full
// scale for a voice at a constant level, the input's fundamental for one that
// follows it.
using FullAmplitude = std::function<float (double position)>;

// A right cycle is within 50 cents of the folded note and at least half of
// the full amplitude at its middle; a wrong one is off by more and above a
// quarter of it, with its middle between `wrongFrom` and `bodyEnd` (a cycle
// across the end of a note that another follows is half the next one's).
Verdict judge (const std::vector<Cycle>& voice, const NoteSpan& note, double sampleRate,
               const FullAmplitude& fullAmplitude);

// The amplitude of a note's fundamental in `samples` around each position
// from `from` to `to`, over one cycle of the note's folded voice (near the
// signal's ends, the cycle inside it): the span a cycle of the voice is
// measured over.
std::vector<float> fundamentalEnvelope (const float* samples, int count, double sampleRate, int midiNote, int from,
                                        int to);

} // namespace voicetrack
