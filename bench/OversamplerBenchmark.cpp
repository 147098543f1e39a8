// The oversampler the plug-in uses against the two half-band designs JUCE
// offers, measured on what decides between them: cost per 512-sample stereo
// block, latency, the level at 15 kHz after up- and down-sampling, and how the
// result sums at mix 50 with the dry signal delayed by the whole-sample
// latency the host is told (0 dB is a clean sum; a dip is combing).

#include "dsp/HalfBandOversampler.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using JuceOversampler = juce::dsp::Oversampling<float>;

// design 0: the plug-in's own, 1: JUCE's linear-phase FIR, 2: JUCE's polyphase IIR.
class Oversampler
{
public:
    Oversampler (int design, int numChannels, int order)
    {
        if (design == 0)
        {
            own = std::make_unique<grumvale::HalfBandOversampler> (numChannels, order, blockSize);
            return;
        }

        juce = std::make_unique<JuceOversampler> ((size_t) numChannels, (size_t) order,
                                                  design == 1 ? JuceOversampler::filterHalfBandFIREquiripple
                                                              : JuceOversampler::filterHalfBandPolyphaseIIR,
                                                  true);
        juce->initProcessing (blockSize);
    }

    float getLatencyInSamples() const
    {
        return own != nullptr ? own->getLatencyInSamples() : juce->getLatencyInSamples();
    }

    juce::dsp::AudioBlock<float> processSamplesUp (juce::dsp::AudioBlock<float>& block)
    {
        return own != nullptr ? own->processSamplesUp (block) : juce->processSamplesUp (block);
    }

    void processSamplesDown (juce::dsp::AudioBlock<float>& block)
    {
        if (own != nullptr)
            own->processSamplesDown (block);
        else
            juce->processSamplesDown (block);
    }

private:
    std::unique_ptr<grumvale::HalfBandOversampler> own;
    std::unique_ptr<JuceOversampler> juce;
};

// Level in dB of a sine of `hz` through the oversampler; with `dryShare`
// above 0, mixed with the input delayed by the rounded-up latency.
double levelDb (int design, int order, double hz, float dryShare)
{
    Oversampler oversampler (design, 1, order);
    const int latency = (int) std::ceil (oversampler.getLatencyInSamples() - 1.0e-9);

    constexpr int numBlocks = 64;
    std::vector<float> input ((size_t) (numBlocks * blockSize)), output (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);

    for (int b = 0; b < numBlocks; ++b)
    {
        float* samples = output.data() + b * blockSize;
        std::copy_n (input.data() + b * blockSize, blockSize, samples);
        juce::dsp::AudioBlock<float> block (&samples, 1, (size_t) blockSize);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
    }

    double sum = 0.0;
    const size_t from = output.size() / 2;
    for (size_t i = from; i < output.size(); ++i)
    {
        const float mixed = (1.0f - dryShare) * output[i] + dryShare * input[i - (size_t) latency];
        sum += (double) mixed * mixed;
    }
    const double rms = std::sqrt (sum / (double) (output.size() - from));
    return 20.0 * std::log10 (rms / (0.5 / std::sqrt (2.0)));
}

void BM_Oversampler (benchmark::State& state)
{
    const int design = (int) state.range (0), order = (int) state.range (1);
    Oversampler oversampler (design, 2, order);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);

    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (block);
    }

    state.counters["latency"] = oversampler.getLatencyInSamples();
    state.counters["at15kHz_dB"] = levelDb (design, order, 15000.0, 0.0f);
    state.counters["mix50at5kHz_dB"] = levelDb (design, order, 5000.0, 0.5f);
    state.counters["mix50at12kHz_dB"] = levelDb (design, order, 12000.0, 0.5f);
}
} // namespace

BENCHMARK (BM_Oversampler)
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 3 } })
    ->ArgNames ({ "design", "order" })
    ->Unit (benchmark::kMicrosecond);
