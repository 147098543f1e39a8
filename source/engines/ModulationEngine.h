#pragma once

#include "engines/Crossfade.h"
#include "engines/EngineMix.h"
#include "engines/EngineSettings.h"
#include "engines/MonoSplitCrossover.h"
#include "engines/SmoothedGain.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace grumvale
{

// The frame the Wobbler, the Rumbler and the Shaker share: settings, the mono
// split, input and output gain around the engine's own modulation step, and
// the dry/wet mix. `Engine` supplies prepareEngine, resetEngine and modulate.
template <typename Engine>
class ModulationEngine
{
public:
    static constexpr float pi = 3.1415927f;
    static constexpr float twoPi = 6.2831855f;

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
        crossover.prepare (spec);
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
        crossover.reset();
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        mix.beginBlock();

        if (monoSplit)
            crossover.process (buffer, [this] (juce::AudioBuffer<float>& rest) { processInner (rest); });
        else
            processInner (buffer);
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
    void setCrossoverFrequency (double hz) noexcept { crossover.setCrossoverFrequency (hz); }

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
    double getCrossoverFrequency() const noexcept { return crossover.getCrossoverFrequency(); }
    float getSampleRate() const noexcept { return sampleRate; }

    // The LFO's phase step per sample at the rate the engine glides to.
    float getPhaseIncrement() const noexcept { return rateGlide.getTargetValue() * radiansPerHz; }

    // Radians in [0, 2pi), written per sample by the audio thread for the emblems.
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

    // The depth in percent and the LFO's phase step for the next sample.
    float nextDepth() noexcept { return depthGlide.getNextValue(); }
    float nextPhaseStep() noexcept { return rateGlide.getNextValue() * radiansPerHz; }

    float sampleRate = 44100.0f;

private:
    Engine& engine() noexcept { return static_cast<Engine&> (*this); }

    void processInner (juce::AudioBuffer<float>& buffer)
    {
        const int numChannels = buffer.getNumChannels();
        const int numSamples = buffer.getNumSamples();

        if (dryBuffer.getNumChannels() < numChannels || dryBuffer.getNumSamples() < numSamples)
            dryBuffer.setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

        inputGain.apply (buffer);
        engine().modulate (buffer);
        outputGain.apply (buffer);

        blendTowards (buffer, dryBuffer, [this] { return 1.0f - mix.getNextValue(); });
    }

    // An engine woken from sleep stays out of the output this long: the
    // Wobbler reaches 15 ms back into its line, and the split's filter
    // settles in about as long.
    static constexpr double wakeUpSeconds = 0.02;

    float radiansPerHz = twoPi / 44100.0f;
    SmoothedGain inputGain, outputGain;
    juce::SmoothedValue<float> depthGlide { 100.0f }, rateGlide { 3.0f };
    EngineMix mix;
    bool monoSplit = true;
    int quality = 0;
    juce::AudioBuffer<float> dryBuffer;
    MonoSplitCrossover crossover;
};

} // namespace grumvale
