// Anti-phase stereo: a signal whose right channel is its left one inverted
// must give the layer a mono signal gives, inverted on the right.

#include "octaveeval/Evaluation.h"
#include "octaveeval/OnsetTally.h"
#include "octaveeval/OctaveMeasures.h"
#include "octaveeval/OctaveSignals.h"
#include "octaveeval/Table.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace octaveeval
{

namespace
{
// Plucks start 0.3 s apart after a 0.3 s lead-in, and the input runs 1 s past the last one: 0.3 +
// 15 × 0.3 + 1.0 = 5.8 s.
constexpr double pluckSpacing = 0.3, pluckLevel = 0.25, leadIn = 0.3, decay = 1.0;
constexpr int pluckCount = 16;

// Left is the mono signal and right is the same samples scaled by -1, so L + R of the input is
// exactly zero.
juce::AudioBuffer<float> antiPhase (const std::vector<float>& x)
{
    juce::AudioBuffer<float> stereo (2, (int) x.size());
    stereo.copyFrom (0, 0, x.data(), (int) x.size());
    stereo.copyFrom (1, 0, x.data(), (int) x.size(), -1.0f);
    return stereo;
}

// One run's results: figures over the two steady tones, each tone's left-channel RMS level in the
// order A1 then E2, and the re-pluck onsets. mirrorDb stays empty for a mono run.
struct Judgement
{
    octavemeasures::Figures offPartialDb, mirrorDb;
    std::vector<double> levelDb; // per tone
    OnsetTally onsets;
};

// One steady tone per note and the plucks, as mono or in anti-phase; the
// layer's level on the left against the mono layer's, and its right channel
// plus its left against its left.
Judgement judge (Setting setting, bool inAntiPhase, const Options& options)
{
    // The steady window, 1 s to 3 s into the tone: it starts 48000 samples in and is 96000 samples
    // long at 48 kHz.
    const int steadyFrom = (int) (steadyFromSeconds * sampleRate), steadyCount = (int) (steadySeconds * sampleRate);
    const auto play = [&] (const std::vector<float>& x) {
        return throughBassStack (inAntiPhase ? antiPhase (x) : bufferOf (x), setting, sampleRate, options.blockSize)
            .audio;
    };

    Judgement j;
    for (int note : { 33, 40 }) // A1, E2
    {
        const auto layer = play (steadyChord ({ note }));
        const float* left = layer.getReadPointer (0, steadyFrom);
        // The channel is passed from its start, because offPartialShareDb skips to the steady
        // window itself.
        j.offPartialDb.add (offPartialShareDb (layer.getReadPointer (0), { note }, setting));
        j.levelDb.push_back (octavemeasures::rmsDb (left, steadyCount));
        if (inAntiPhase)
        {
            // With R = -L in the layer this sum cancels, so the lower the figure, the closer the
            // right channel is to an inverted copy of the left.
            juce::AudioBuffer<float> sum (1, steadyCount);
            sum.copyFrom (0, 0, layer, 0, steadyFrom, steadyCount);
            sum.addFrom (0, 0, layer, 1, steadyFrom, steadyCount);
            j.mirrorDb.add (octavemeasures::rmsDb (sum.getReadPointer (0), steadyCount)
                            - octavemeasures::rmsDb (left, steadyCount));
        }
    }

    // Sixteen plucks cycle through E1 A1 D2 G2, with every second one at half level. Only the
    // fifteen after the first carry marks, so only those are judged. Onsets are read on the left
    // channel.
    PluckedMaterial walking;
    walking.synthesise (walking.addTrain (leadIn, pluckSpacing, pluckCount, { 28, 33, 38, 43 }, pluckLevel, true)
                        + decay);
    for (const auto& onset : walking.onsets (play (walking.input).getReadPointer (0), setting))
        j.onsets.add (onset);
    return j;
}
} // namespace

void reportAntiPhase (const Options& options)
{
    std::cout
        << "\nAnti-phase stereo (R = -L) against mono: steady A1 and E2 tones (off-partial share as for dyads, "
           "the worse of the two; level of L against the mono layer, the larger change; L + R against L, dB) "
           "and 15 re-plucks 300 ms apart at alternating levels, walking E1 A1 D2 G2 (onsets as for synthetic re-plucks)\n";
    auto header = OnsetTally::header();
    header.insert (header.begin(), { "setting", "input", "off-partial", "level", "L + R" });
    Table table (header);
    const auto settings = allSettings();
    // Index i holds setting i / 2, mono when i is even and anti-phase when it is odd. Each slot is
    // written by its own job only.
    std::vector<Judgement> judgements (2 * settings.size()); // mono, then anti-phase, per setting
    inParallel ((int) judgements.size(),
                [&] (int i) { judgements[(size_t) i] = judge (settings[(size_t) i / 2], i % 2 == 1, options); });

    for (size_t s = 0; s < settings.size(); ++s)
    {
        const auto &mono = judgements[2 * s], &anti = judgements[2 * s + 1];
        // Of the two tones' level changes, this keeps the one further from zero, with its sign:
        // changes of -0.3 and +0.1 dB give -0.3.
        const auto largerChange = std::max (anti.levelDb[0] - mono.levelDb[0], anti.levelDb[1] - mono.levelDb[1],
                                            [] (double a, double b) { return std::abs (a) < std::abs (b); });
        for (const auto* j : { &mono, &anti })
        {
            // The level and L + R columns are left blank in mono rows, because both need an
            // anti-phase run.
            const bool isAnti = j == &anti;
            std::vector<std::string> row { settings[s].name(), isAnti ? "anti-phase" : "mono",
                                           fixed (j->offPartialDb.highest(), 1), isAnti ? fixed (largerChange, 2) : "",
                                           isAnti ? fixed (j->mirrorDb.highest(), 1) : "" };
            for (const auto& c : j->onsets.cells())
                row.push_back (c);
            table.add (row);
        }
    }
    table.print (std::cout);
}

} // namespace octaveeval
