#pragma once

#include "engines/Crossfade.h"
#include "engines/EngineMix.h"
#include "engines/GlideRamp.h"
#include "engines/ScopeRing.h"
#include "engines/SmoothedGain.h"
#include "engines/SubNoteTracker.h"
#include "engines/SubVoiceShapes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace grumvale
{

// Listens to the incoming bass, rounds its pitch to the nearest note and
// plays that note in the octave from C1 to B1. The voice glides between notes
// and fades in and out as the tracker finds or loses a note.
class SubEngine
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (juce::AudioBuffer<float>& block);

    // The setters belong to the thread that runs `process`; gains glide.
    void setInputGainDb (float db) noexcept { inputGain.setTargetDb (db); }
    void setOutputGainDb (float db) noexcept { outputGain.setTargetDb (db); }
    void setMixPercent (float percent) noexcept;
    void setGlideMs (float ms) noexcept;
    void setQuality (int q) noexcept { quality = q; }
    void setWaveform (int index) noexcept { waveform = index; }
    void setOversamplingFactor (int factor) noexcept { oversamplingFactor = std::max (1, factor); }

    float getInputGainDb() const noexcept { return inputGain.getTargetDb(); }
    float getOutputGainDb() const noexcept { return outputGain.getTargetDb(); }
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

    // The newest analysis frame, oldest sample first.
    const std::array<float, SubNoteTracker::frameSize>& getLastAnalysisFrame() const noexcept { return noteTracker.getLastFrame(); }

    void copyScope (float* destination, int count) const noexcept { scope.copy (0, destination, count); }
    void clearScope() noexcept { scope.clear(); }

private:
    // The tracker runs near this rate whatever the host rate and the
    // oversampling, so it sees the same span of time and costs the same.
    static constexpr double targetAnalysisRate = 11025.0;
    static constexpr float twoPi = 6.2831855f;

    void analyse (float sample);
    void followNote() noexcept;
    float synthesise() noexcept;
    int rampLengthFor (float ms) const noexcept;

    float sampleRate = 44100.0f;
    float glideMs = 5.0f;
    EngineMix mix;
    SmoothedGain inputGain, outputGain;
    int quality = 0;
    int waveform = 0;
    int oversamplingFactor = 1;

    int decimation = 4;
    std::array<juce::dsp::IIR::Filter<float>, 3> antiAliasFilters;
    int decimationCounter = 0;
    SubNoteTracker noteTracker;

    GlideRamp frequency, amplitude;
    float oscillatorPhase = 0.0f;

    SubVoiceShapes shapes;
    SelectionCrossfade shapeFade;

    ScopeRing<1> scope;
};

} // namespace grumvale
