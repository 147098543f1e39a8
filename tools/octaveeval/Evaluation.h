#pragma once

#include "gmbasses/GeneralMidiBasses.h"
#include "octaveeval/OctaveMeasures.h"
#include "octaveeval/OctaveSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

// What the sections of the octave evaluation share: how they are run and how
// they play material through the Bass Stack.
namespace octaveeval
{

constexpr double sampleRate = 48000.0;

struct Options
{
    int blockSize = 512;
    bool verbose = false;
    juce::File soundfont;
};

// A quality and an octave choice of the Bass Stack.
struct Setting
{
    int quality; // 0 "Fast", 1 "High"
    int octave;  // 0 "-1", 1 "-2", 2 "-1 & -2"

    std::string qualityName() const;
    std::string octaveName() const;
    std::string name() const { return qualityName() + " " + octaveName(); }

    // The ratios of the layers the choice plays, the lowest last.
    std::vector<double> ratios() const;
};

// Both qualities, each with every octave choice.
std::vector<Setting> allSettings();
std::vector<int> allOctaves();

// Runs `job` for each index in [0, count), on as many threads as there are
// cores; each Bass Stack is its own instance, as in a host that runs several.
// Rethrows the first exception a job threw.
void inParallel (int count, const std::function<void (int index)>& job);

// For every case, a figure per setting and then, last, the measure on a
// flawless layer, its floor; worked out in parallel.
template <typename Figure>
std::vector<std::vector<Figure>> perSettingAndFloor (size_t cases,
                                                     const std::function<Figure (size_t, Setting)>& measure,
                                                     const std::function<Figure (size_t)>& floor)
{
    const auto settings = allSettings();
    const size_t columns = settings.size() + 1;
    std::vector<std::vector<Figure>> figures (cases, std::vector<Figure> (columns));
    inParallel ((int) (cases * columns),
                [&] (int i)
                {
        const size_t c = (size_t) i / columns, s = (size_t) i % columns;
        figures[c][s] = s < settings.size() ? measure (c, settings[s]) : floor (c);
    });
    return figures;
}

// The header of such a table: the cases' title, the settings, "exact".
std::vector<std::string> perSettingAndFloorHeader (const std::string& title);

struct Layer
{
    juce::AudioBuffer<float> audio; // as long as the input, aligned with it
    int latency = 0;
};

// The Bass Stack alone at mix 100, played in blocks of `blockSize` from a
// fresh start; its output advanced by the latency it reports, so that a
// faithful layer lines up with the input sample for sample.
Layer throughBassStack (const juce::AudioBuffer<float>& input, Setting setting, double rate, int blockSize);

juce::AudioBuffer<float> bufferOf (const std::vector<float>& mono);

// What a flawless layer plays: the material made at each of the setting's
// ratios, added.
std::vector<float> flawlessLayer (Setting setting, const std::function<std::vector<float> (double ratio)>& material);

// Steady harmonic tones of the notes added, at `ratio` times their pitch,
// 3.2 s long; they are judged over 2 s from 1 s in, once any onset has
// settled.
std::vector<float> steadyChord (const std::vector<int>& midiNotes, double ratio = 1.0);
constexpr double steadyFromSeconds = 1.0, steadySeconds = 2.0;

// The share, in dB, of a steady layer's energy from 15 Hz to 1 kHz that lies
// further than 2 Hz from the partials the notes should give at the setting's
// ratios.
double offPartialShareDb (const float* layer, const std::vector<int>& midiNotes, Setting setting);

// Plucked notes, played again and again, and where they start.
struct PluckedMaterial
{
    std::vector<float> input;
    std::vector<octavemeasures::PluckMark> marks; // of every re-pluck
    std::vector<octavesignals::Pluck> plucks;     // of synthetic material

    // Adds `count` plucks `spacing` seconds apart from `seconds` on, on the
    // notes in turn, their level at `level` or, when `alternating`, every
    // second one 6 dB lower; gives where the last one starts.
    double addTrain (double seconds, double spacing, int count, const std::vector<int>& midiNotes, double level,
                     bool alternating);

    // Makes the input of the plucks, `seconds` long.
    void synthesise (double seconds);

    // The synthetic plucks made at the setting's pitches: a flawless layer.
    std::vector<float> flawless (Setting setting) const;

    // Where each re-pluck starts in the layer: synthetic plucks against their
    // flawless layer, others against the input.
    std::vector<octavemeasures::PluckOnset> onsets (const float* layer, Setting setting) const;
};

// The notes as fluidsynth plays them, both channels mixed to one; throws
// std::runtime_error when they cannot be rendered.
juce::AudioBuffer<float> renderedMono (const std::vector<gmbasses::PlayedNote>& notes, const Options& options);

// The sections; each prints its tables, and throws std::runtime_error when
// it cannot run.
void reportCorpus (const Options& options);
void reportReplucks (const Options& options);
void reportDyads (const Options& options);
void reportPitchMovement (const Options& options);
void reportNoise (const Options& options);
void reportAntiPhase (const Options& options);
void reportLatency (const Options& options);

} // namespace octaveeval
