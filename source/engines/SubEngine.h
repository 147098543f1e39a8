#pragma once

#include "dsp/PitchMPM.h"
#include "engines/Crossfade.h"
#include "engines/EngineMix.h"
#include "engines/GlideRamp.h"
#include "engines/ScopeRing.h"
#include "engines/SubVoiceShapes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace grumvale
{

// Listens to the incoming bass, rounds its pitch to the nearest note and
// plays that note in the octave from C1 to B1. The voice glides between notes
// and fades in and out as the tracker finds or loses a pitch.
class SubEngine
{
public:
    static constexpr int analysisSize = 1024;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (juce::AudioBuffer<float>& block);

    void setInputGainDb (float db) noexcept;
    void setOutputGainDb (float db) noexcept;
    void setMixPercent (float percent) noexcept;
    void setGlideMs (float ms) noexcept;
    void setQuality (int q) noexcept { quality = q; }
    void setWaveform (int index) noexcept { waveform = index; }
    void setOversamplingFactor (int factor) noexcept { oversamplingFactor = std::max (1, factor); }

    float getInputGainDb() const noexcept { return inputGainDb; }
    float getOutputGainDb() const noexcept { return outputGainDb; }
    float getMix() const noexcept { return mix.get(); }
    bool isActive() const noexcept { return mix.isActive(); }
    float getGlideMs() const noexcept { return glideMs; }
    int getQuality() const noexcept { return quality; }
    int getWaveform() const noexcept { return waveform; }
    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    float getSampleRate() const noexcept { return sampleRate; }

    // The voice's current frequency and amplitude, and the ramp length in samples.
    float getVoiceFrequency() const noexcept { return frequency.getCurrentValue(); }
    float getVoiceAmplitude() const noexcept { return amplitude.getCurrentValue(); }
    float getFrequencyTarget() const noexcept { return frequency.getTarget(); }
    float getAmplitudeTarget() const noexcept { return amplitude.getTarget(); }
    int getRampLength() const noexcept { return frequency.getRampLength(); }

    // The last frame handed to the pitch tracker, oldest sample first.
    const std::array<float, analysisSize>& getLastAnalysisFrame() const noexcept { return analysisFrame; }

    void copyScope (float* destination, int count) const noexcept { scope.copy (0, destination, count); }
    void clearScope() noexcept { scope.clear(); }

    // Written by the processor from the engine's Solo parameter, read by the chain.
    bool solo = false;

private:
    static constexpr int baseDecimation = 4;
    static constexpr int baseDetectionHop = 40;
    static constexpr float gateThreshold = 0.15f;
    static constexpr float semitoneRatio = 1.0594631f;
    static constexpr float twoPi = 6.2831855f;

    void analyse (float sample);
    void runGate();
    bool signalFillsTheFrame() const noexcept;
    float detectPitch();
    float synthesise() noexcept;
    int rampLengthFor (float ms) const noexcept;

    float sampleRate = 44100.0f;
    float glideMs = 5.0f;
    EngineMix mix;
    float inputGainDb = 0.0f, outputGainDb = 0.0f;
    int quality = 0;
    int waveform = 0;
    int oversamplingFactor = 1;

    // The analysis runs at the same decimated rate whatever the oversampling,
    // so the tracker sees the same span of time and costs the same.
    int decimation = baseDecimation;
    int detectionHop = baseDetectionHop;

    std::array<juce::dsp::IIR::Filter<float>, 6> analysisFilters;
    int decimationCounter = 0;
    std::array<float, analysisSize> analysisRing {};
    int newestSlot = analysisSize - 1;
    std::array<float, analysisSize> analysisFrame {};
    PitchMPM pitchEstimator;
    int samplesSinceDetection = 0;
    std::array<float, 3> pitchHistory {};

    GlideRamp frequency, amplitude;
    float oscillatorPhase = 0.0f;

    SubVoiceShapes shapes;
    SelectionCrossfade shapeFade;

    ScopeRing<1> scope;
};

} // namespace grumvale
