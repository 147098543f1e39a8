#pragma once

#include "engines/AlignmentDelay.h"
#include "engines/BassStackShifters.h"
#include "engines/EngineMix.h"
#include "engines/ScopeRing.h"
#include "engines/SmoothedGain.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace grumvale
{

// One and two octaves below the input, from two splicing shifters. Both come
// out at one delay that only the quality and the rate set, which is the
// engine's latency: "Fast" keeps it short for playing live; "High" waits
// long enough that the layers follow the pitch of every bass note down to
// the low B as closely as higher ones.
//
// Only the layers the octave choice names run their shifter. A layer that the
// choice adds starts its shifter again and stays silent until what it
// delivers lines up with the other paths; then the layers the choice drops
// fade out as it fades in, and a dropped layer's shifter is set aside
// (`BassStackShifters` keeps them across threads).
class BassStackEngine
{
public:
    static constexpr int inputRing = 0, oneOctaveRing = 1, twoOctaveRing = 2;

    using Shifters = BassStackShifters::Pair;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (juce::AudioBuffer<float>& block);

    // The setters belong to the thread that runs `process`; gains glide.
    void setInputGainDb (float db) noexcept { inputGain.setTargetDb (db); }
    void setOutputGainDb (float db) noexcept { outputGain.setTargetDb (db); }
    void setMixPercent (float percent) noexcept;
    void setOctave (float choiceIndex) noexcept { octave = choiceIndex; }

    // Any thread: records the quality the engine should have. `prepare`
    // builds shifters for it; later the shifters for it come from
    // `makeShifters` and `installShifters`.
    void requestQuality (int q) noexcept { quality.store (q); }

    // Any thread but the audio thread, never during `prepare`: shifters for
    // the prepared rate and channels. Unsupported rates give silent ones.
    std::unique_ptr<Shifters> makeShifters (int q) const { return shifters.make (q); }

    // Audio thread, between blocks: puts `replacement` in and hands the old
    // pair back through it. The new shifters start from silence; the layers
    // sound again once they line up.
    void installShifters (std::unique_ptr<Shifters>& replacement) noexcept;

    // Any thread but the audio thread: see `BassStackShifters::resetIdle`.
    void resetIdleShifters() noexcept { shifters.resetIdle(); }

    // See `BassStackShifters::resetIdleElsewhere`.
    void resetIdleShiftersElsewhere (std::function<void()> shifterSetAside)
    {
        shifters.resetIdleElsewhere (std::move (shifterSetAside));
    }

    float getInputGainDb() const noexcept { return inputGain.getTargetDb(); }
    float getOutputGainDb() const noexcept { return outputGain.getTargetDb(); }
    float getMix() const noexcept { return mix.get(); }
    bool isActive() const noexcept { return mix.isActive(); }
    float getOctave() const noexcept { return octave; }
    int getQuality() const noexcept { return quality.load(); }
    int getShifterQuality() const noexcept { return shifters.hasPair() ? shifters.getQuality() : quality.load(); }
    float getSampleRate() const noexcept { return sampleRate; }

    int getLatencySamples() const noexcept { return latency; }

    // The delay both layers come out at.
    static int layerDelay (double sampleRate, int quality) noexcept
    {
        return BassStackShifters::layerDelay (sampleRate, quality);
    }

    // The longest latency any quality gives at the prepared rate.
    int getMaximumLatencySamples() const noexcept { return maximumLatency; }

    // Whether a layer's shifter ran in the last block (0 one octave, 1 two).
    bool isLayerRunning (int layer) const noexcept { return layers[(size_t) layer].phase != Phase::off; }

    void copyScope (int ring, float* destination, int count) const noexcept { scope.copy (ring, destination, count); }
    int getScopeWriteIndex() const noexcept { return scope.publishedIndex(); }
    const ScopeRing<3>& getScope() const noexcept { return scope; }

private:
    enum Layers
    {
        noLayers = -1,
        oneOctaveDown,
        twoOctavesDown,
        bothOctaves
    };
    static int layersFor (float octaveChoice) noexcept;

    enum class Phase
    {
        off,
        warming,
        on
    };
    struct Layer
    {
        Phase phase = Phase::off;
        int warmUpRemaining = 0;
        juce::SmoothedValue<float> gain;
    };

    void setDelays();
    void startLayersAsChosen() noexcept;
    void updateLayers (int choice, int numSamples) noexcept;
    void stopLayer (int layer) noexcept;
    void runLayers (const juce::AudioBuffer<float>& block, int channels, int samples) noexcept;
    void publishScope (const juce::AudioBuffer<float>& block, int samples) noexcept;
    void mixLayers (juce::AudioBuffer<float>& block) noexcept;
    void stopFadedLayers() noexcept;

    float sampleRate = 44100.0f;
    int numChannels = 1;
    std::atomic<int> quality { 0 };
    float octave = 0.0f;
    EngineMix mix;
    SmoothedGain inputGain, outputGain;

    BassStackShifters shifters;
    int latency = 0, maximumLatency = 0;

    std::array<Layer, 2> layers;
    juce::SmoothedValue<float> passThroughGain; // the delayed input, for a choice that names no layer
    juce::AudioBuffer<float> oneOctaveBuffer, twoOctaveBuffer;
    AlignmentDelay inputDelay;
    juce::dsp::ProcessSpec preparedSpec { 44100.0, 0, 1 };

    ScopeRing<3> scope;
};

} // namespace grumvale
