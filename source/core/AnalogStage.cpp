/*
 * Adds a faint noise floor to each channel: per sample, white noise, pink noise from one of two
 * Voss-McCartney generators and a sine hum are summed, soft-saturated with a fast tanh and added
 * to the signal; the hum phase carries over between blocks.
 */
#include "core/AnalogStage.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace grumvale
{

namespace
{
const float pinkAndHumLevel = std::pow (10.0f, -3.45f);
const float whiteLevel = std::pow (10.0f, -4.1f);
const float outputLevel = std::pow (10.0f, -0.35f);
} // namespace

PinkNoiseGenerator::PinkNoiseGenerator (juce::int64 seed)
    : random (seed)
{
    for (auto& row : rows)
        row = random.nextFloat();
    runningSum = random.nextFloat();
}

float PinkNoiseGenerator::next() noexcept
{
    // The counter wraps over 12 bits; when it wraps to 0, no row is refreshed on that call.
    counter = (counter + 1) & mask;

    if (counter != 0)
    {
        // Trailing zeros pick the row: counter 6 (binary 110) refreshes row 1.
        const int row = __builtin_ctz ((unsigned int) counter); // row k refreshes every 2^(k+1) calls
        runningSum -= rows[(size_t) row];
        const float r = random.nextFloat();
        runningSum += r;
        rows[(size_t) row] = r;
    }

    const float white = random.nextFloat();
    return (runningSum + white) * scale;
}

void AnalogStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Every channel starts from the same phase, so the hum is alike on all of them; only the
        // last channel's end phase is kept.
        float phase = humPhase;
        auto& generator = pink[(size_t) (ch % 2)];
        float* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float hum = std::sin (juce::MathConstants<float>::twoPi * phase);
            const float pinkValue = generator.next();
            const float x = whiteLevel * noiseRandom.nextFloat() + pinkAndHumLevel * pinkValue + pinkAndHumLevel * hum;
            samples[i] += outputLevel * juce::dsp::FastMathApproximations::tanh (x);

            phase += humIncrement;
            if (phase >= 1.0f)
                phase -= 1.0f;
        }

        if (ch == numChannels - 1)
            humPhase = phase;
    }
}

} // namespace grumvale
