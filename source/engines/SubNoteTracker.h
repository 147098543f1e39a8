#pragma once

#include "dsp/PitchMPM.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace grumvale
{

// Decides which note the bass is playing, from the decimated, low-passed
// input of the Sub Engine. Every hop it looks at the newest frame: the level
// (peak of the last few hops) opens and closes the gate with hysteresis, the
// pitch tracker's clarity says whether the frame holds a note at all, and a
// new pitch class must be read in three frames in a row before it is taken, so
// that a transient or a frame caught between two notes never reaches the voice.
class SubNoteTracker
{
public:
    static constexpr int frameSize = 1024;
    static constexpr int hopSize = 32;
    static constexpr float highestPitch = 2756.0f;

    void prepare (float analysisRate);

    // Takes one sample at the analysis rate; true when a hop ended and the
    // note may have changed.
    bool push (float sample);

    // MIDI note of the sounding note, -1 when none.
    int getNote() const noexcept { return note; }

    // How long before the hop that took the sounding note, in samples at the
    // analysis rate, that note's sound most likely began.
    int getNoteAge() const noexcept { return noteAge; }

    // The newest frame in time order, oldest sample first.
    const std::array<float, frameSize>& getLastFrame() const noexcept { return frame; }

private:
    static constexpr int levelHops = 12;          // 35 ms, longer than a period of the lowest note
    static constexpr float openLevel = 0.00251f;  // -52 dBFS
    static constexpr float closeLevel = 0.00126f; // -58 dBFS
    static constexpr float startClarity = 0.55f;
    static constexpr float holdClarity = 0.5f;
    static constexpr int allowedMisses = 4;
    static constexpr int readingsToStart = 3; // over 5 ms
    // A new note starts only from readings near its centre, so that a scoop
    // into a note or a slide through others does not sound the notes passed.
    static constexpr float centredSemitones = 0.3f;
    static constexpr float periodsWhilePlaying = 3.0f;
    static constexpr int minimumFrameLength = 256;

    struct Reading
    {
        int note;     // nearest MIDI note, -1 when the frame holds none
        bool centred; // close enough to the note's pitch to start it
    };

    void endHop();
    void decide();
    Reading readNote();
    int wantedFrameLength() const noexcept;
    void take (int newNote) noexcept;
    void release() noexcept;
    void copyFrame();
    static bool samePitchClass (int a, int b) noexcept { return a >= 0 && b >= 0 && a % 12 == b % 12; }

    float analysisRate = 11025.0f;
    juce::dsp::IIR::Filter<float> highPass;

    std::array<float, frameSize> ring {}, frame {};
    int writeSlot = 0;
    int hopPosition = 0;

    float hopPeak = 0.0f;
    std::array<float, levelHops> recentHopPeaks {};
    int samplesSinceRelease = 0;

    PitchMPM pitchTracker;
    int note = -1, pendingNote = -1;
    int misses = 0;
    int pendingReadings = 0;
    int noteAge = 0;
};

} // namespace grumvale
