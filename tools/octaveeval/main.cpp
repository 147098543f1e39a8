// grumvale-octaveeval: plays General MIDI basses through the Bass Stack and
// reports, per quality and octave choice, how evenly the layers follow the
// notes: each layer's fundamental against the input's, the whole level out
// against in, and where a layer's note starts against the input delayed by the
// reported latency. The notes are rendered by fluidsynth.

#include "engines/BassStackEngine.h"
#include "gmbasses/GeneralMidiBasses.h"
#include "gmbasses/NoteMeasures.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const char* const octaveNames[] = { "-1", "-2", "-1 & -2" };

double rms (const float* x, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / std::max (1, count));
}

// Where a note's 5 ms RMS envelope first reaches a quarter of its highest
// value in [from, to).
int envelopeOnset (const float* x, int from, int to)
{
    const int window = (int) (0.005 * sampleRate);
    std::vector<double> envelope;
    for (int i = from; i + window <= to; i += window / 4)
        envelope.push_back (rms (x + i, window));
    if (envelope.empty())
        return from;
    const double threshold = 0.25 * *std::max_element (envelope.begin(), envelope.end());
    const auto first = std::find_if (envelope.begin(), envelope.end(), [&] (double e) { return e >= threshold; });
    return from + (int) (first - envelope.begin()) * (window / 4) + window / 2;
}

struct Evaluation
{
    int latency = 0;
    gmbasses::Figures oneOctaveFundamental, twoOctaveFundamental, level, onsetMs;
};

juce::AudioBuffer<float> throughBassStack (const juce::AudioBuffer<float>& mono, int quality, int octave, int& latency)
{
    grumvale::BassStackEngine engine;
    engine.setMixPercent (100.0f);
    engine.setOctave ((float) octave);
    engine.setQuality (quality);
    engine.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    latency = engine.getLatencySamples();

    juce::AudioBuffer<float> out (1, mono.getNumSamples() + latency);
    out.clear();
    out.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 1, start, std::min (blockSize, out.getNumSamples() - start));
        engine.process (block);
    }
    return out;
}

Evaluation evaluate (const juce::AudioBuffer<float>& mono, const std::vector<gmbasses::PlayedNote>& notes, int quality,
                     int octave, bool verbose)
{
    Evaluation result;
    const auto out = throughBassStack (mono, quality, octave, result.latency);
    const float* in = mono.getReadPointer (0);
    const float* layer = out.getReadPointer (0);

    for (const auto& n : notes)
    {
        const auto body = gmbasses::sustainedPart (mono, n, sampleRate);
        if (! body.has_value())
            continue;

        const int onset = gmbasses::audioOnset (mono, gmbasses::noteOnSample (n, sampleRate), gmbasses::noteOffSample (n, sampleRate));
        const int count = body->to - body->from;
        const float* inBody = in + body->from;
        const float* outBody = layer + body->from + result.latency;
        const double f0 = 440.0 * std::pow (2.0, (n.midiNote - 69) / 12.0);
        const double inFundamental = gmbasses::levelAt (inBody, count, f0, sampleRate);
        const double one = gmbasses::decibels (gmbasses::levelAt (outBody, count, f0 / 2.0, sampleRate) / inFundamental);
        const double two = gmbasses::decibels (gmbasses::levelAt (outBody, count, f0 / 4.0, sampleRate) / inFundamental);
        const double level = gmbasses::decibels (rms (outBody, count) / rms (inBody, count));

        const int searchFrom = onset - (int) (0.02 * sampleRate), searchTo = onset + (int) (0.4 * sampleRate);
        const int inOnset = envelopeOnset (in, searchFrom, searchTo);
        const int outOnset = envelopeOnset (layer, searchFrom + result.latency, searchTo + result.latency) - result.latency;
        const double onsetMs = 1000.0 * (outOnset - inOnset) / sampleRate;

        if (octave != 1)
            result.oneOctaveFundamental.add (one);
        if (octave != 0)
            result.twoOctaveFundamental.add (two);
        result.level.add (level);
        result.onsetMs.add (onsetMs);

        if (verbose)
            std::cout << "    " << n.bass->name << " " << gmbasses::noteName (n.midiNote) << ": f0/2 " << juce::String (one, 1)
                      << " dB, f0/4 " << juce::String (two, 1) << " dB, level " << juce::String (level, 1) << " dB, onset "
                      << juce::String (onsetMs, 1) << " ms\n";
    }
    return result;
}

int run (const juce::ArgumentList& args)
{
    const auto soundfont = args.containsOption ("--soundfont") ? args.getFileForOption ("--soundfont")
                                                               : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    const bool verbose = args.containsOption ("--verbose");

    const auto notes = gmbasses::score();
    juce::AudioBuffer<float> rendered;
    juce::String error;
    if (! gmbasses::render (notes, soundfont, sampleRate, rendered, error))
    {
        std::cerr << "grumvale-octaveeval: " << error << std::endl;
        return 1;
    }

    juce::AudioBuffer<float> mono (1, rendered.getNumSamples());
    mono.clear();
    for (int ch = 0; ch < rendered.getNumChannels(); ++ch)
        mono.addFrom (0, 0, rendered, ch, 0, rendered.getNumSamples(), 1.0f / (float) rendered.getNumChannels());

    for (int quality : { 0, 1 })
    {
        for (int octave : { 0, 1, 2 })
        {
            std::cout << (quality == 0 ? "Fast" : "High") << ", \"" << octaveNames[octave] << "\":\n";
            const auto e = evaluate (mono, notes, quality, octave, verbose);
            std::cout << "  latency " << e.latency << " samples (" << juce::String (1000.0 * e.latency / sampleRate, 1)
                      << " ms), " << e.level.values.size() << " notes\n";
            if (octave != 1)
                std::cout << "  f0/2 vs input f0 (dB):  " << e.oneOctaveFundamental.summary (1) << "\n";
            if (octave != 0)
                std::cout << "  f0/4 vs input f0 (dB):  " << e.twoOctaveFundamental.summary (1) << "\n";
            std::cout << "  RMS out vs in (dB):     " << e.level.summary (1) << "\n"
                      << "  onset vs aligned (ms):  " << e.onsetMs.summary (1) << std::endl;
        }
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    return run (juce::ArgumentList (argc, argv));
}
