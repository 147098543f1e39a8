/*
 * Holds the octave evaluation's shared machinery: naming and listing the Bass Stack settings,
 * spreading jobs over threads, and playing buffers through a fresh engine with its latency
 * removed. Test material comes from steadyChord and PluckedMaterial, and their flawless versions
 * are the same material made directly at each of a setting's ratios and added together.
 * offPartialShareDb and PluckedMaterial::onsets both take their ratios from Setting::ratios, so a
 * measure expects exactly the layers the setting plays. renderedMono turns the General MIDI corpus
 * into the single channel that the corpus section feeds in.
 */
#include "octaveeval/Evaluation.h"

#include "engines/BassStackEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace octaveeval
{

std::string Setting::qualityName() const { return quality == 0 ? "Fast" : "High"; }

std::string Setting::octaveName() const
{
    // Indexed by octave, so octave must be 0, 1 or 2.
    static const char* const names[] = { "-1", "-2", "-1 & -2" };
    return names[octave];
}

// -1 is ratio 0.5 and -2 is 0.25. The combined choice lists 0.5 first so that the lowest ratio
// stays last, which onsets relies on through back().
std::vector<double> Setting::ratios() const
{
    if (octave == 0)
        return { 0.5 };
    if (octave == 1)
        return { 0.25 };
    return { 0.5, 0.25 };
}

std::vector<Setting> allSettings()
{
    std::vector<Setting> settings;
    // Quality is the outer loop: Fast -1, Fast -2, Fast -1 & -2, then the same three for High, six
    // in all. Table columns follow this order.
    for (int quality : { 0, 1 })
        for (int octave : allOctaves())
            settings.push_back ({ quality, octave });
    return settings;
}

std::vector<int> allOctaves() { return { 0, 1, 2 }; }

void inParallel (int count, const std::function<void (int index)>& job)
{
    std::atomic<int> next { 0 };
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&]
    {
        // Each thread atomically claims the next unclaimed index until count is passed, so every
        // index runs exactly once whatever the number of threads. A failing job does not stop the
        // loop, and other indices still run.
        for (int i = next++; i < count; i = next++)
        {
            try
            {
                job (i);
            }
            catch (...)
            {
                // Only the first exception is kept; later ones are dropped.
                const std::lock_guard<std::mutex> lock (failureLock);
                if (failure == nullptr)
                    failure = std::current_exception();
            }
        }
    };

    std::vector<std::thread> threads;
    // hardware_concurrency may report 0, hence the floor of 1. The calling thread also works, so
    // with 8 cores 7 extra threads are started.
    for (unsigned t = 1; t < std::max (1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back (work);
    work();
    for (auto& thread : threads)
        thread.join();
    // The exception is rethrown only after every thread has joined, so no job is still using the
    // caller's captured data.
    if (failure != nullptr)
        std::rethrow_exception (failure);
}

std::vector<std::string> perSettingAndFloorHeader (const std::string& title)
{
    std::vector<std::string> header { title };
    for (const auto& setting : allSettings())
        header.push_back (setting.name());
    header.push_back ("exact");
    return header;
}

Layer throughBassStack (const juce::AudioBuffer<float>& input, Setting setting, double rate, int blockSize)
{
    // Each call builds its own engine, so nothing carries over from an earlier run.
    grumvale::BassStackEngine engine;
    engine.requestQuality (setting.quality);
    engine.setOctave ((float) setting.octave);
    engine.setMixPercent (100.0f);
    engine.setInputGainDb (0.0f);
    engine.setOutputGainDb (0.0f);
    engine.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) input.getNumChannels() });

    Layer layer;
    layer.latency = engine.getLatencySamples();
    const int length = input.getNumSamples();
    // Latency samples of silence are appended so that the engine's delayed output for the last
    // input samples is flushed. With length 48000 and latency 1024, 49024 samples are played: 95
    // blocks of 512 and one of 384.
    juce::AudioBuffer<float> played (input.getNumChannels(), length + layer.latency);
    played.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        played.copyFrom (ch, 0, input, ch, 0, length);

    for (int start = 0; start < played.getNumSamples(); start += blockSize)
    {
        // This buffer refers to played's memory at offset start, so the engine writes its output
        // in place.
        juce::AudioBuffer<float> block (played.getArrayOfWritePointers(), played.getNumChannels(), start,
                                        std::min (blockSize, played.getNumSamples() - start));
        engine.process (block);
    }

    layer.audio.setSize (input.getNumChannels(), length);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        layer.audio.copyFrom (ch, 0, played, ch, layer.latency, length);
    return layer;
}

juce::AudioBuffer<float> bufferOf (const std::vector<float>& mono)
{
    juce::AudioBuffer<float> buffer (1, (int) mono.size());
    buffer.copyFrom (0, 0, mono.data(), (int) mono.size());
    return buffer;
}

std::vector<float> flawlessLayer (Setting setting, const std::function<std::vector<float> (double ratio)>& material)
{
    const auto ratios = setting.ratios();
    // The first ratio's material is the base and the rest are added onto it, so the ratios must
    // not be empty; Setting::ratios never returns an empty list.
    auto layer = material (ratios.front());
    for (size_t r = 1; r < ratios.size(); ++r)
        octavesignals::add (layer, material (ratios[r]));
    return layer;
}

std::vector<float> steadyChord (const std::vector<int>& midiNotes, double ratio)
{
    constexpr double toneSeconds = 3.2, toneAmplitude = 0.15, fadeSeconds = 0.01;
    // 3.2 s is 153600 samples. The 10 ms fades (480 samples) lie well outside the 1 s to 3 s
    // window that is judged.
    const int length = (int) (toneSeconds * sampleRate);
    std::vector<float> x ((size_t) length, 0.0f);
    for (int note : midiNotes)
        octavesignals::add (
            x, octavesignals::harmonicTone (octavesignals::steadyPitch (octavesignals::midiNoteHz (note), length),
                                            sampleRate, toneAmplitude, ratio));
    octavesignals::fadeEnds (x, (int) (fadeSeconds * sampleRate));
    return x;
}

double offPartialShareDb (const float* layer, const std::vector<int>& midiNotes, Setting setting)
{
    constexpr double lowHz = 15.0, highHz = 1000.0, bandHz = 2.0;
    std::vector<double> partials;
    // Every partial of every note at every ratio the setting plays counts as expected; for octave
    // 2 that means each note's partials at both 0.5 and 0.25.
    for (double ratio : setting.ratios())
        for (int note : midiNotes)
            for (double p : octavesignals::partialsOf (octavesignals::midiNoteHz (note), ratio))
                partials.push_back (p);
    return octavemeasures::offPartialShareDb (layer + (int) (steadyFromSeconds * sampleRate),
                                              (int) (steadySeconds * sampleRate), sampleRate, partials, lowHz, highHz,
                                              bandHz);
}

double PluckedMaterial::addTrain (double seconds, double spacing, int count, const std::vector<int>& midiNotes,
                                  double level, bool alternating)
{
    const auto sampleOf = [] (double t) { return (int) std::lround (t * sampleRate); };
    for (int i = 0; i < count; ++i)
    {
        // Notes are taken in turn and wrap around: with four notes, the fifth pluck plays the
        // first note again. When alternating, odd-indexed plucks are at half level.
        const double at = seconds + i * spacing,
                     hz = octavesignals::midiNoteHz (midiNotes[(size_t) i % midiNotes.size()]);
        plucks.push_back ({ at, hz, alternating && i % 2 == 1 ? 0.5 * level : level });
        // The first pluck is not a re-pluck, so it gets no mark. Each mark spans from its pluck to
        // where the next one would start; for example, 0.6 s to 0.9 s is samples 28800 to 43200.
        if (i > 0)
            marks.push_back ({ sampleOf (at), sampleOf (at + spacing), hz });
    }
    return seconds + (count - 1) * spacing;
}

void PluckedMaterial::synthesise (double seconds)
{
    input = octavesignals::plucks (plucks, (int) (seconds * sampleRate), sampleRate);
}

std::vector<float> PluckedMaterial::flawless (Setting setting) const
{
    return flawlessLayer (setting, [this] (double ratio)
                          { return octavesignals::plucks (plucks, (int) input.size(), sampleRate, ratio); });
}

std::vector<octavemeasures::PluckOnset> PluckedMaterial::onsets (const float* layer, Setting setting) const
{
    const int count = (int) input.size();
    // With no synthetic plucks, the input came from elsewhere, so onsets are found against it;
    // otherwise the layer is compared with its flawless version. Either way the lowest ratio, last
    // in ratios(), is passed.
    if (plucks.empty())
        return octavemeasures::pluckOnsets (input.data(), layer, count, sampleRate, marks, setting.ratios().back());
    return octavemeasures::pluckShifts (layer, flawless (setting).data(), count, sampleRate, marks,
                                        setting.ratios().back());
}

juce::AudioBuffer<float> renderedMono (const std::vector<gmbasses::PlayedNote>& notes, const Options& options)
{
    juce::AudioBuffer<float> rendered;
    juce::String error;
    if (! gmbasses::render (notes, options.soundfont, sampleRate, rendered, error))
        throw std::runtime_error (error.toStdString());

    juce::AudioBuffer<float> mono (1, rendered.getNumSamples());
    mono.clear();
    // Each channel is added at a gain of 1/channels, which averages them: a stereo render goes in
    // at half gain per channel.
    for (int ch = 0; ch < rendered.getNumChannels(); ++ch)
        mono.addFrom (0, 0, rendered, ch, 0, rendered.getNumSamples(), 1.0f / (float) rendered.getNumChannels());
    return mono;
}

} // namespace octaveeval
