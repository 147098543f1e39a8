// Writes the demo input: a few seconds of a plucked bass line, stereo, 44.1 kHz.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double noteSeconds = 0.25;

// E1 E2 G1 A1 ... as MIDI notes, one per eighth at 120 bpm.
constexpr int notes[] = { 28, 40, 31, 33, 28, 28, 35, 33, 28, 40, 31, 33, 36, 35, 33, 31 };

float pluck (double t, double frequency)
{
    // A few decaying harmonics: enough upper partials for the octave shifters
    // and the pitch tracker to work on, like a picked bass string.
    double value = 0.0;
    for (int harmonic = 1; harmonic <= 6; ++harmonic)
        value += std::sin (juce::MathConstants<double>::twoPi * frequency * harmonic * t) / harmonic
                 * std::exp (-t * (2.0 + harmonic * 1.5));
    const double attack = std::min (1.0, t / 0.004);
    return (float) (0.3 * attack * value);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: grumvale-demo-bassline OUTPUT.wav" << std::endl;
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const int noteLength = (int) (noteSeconds * sampleRate);
    juce::AudioBuffer<float> audio (2, noteLength * (int) std::size (notes));

    for (size_t n = 0; n < std::size (notes); ++n)
    {
        const double frequency = 440.0 * std::pow (2.0, (notes[n] - 69) / 12.0);
        for (int i = 0; i < noteLength; ++i)
        {
            const float value = pluck (i / sampleRate, frequency);
            audio.setSample (0, (int) n * noteLength + i, value);
            audio.setSample (1, (int) n * noteLength + i, 0.9f * value);
        }
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream == nullptr ? nullptr : juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));

    if (writer == nullptr)
    {
        std::cerr << "grumvale-demo-bassline: cannot write " << file.getFullPathName() << std::endl;
        return 1;
    }

    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return 0;
}
