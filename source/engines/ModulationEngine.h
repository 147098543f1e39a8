#pragma once

#include "engines/EngineMix.h"
#include "engines/EngineSettings.h"
#include "engines/SmoothedGain.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace grumvale
{

// The frame the Wobbler, the Rumbler and the Shaker share: settings, input and
// output gain around the engine's own modulation step, and the dry/wet mix.
// `Engine` supplies prepareEngine, resetEngine and modulate, and, if it delays
// what it processes, alignLowBand. The mono split itself belongs to the chain
// (`ModulationChain`), which hands a split engine the high band only.
template <typename Engine>
class ModulationEngine
{
public:
    static constexpr float pi = juce::MathConstants<float>::pi;
    static constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Memory is kept between preparations: once prepared for the largest rate
    // and block size it will meet, the engine prepares again for any smaller
    // one without allocating, so the audio thread may do it. The settings
    // stay as they were set, and take effect at once.
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = (float) spec.sampleRate;
        radiansPerHz = twoPi / sampleRate;
        dryBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, true);
        mix.prepare (spec.sampleRate);
        mix.setWarmUp ((int) (spec.sampleRate * wakeUpSeconds));
        inputGain.prepare (spec.sampleRate);
        outputGain.prepare (spec.sampleRate);
        for (auto* glide : { &depthGlide, &rateGlide })
            glide->reset (spec.sampleRate, engine::parameterGlideSeconds);
        engine().prepareEngine (spec);
        reset();
    }

    // Back to silence, with every setting in force at once.
    void reset()
    {
        dryBuffer.clear();
        mix.reset();
        inputGain.settle();
        outputGain.settle();
        for (auto* glide : { &depthGlide, &rateGlide })
            glide->setCurrentAndTargetValue (glide->getTargetValue());
        lfoPhase.store (0.0f, std::memory_order_relaxed);
        engine().resetEngine();
    }

    // At a raised rate, the modulation is computed once per host sample and
    // interpolated in between: the interpolation's ripple then lies at
    // multiples of the host rate, which the down-sampling removes.
    void setOversamplingFactor (int factor) noexcept { controlInterval = std::max (1, factor); }

    // The whole block through the engine.
    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        mix.beginBlock();
        processBand (buffer, nullptr);
    }

    // The high band of a mono split through the engine. The low band (one
    // channel, as long as the high band) is not modulated, only delayed by
    // what the engine delays its band by, in the engine's dry/wet proportion,
    // so that the two bands still add up where they overlap.
    void processBands (juce::AudioBuffer<float>& highBand, float* lowBand) noexcept
    {
        mix.beginBlock();
        processBand (highBand, lowBand);
    }

    // The setters belong to the thread that runs `process`; the continuous
    // values glide to what they are given.
    void setInputGainDb (float db) noexcept { inputGain.setTargetDb (db); }
    void setOutputGainDb (float db) noexcept { outputGain.setTargetDb (db); }
    void setMixPercent (float percent) noexcept { mix.set (engine::mixFromPercent (percent)); }
    void setRateHz (float hz) noexcept { rateGlide.setTargetValue (std::clamp (hz, 0.02f, 20.0f)); }
    void setDepthPercent (float percent) noexcept { depthGlide.setTargetValue (percent); }
    void setMonoSplit (bool on) noexcept { monoSplit = on; }
    void setQuality (int q) noexcept { quality = q; }

    float getInputGainDb() const noexcept { return inputGain.getTargetDb(); }
    float getOutputGainDb() const noexcept { return outputGain.getTargetDb(); }
    float getInputGain() const noexcept { return inputGain.getTarget(); }
    float getOutputGain() const noexcept { return outputGain.getTarget(); }
    float getMix() const noexcept { return mix.get(); }
    bool isActive() const noexcept { return mix.isActive(); }
    float getRateHz() const noexcept { return rateGlide.getTargetValue(); }
    float getDepthPercent() const noexcept { return depthGlide.getTargetValue(); }
    bool getMonoSplit() const noexcept { return monoSplit; }
    int getQuality() const noexcept { return quality; }
    float getSampleRate() const noexcept { return sampleRate; }

    // The LFO's phase step per sample at the rate the engine glides to.
    float getPhaseIncrement() const noexcept { return rateGlide.getTargetValue() * radiansPerHz; }

    // Radians in [0, 2pi), written per sample by the audio thread for the visualizers.
    std::atomic<float> lfoPhase { 0.0f };

protected:
    // The rational sine is only accurate on -pi..pi: fed the upper half of
    // the cycle unfolded it ends at -0.105 instead of 0, and every wrap of
    // the phase would step the modulation (a click a cycle).
    static float lfo (float phase) noexcept
    {
        return juce::dsp::FastMathApproximations::sin (phase > pi ? phase - twoPi : phase);
    }

    static float advance (float phase, float step) noexcept
    {
        phase += step;
        return phase > twoPi ? phase - twoPi : phase;
    }

    // The LFO's value and the depth in percent at one sample.
    struct ControlPoint
    {
        float lfo = 0.0f;
        float depth = 0.0f;
    };

    // Walks `numSamples` in stretches of the control interval and calls
    // `stretch (start, length, from, to)` with the control points at the
    // stretch's first sample and at the one after its last; the engine
    // interpolates between them. At the host rate every stretch is one sample
    // long and `from` is that sample's exact value.
    template <typename Stretch>
    void forEachControlStretch (int numSamples, Stretch&& stretch) noexcept
    {
        float phase = lfoPhase.load (std::memory_order_relaxed);
        ControlPoint from { lfo (phase), depthGlide.getCurrentValue() };

        for (int start = 0; start < numSamples; start += controlInterval)
        {
            const int length = std::min (controlInterval, numSamples - start);
            // The sum of the per-sample rates along the glide's straight line.
            const float rateBefore = rateGlide.getCurrentValue();
            const float rateAfter = rateGlide.skip (length);
            const float summedRates = 0.5f * ((rateBefore + rateAfter) * (float) length + rateAfter - rateBefore);
            phase = advance (phase, summedRates * radiansPerHz);

            const ControlPoint to { lfo (phase), depthGlide.skip (length) };
            stretch (start, length, from, to);
            from = to;
        }

        lfoPhase.store (phase, std::memory_order_relaxed);
    }

    float sampleRate = 44100.0f;

private:
    Engine& engine() noexcept { return static_cast<Engine&> (*this); }

    void processBand (juce::AudioBuffer<float>& buffer, float* lowBand) noexcept
    {
        const int numChannels = buffer.getNumChannels();
        const int numSamples = buffer.getNumSamples();
        const bool wetOnly = mix.isSteadyAtFull();

        if (! wetOnly)
        {
            if (dryBuffer.getNumChannels() < numChannels || dryBuffer.getNumSamples() < numSamples)
                dryBuffer.setSize (numChannels, numSamples, false, false, true);

            for (int ch = 0; ch < numChannels; ++ch)
                dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
        }

        inputGain.apply (buffer);
        engine().modulate (buffer);
        outputGain.apply (buffer);

        const float* alignedLow = lowBand != nullptr ? engine().alignLowBand (lowBand, numSamples) : nullptr;

        if (wetOnly)
        {
            if (alignedLow != nullptr)
                std::copy (alignedLow, alignedLow + numSamples, lowBand);
            return;
        }

        float* const* wet = buffer.getArrayOfWritePointers();
        const float* const* dry = dryBuffer.getArrayOfReadPointers();

        for (int i = 0; i < numSamples; ++i)
        {
            const float m = mix.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
                wet[ch][i] = (1.0f - m) * dry[ch][i] + m * wet[ch][i];
            if (alignedLow != nullptr)
                lowBand[i] = (1.0f - m) * lowBand[i] + m * alignedLow[i];
        }
    }

    // Engines that do not delay their band leave the low band as it is.
    const float* alignLowBand (const float*, int) noexcept { return nullptr; }

    // An engine woken from sleep stays out of the output this long: the
    // Wobbler reaches 15 ms back into its line, and the split's filter
    // settles in about as long.
    static constexpr double wakeUpSeconds = 0.02;

    float radiansPerHz = twoPi / 44100.0f;
    int controlInterval = 1;
    SmoothedGain inputGain, outputGain;
    juce::SmoothedValue<float> depthGlide { 100.0f }, rateGlide { 3.0f };
    EngineMix mix;
    bool monoSplit = true;
    int quality = 0;
    juce::AudioBuffer<float> dryBuffer;
};

} // namespace grumvale
