// Noise: how the layer's seams move the short-term level of uncorrelated
// material.
//
// Reading noise at half or a quarter speed halves or quarters its bandwidth,
// and narrower noise has a wider 5 ms level spread by itself; so the layer is
// held against the same noise read slower with no seams at all, not against
// the input.

#include "octaveeval/Evaluation.h"
#include "octaveeval/OctaveMeasures.h"
#include "octaveeval/OctaveSignals.h"
#include "octaveeval/Table.h"

#include <iostream>
#include <iterator>

namespace octaveeval
{

namespace
{
constexpr double noiseSeconds = 7.0, fromSeconds = 1.0, toSeconds = 7.0, frameSeconds = 0.005;
constexpr double noiseDb = -20.0;
constexpr juce::int64 seed = 2024;

struct Levels
{
    double spreadDb, meanDb;
};

Levels levelsOf (const float* x)
{
    const int from = (int) (fromSeconds * sampleRate), count = (int) ((toSeconds - fromSeconds) * sampleRate);
    return { octavemeasures::levelSpreadDb (x + from, count, (int) (frameSeconds * sampleRate)),
             octavemeasures::rmsDb (x + from, count) };
}

} // namespace

void reportNoise (const Options& options)
{
    std::cout
        << "\nNoise: white noise through a 4th-order low-pass, -20 dBFS; sd of the 5 ms RMS levels over 1..7 s (dB), "
           "and the mean level against the input's (dB); slower read: the same noise read at the ratios with no seams\n";
    Table table ({ "setting", "low-pass", "input spread", "slower read spread", "layer spread", "layer - read",
                   "layer level", "read level" });
    const double cutoffs[] = { 200.0, 400.0, 800.0 };
    const auto settings = allSettings();
    std::vector<std::vector<std::string>> rows (std::size (cutoffs) * settings.size());
    inParallel ((int) rows.size(),
                [&] (int r)
                {
        const double cutoff = cutoffs[(size_t) r / settings.size()];
        const auto& setting = settings[(size_t) r % settings.size()];
        const auto noise = octavesignals::lowPassedNoise ((int) (noiseSeconds * sampleRate), cutoff, sampleRate,
                                                          noiseDb, seed);
        const auto input = levelsOf (noise.data());
        const auto read = levelsOf (flawlessLayer (setting,
                                                   [&noise] (double ratio) {
            return octavesignals::readSlower (noise, ratio, (int) noise.size());
                                    }).data());
        const auto layer = levelsOf (
            throughBassStack (bufferOf (noise), setting, sampleRate, options.blockSize).audio.getReadPointer (0));
        rows[(size_t) r] = { setting.name(),
                             fixed (cutoff, 0) + " Hz",
                             fixed (input.spreadDb, 2),
                             fixed (read.spreadDb, 2),
                             fixed (layer.spreadDb, 2),
                             fixed (layer.spreadDb - read.spreadDb, 2),
                             fixed (layer.meanDb - input.meanDb, 2),
                             fixed (read.meanDb - input.meanDb, 2) };
    });
    for (const auto& row : rows)
        table.add (row);
    table.print (std::cout);
}

} // namespace octaveeval
