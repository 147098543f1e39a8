// Corpus evenness: every note from E1 to G3 on six General MIDI basses, each
// layer's fundamental against the input's, the whole level out against in,
// and where a layer's note starts against the aligned input.

#include "gmbasses/GeneralMidiBasses.h"
#include "gmbasses/NoteMeasures.h"
#include "octaveeval/Evaluation.h"
#include "octaveeval/OctaveMeasures.h"
#include "octaveeval/OctaveSignals.h"
#include "octaveeval/Table.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

namespace octaveeval
{

namespace
{
// Where a note's 5 ms RMS envelope first reaches a quarter of its highest
// value in [from, to).
int envelopeOnset (const float* x, int from, int to)
{
    // The window is 5 ms (240 samples at 48 kHz) and steps by a quarter window (60 samples). Each
    // RMS value is turned from dB back to linear amplitude, so the quarter threshold applies to
    // amplitude.
    const int window = (int) (0.005 * sampleRate);
    std::vector<double> envelope;
    for (int i = from; i + window <= to; i += window / 4)
        envelope.push_back (std::pow (10.0, octavemeasures::rmsDb (x + i, window) / 20.0));
    // A range shorter than one window gives no envelope, and the search start itself is returned.
    if (envelope.empty())
        return from;
    const double threshold = 0.25 * *std::max_element (envelope.begin(), envelope.end());
    const auto first = std::find_if (envelope.begin(), envelope.end(), [&] (double e) { return e >= threshold; });
    // The result is the centre of the first window at or above the threshold: with from = 1000 and
    // the fifth value first over it, 1000 + 4 × 60 + 120 = 1360.
    return from + (int) (first - envelope.begin()) * (window / 4) + window / 2;
}

std::string summary (const octavemeasures::Figures& f)
{
    // A set is empty when the setting plays no layer at that octave, such as the f0/4 figures of a
    // -1 setting.
    if (f.empty())
        return "-";
    return fixed (f.median(), 1) + " / " + fixed (f.sd(), 1) + " / " + fixed (f.spread(), 1);
}

// Each evaluate call, one per setting, fills its own Evenness, so parallel jobs never write to the
// same one.
struct Evenness
{
    int latency = 0;
    octavemeasures::Figures oneOctaveFundamental, twoOctaveFundamental, level, onsetMs;
    // Filled during the parallel run and printed afterwards in setting order, so verbose lines
    // from different settings do not interleave.
    std::ostringstream notes; // one line per note, for --verbose
};

void evaluate (const juce::AudioBuffer<float>& mono, const std::vector<gmbasses::PlayedNote>& notes, Setting setting,
               const Options& options, Evenness& result)
{
    const auto out = throughBassStack (mono, setting, sampleRate, options.blockSize);
    result.latency = out.latency;
    const float* in = mono.getReadPointer (0);
    const float* layer = out.audio.getReadPointer (0);

    for (const auto& n : notes)
    {
        // Notes whose sustained part is shorter than 100 ms are skipped and appear in no column.
        const auto body = gmbasses::sustainedPart (mono, n, sampleRate);
        if (! body)
            continue;
        const int from = body->from, to = body->to;
        const int onset = gmbasses::audioOnset (mono, gmbasses::noteOnSample (n, sampleRate),
                                                gmbasses::noteOffSample (n, sampleRate));

        const int count = to - from;
        const double f0 = octavesignals::midiNoteHz (n.midiNote);
        // The f0/2 and f0/4 fundamentals are each measured against the input's own fundamental
        // over the same stretch, so 0 dB means the layer's fundamental is as strong as the
        // input's.
        const double inFundamental = gmbasses::levelAt (in + from, count, f0, sampleRate);
        const double one = gmbasses::decibels (gmbasses::levelAt (layer + from, count, f0 / 2.0, sampleRate)
                                               / inFundamental);
        const double two = gmbasses::decibels (gmbasses::levelAt (layer + from, count, f0 / 4.0, sampleRate)
                                               / inFundamental);
        const double level = octavemeasures::rmsDb (layer + from, count) - octavemeasures::rmsDb (in + from, count);

        // Both envelopes are searched from 20 ms before to 400 ms after the input's detected
        // onset. Because the layer is already advanced by its latency, 0 ms means the starts are
        // aligned and a positive figure means the layer starts late.
        const int searchFrom = onset - (int) (0.02 * sampleRate), searchTo = onset + (int) (0.4 * sampleRate);
        const double onsetMs = 1000.0
                               * (envelopeOnset (layer, searchFrom, searchTo)
                                  - envelopeOnset (in, searchFrom, searchTo))
                               / sampleRate;

        // Octave 1 plays only -2 and octave 0 plays only -1, so each fundamental figure is kept
        // only for settings that play that layer.
        if (setting.octave != 1)
            result.oneOctaveFundamental.add (one);
        if (setting.octave != 0)
            result.twoOctaveFundamental.add (two);
        result.level.add (level);
        result.onsetMs.add (onsetMs);

        if (options.verbose)
            result.notes << "    " << setting.name() << ", " << n.bass->name << " " << gmbasses::noteName (n.midiNote)
                         << ": f0/2 " << fixed (one, 1) << " dB, f0/4 " << fixed (two, 1) << " dB, level "
                         << fixed (level, 1) << " dB, onset " << fixed (onsetMs, 1) << " ms\n";
    }
}
} // namespace

void reportCorpus (const Options& options)
{
    std::cout << "\nCorpus evenness: six General MIDI basses, every note E1..G3 held a second\n";
    const auto notes = gmbasses::score();
    const auto mono = renderedMono (notes, options);

    Table table ({ "setting", "latency", "notes", "f0/2 vs in f0 (dB)", "f0/4 vs in f0 (dB)", "RMS out vs in (dB)",
                   "onset vs aligned (ms)" });
    const auto settings = allSettings();
    // One slot per setting, written only by that setting's job.
    std::vector<Evenness> results (settings.size());
    inParallel ((int) settings.size(),
                [&] (int s) { evaluate (mono, notes, settings[(size_t) s], options, results[(size_t) s]); });
    for (size_t s = 0; s < settings.size(); ++s)
    {
        const auto& e = results[s];
        std::cout << e.notes.str();
        // The notes column counts the notes actually measured, that is, those that had a sustained
        // part.
        table.add ({ settings[s].name(), std::to_string (e.latency), std::to_string (e.level.size()),
                     summary (e.oneOctaveFundamental), summary (e.twoOctaveFundamental), summary (e.level),
                     summary (e.onsetMs) });
    }
    std::cout << "  each figure: median / sd / spread over the notes\n";
    table.print (std::cout);
}

} // namespace octaveeval
