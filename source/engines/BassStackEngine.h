#pragma once

#include "dsp/FastRubberBandPitchShifter.h"
#include "engines/AlignmentDelay.h"
#include "engines/Crossfade.h"
#include "engines/EngineMix.h"
#include "engines/ScopeRing.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>

namespace grumvale
{

// One and two octaves below the input, from two pitch shifters. The layers
// leave aligned to each other at the larger of the two shifters' delays, which
// is the engine's latency.
class BassStackEngine
{
public:
    static constexpr int inputRing = 0, oneOctaveRing = 1, twoOctaveRing = 2;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (juce::AudioBuffer<float>& block);

    void setInputGainDb (float db) noexcept;
    void setOutputGainDb (float db) noexcept;
    void setMixPercent (float percent) noexcept;
    void setOctave (float choiceIndex) noexcept { octave = choiceIndex; }

    // Rebuilds the shifters when the value changes; never call it while
    // `process` may run.
    void setQuality (int q);

    float getInputGainDb() const noexcept { return inputGainDb; }
    float getOutputGainDb() const noexcept { return outputGainDb; }
    float getMix() const noexcept { return mix.get(); }
    bool isActive() const noexcept { return mix.isActive(); }
    float getOctave() const noexcept { return octave; }
    int getQuality() const noexcept { return quality; }
    float getSampleRate() const noexcept { return sampleRate; }

    int getLatencySamples() const noexcept { return latency; }

    void copyScope (int ring, float* destination, int count) const noexcept { scope.copy (ring, destination, count); }
    void clearScope() noexcept { scope.clear(); }
    int getScopeWriteIndex() const noexcept { return scope.publishedIndex(); }

    // Called when a quality change alters the latency.
    std::function<void()> onLatencyChanged;

    // Written by the processor from the engine's Solo parameter, read by the chain.
    bool solo = false;

private:
    enum Layers { noLayers = -1, oneOctaveDown, twoOctavesDown, bothOctaves };
    static int layersFor (float octaveChoice) noexcept;

    void buildShifters();
    void setDelays();
    void shiftInPieces (FastRubberBandPitchShifter& shifter, juce::AudioBuffer<float>& layer) noexcept;
    void selectLayers (juce::AudioBuffer<float>& block) noexcept;

    float sampleRate = 44100.0f;
    int numChannels = 1;
    int quality = 0;
    float octave = 0.0f;
    EngineMix mix;
    float inputGainDb = 0.0f, outputGainDb = 0.0f;

    std::unique_ptr<FastRubberBandPitchShifter> oneOctave, twoOctaves;
    int latency = 0;
    bool prepared = false;

    juce::AudioBuffer<float> oneOctaveBuffer, twoOctaveBuffer;
    AlignmentDelay inputDelay, oneOctaveAlignment;
    juce::dsp::ProcessSpec preparedSpec { 44100.0, 0, 1 };
    SelectionCrossfade layerFade;

    ScopeRing<3> scope;
};

} // namespace grumvale
