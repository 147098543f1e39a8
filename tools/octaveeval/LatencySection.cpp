// Latency: what the Bass Stack reports per quality and rate, and where a
// click comes out against it.

#include "octaveeval/Evaluation.h"
#include "octaveeval/OctaveMeasures.h"
#include "octaveeval/Table.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <limits>

namespace octaveeval
{

namespace
{
// The click sits half a second into a 1.5 s buffer, leaving a second for a delayed layer to peak
// in. The level is read over 1 ms windows.
constexpr double clickSeconds = 0.5, lengthSeconds = 1.5, envelopeSeconds = 0.001;
constexpr float clickLevel = 0.5f;

// Where the aligned layer's 1 ms level peaks, against the click, in ms.
double clickOffsetMs (double rate, Setting setting, int blockSize, int& latency)
{
    // At 48 kHz the buffer holds 72000 samples and the click lands on sample 24000.
    juce::AudioBuffer<float> click (1, (int) (lengthSeconds * rate));
    click.clear();
    const int at = (int) (clickSeconds * rate);
    click.setSample (0, at, clickLevel);

    const auto layer = throughBassStack (click, setting, rate, blockSize);
    latency = layer.latency;
    const octavemeasures::LevelMeter level (layer.audio.getReadPointer (0), layer.audio.getNumSamples());
    const int window = std::max (1, (int) (envelopeSeconds * rate));
    // Strict comparison keeps the earliest sample on ties; a silent layer leaves the peak at 0 and
    // falls to the NaN below.
    int peak = 0;
    for (int i = 0; i < layer.audio.getNumSamples(); ++i)
        if (level.rmsAround (i, window) > level.rmsAround (peak, window))
            peak = i;
    // The offset is counted from the click's own position, so a positive figure means the layer's
    // level peaks after the click.
    return level.rmsAround (peak, window) > 0.0 ? 1000.0 * (peak - at) / rate
                                                : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

void reportLatency (const Options& options)
{
    std::cout
        << "\nLatency: reported per quality and rate; where a click's layer peaks against the reported latency (ms)\n";
    std::vector<std::string> header { "rate", "quality", "latency", "ms" };
    for (int octave : allOctaves())
        header.push_back ("click " + Setting { 0, octave }.octaveName());
    header.push_back ("same for all choices");
    Table table (header);

    // Slot i reads the rate at i / settings.size() and the setting at i % settings.size(); with 12
    // settings, slot 13 is 48 kHz and setting 1.
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    const auto settings = allSettings();
    const size_t count = std::size (rates) * settings.size();
    std::vector<double> offsets (count);
    std::vector<int> latencies (count);
    // Each call writes only its own slot of offsets and latencies, so the workers share no
    // writable element.
    inParallel ((int) count,
                [&] (int i)
                {
        offsets[(size_t) i] = clickOffsetMs (rates[(size_t) i / settings.size()],
                                             settings[(size_t) i % settings.size()], options.blockSize,
                                             latencies[(size_t) i]);
    });

    // Settings run quality by quality, each over every octave choice.
    const size_t octaves = allOctaves().size();
    // A row covers the `octaves` consecutive slots starting at `first`; its rate, quality and
    // latency come from that first slot.
    for (size_t first = 0; first < count; first += octaves)
    {
        const double rate = rates[first / settings.size()];
        const int latency = latencies[first];
        std::vector<std::string> row { fixed (rate / 1000.0, 1) + " kHz",
                                       settings[first % settings.size()].qualityName(), std::to_string (latency),
                                       fixed (1000.0 * latency / rate, 1) };
        bool same = true;
        for (size_t o = 0; o < octaves; ++o)
        {
            row.push_back (fixed (offsets[first + o], 2));
            // "yes" only when every octave choice in the block reports the first slot's latency.
            same = same && latencies[first + o] == latency;
        }
        row.push_back (same ? "yes" : "no");
        table.add (row);
    }
    table.print (std::cout);
}

} // namespace octaveeval
