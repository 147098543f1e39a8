#include "dsp/HalfBandOversampler.h"

#include <cstring>

namespace grumvale
{

// One half-band filter by 2, up or down. Every other tap of a half-band
// filter is zero but the centre one: going up, the even taps make the even
// output samples from the input and the centre tap the odd ones; going down,
// the even taps filter the even input samples and the centre tap adds the odd
// ones, delayed. Each sum runs tap by tap over the whole block, which
// vectorises, over a history that keeps the last samples of the block before.
class HalfBandOversampler::Stage
{
public:
    Stage (float transitionWidth, float stopbandDb, int numChannels, int maximumInputSamples)
    {
        auto design = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth,
                                                                                                stopbandDb);
        const float* fir = design->getRawCoefficients();
        filterOrder = (int) design->getFilterOrder();
        middle = filterOrder / 2;
        centreTap = fir[middle];

        // The even taps meet the input newest first and symmetrically.
        evenTaps.assign ((size_t) middle + 1, 0.0f);
        for (int k = 0; k < middle; k += 2)
            evenTaps[(size_t) (k / 2)] = evenTaps[(size_t) (middle - k / 2)] = fir[k];

        oddDelay = (middle + 1) / 2;
        const int historyLength = middle + maximumInputSamples;
        evenHistory.setSize (numChannels, historyLength);
        oddHistory.setSize (numChannels, oddDelay + maximumInputSamples);
        sums.resize ((size_t) maximumInputSamples);
        reset();
    }

    int getFilterOrder() const noexcept { return filterOrder; }

    void reset() noexcept
    {
        evenHistory.clear();
        oddHistory.clear();
    }

    // `input` (n samples) to `output` (2n samples) on one channel.
    void up (int channel, const float* input, float* output, int n) noexcept
    {
        float* history = evenHistory.getWritePointer (channel);
        for (int i = 0; i < n; ++i)
            history[middle + i] = 2.0f * input[i];

        filterEven (history, n);

        const int centreLag = (middle - 1) / 2;
        for (int i = 0; i < n; ++i)
        {
            output[2 * i] = sums[(size_t) i];
            output[2 * i + 1] = centreTap * history[middle + i - centreLag];
        }

        keepLast (history, middle, n);
    }

    // `input` (2n samples) to `output` (n samples) on one channel.
    void down (int channel, const float* input, float* output, int n) noexcept
    {
        float* history = evenHistory.getWritePointer (channel);
        float* odd = oddHistory.getWritePointer (channel);
        for (int i = 0; i < n; ++i)
        {
            history[middle + i] = input[2 * i];
            odd[oddDelay + i] = input[2 * i + 1];
        }

        filterEven (history, n);

        for (int i = 0; i < n; ++i)
            output[i] = sums[(size_t) i] + centreTap * odd[i];

        keepLast (history, middle, n);
        keepLast (odd, oddDelay, n);
    }

private:
    // sums[i] = the even taps over the history ending at sample i of the block.
    void filterEven (const float* history, int n) noexcept
    {
        std::fill (sums.begin(), sums.begin() + n, 0.0f);
        for (int j = 0; j <= middle; ++j)
        {
            const float tap = evenTaps[(size_t) j];
            const float* source = history + middle - j;
            float* sum = sums.data();
            for (int i = 0; i < n; ++i)
                sum[i] += tap * source[i];
        }
    }

    static void keepLast (float* line, int keep, int n) noexcept
    {
        std::memmove (line, line + n, sizeof (float) * (size_t) keep);
    }

    int filterOrder = 0, middle = 0, oddDelay = 0;
    float centreTap = 0.0f;
    std::vector<float> evenTaps, sums;
    juce::AudioBuffer<float> evenHistory, oddHistory;
};

HalfBandOversampler::HalfBandOversampler (int numChannels, int order, int maximumBlockSize)
{
    int inputSamples = maximumBlockSize;
    for (int n = 0; n < order; ++n)
    {
        // Steeper and deeper first, where the band edge is the host's.
        const float widthUp = n == 0 ? 0.05f : 0.10f;
        const float widthDown = n == 0 ? 0.06f : 0.12f;
        upStages.push_back (std::make_unique<Stage> (widthUp, -90.0f + 10.0f * (float) n, numChannels, inputSamples));
        downStages.push_back (
            std::make_unique<Stage> (widthDown, -75.0f + 10.0f * (float) n, numChannels, inputSamples));

        latency += (float) (upStages.back()->getFilterOrder() + downStages.back()->getFilterOrder()) * 0.5f
                   / (float) (2 << n);
        inputSamples *= 2;
        raised.emplace_back (numChannels, inputSamples);
    }
}

HalfBandOversampler::~HalfBandOversampler() = default;

void HalfBandOversampler::reset() noexcept
{
    for (auto* stages : { &upStages, &downStages })
        for (auto& stage : *stages)
            stage->reset();
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (
    const juce::dsp::AudioBlock<const float>& input) noexcept
{
    int n = (int) input.getNumSamples();
    const int numChannels = (int) input.getNumChannels();

    for (size_t s = 0; s < upStages.size(); ++s)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* source = s == 0 ? input.getChannelPointer ((size_t) ch) : raised[s - 1].getReadPointer (ch);
            upStages[s]->up (ch, source, raised[s].getWritePointer (ch), n);
        }
        n *= 2;
    }

    return juce::dsp::AudioBlock<float> (raised.back())
        .getSubBlock (0, (size_t) n)
        .getSubsetChannelBlock (0, (size_t) numChannels);
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const int numChannels = (int) output.getNumChannels();

    for (size_t s = downStages.size(); s-- > 0;)
    {
        const int n = (int) output.getNumSamples() << s;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* destination = s == 0 ? output.getChannelPointer ((size_t) ch) : raised[s - 1].getWritePointer (ch);
            downStages[s]->down (ch, raised[s].getReadPointer (ch), destination, n);
        }
    }
}

} // namespace grumvale
