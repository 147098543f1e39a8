/*
 * Builds the benchmark bass line as a list of plucks stepped through note, length and level
 * patterns, renders it once as mono samples, and copies those samples into every channel of the
 * returned buffer.
 */
#include "BassLine.h"

#include "octaveeval/OctaveSignals.h"

#include <array>

namespace benchmaterial
{

juce::AudioBuffer<float> bassLine (double sampleRate, int numChannels)
{
    constexpr double seconds = 8.0, eighth = 0.25;
    constexpr std::array<int, 8> notes { 28, 28, 40, 33, 31, 38, 43, 36 }; // E1 E1 E2 A1 G1 D2 G2 C2
    constexpr std::array<double, 6> lengths { eighth, eighth, eighth / 2, eighth / 2, eighth, 2 * eighth };

    std::vector<octavesignals::Pluck> plucks;
    double t = 0.0;
    // The six lengths add up to 1.5 s and wrap independently of the eight notes; plucks start
    // until t reaches 8 s, and even indices get level 0.25, odd ones 0.18.
    for (size_t i = 0; t < seconds; t += lengths[i % lengths.size()], ++i)
        plucks.push_back ({ t, octavesignals::midiNoteHz (notes[i % notes.size()]), i % 2 == 0 ? 0.25 : 0.18 });

    const auto line = octavesignals::plucks (plucks, (int) (seconds * sampleRate), sampleRate);
    juce::AudioBuffer<float> buffer (numChannels, (int) line.size());
    for (int ch = 0; ch < numChannels; ++ch)
        buffer.copyFrom (ch, 0, line.data(), (int) line.size());
    return buffer;
}

} // namespace benchmaterial
