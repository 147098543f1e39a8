#pragma once

#include "engines/Crossfade.h"
#include "engines/EngineMix.h"
#include "engines/GlideRamp.h"
#include "engines/ScopeRing.h"
#include "engines/SmoothedGain.h"
#include "engines/SubLevelFollower.h"
#include "engines/SubNoteSchedule.h"
#include "engines/SubNoteTracker.h"
#include "engines/SubVoiceShapes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace grumvale
{

// Listens to the incoming bass, rounds its pitch to the nearest note and
// plays that note in the octave from C1 to B1. The voice glides between notes
// and fades in and out as the tracker finds or loses a note. Its level is a
// blend, set by the follow amount, of full scale and the level of the input
// note's fundamental, so that a following voice plays the note's dynamics.
// A following voice also hears its input ahead of the clean path, by as much
// of the plug-in's latency as the tracker can use, and takes each note when
// the listener hears it begin.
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
    void setFollowPercent (float percent) noexcept;

    // The plug-in's latency in samples: the most the voice may hear ahead.
    void setAvailableLookAhead (int samples) noexcept;

    // How much earlier than the clean path the engine wants its input, in samples.
    int getLookAheadSamples() const noexcept { return lookAhead; }

    float getInputGainDb() const noexcept { return inputGain.getTargetDb(); }
    float getOutputGainDb() const noexcept { return outputGain.getTargetDb(); }
    float getMix() const noexcept { return mix.get(); }
    bool isActive() const noexcept { return mix.isActive(); }
    float getGlideMs() const noexcept { return glideMs; }
    int getQuality() const noexcept { return quality; }
    int getWaveform() const noexcept { return waveform; }
    int getOversamplingFactor() const noexcept { return oversamplingFactor; }
    float getFollow() const noexcept { return follow.getTargetValue(); }
    float getSampleRate() const noexcept { return sampleRate; }

    // The voice's current frequency and amplitude, and the ramp length in samples.
    float getVoiceFrequency() const noexcept { return frequency.getCurrentValue(); }
    float getVoiceAmplitude() const noexcept { return amplitude.getCurrentValue(); }
    float getFrequencyTarget() const noexcept { return frequency.getTarget(); }
    float getAmplitudeTarget() const noexcept { return amplitude.getTarget(); }
    int getRampLength() const noexcept { return frequency.getRampLength(); }

    // The newest analysis frame, oldest sample first.
    const std::array<float, SubNoteTracker::frameSize>& getLastAnalysisFrame() const noexcept
    {
        return noteTracker.getLastFrame();
    }

    void copyScope (float* destination, int count) const noexcept { scope.copy (0, destination, count); }
    const ScopeRing<1>& getScope() const noexcept { return scope; }

private:
    // The tracker runs near this rate whatever the host rate and the
    // oversampling, so it sees the same span of time and costs the same.
    static constexpr double targetAnalysisRate = 11025.0;
    static constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // The fundamental's level is measured this often, in analysis samples,
    // and the voice glides from one measurement to the next.
    static constexpr int levelInterval = 16;

    void analyse (float sample);
    void scheduleNote() noexcept;
    void takeNote (SubNoteDecision decision) noexcept;
    bool isFollowing() const noexcept;
    float fundamentalHeard (int ahead) noexcept;
    void measureLevel() noexcept;
    int wantedLookAhead() const noexcept;
    int warmUpSamples() const noexcept;
    void updateLookAhead() noexcept;
    float synthesise() noexcept;
    float gainFor (int shape, float followAmount, float fundamental) const noexcept;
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

    int availableLookAhead = 0, lookAhead = 0;
    juce::int64 samplesDone = 0;
    SubNoteSchedule schedule;
    int scheduledNote = -1; // the newest note handed to the schedule

    juce::SmoothedValue<float> follow { 1.0f };
    SubLevelFollower levelFollower;
    int levelCountdown = 0;
    GlideRamp fundamentalLevel;

    GlideRamp frequency, amplitude;
    float oscillatorPhase = 0.0f;

    SubVoiceShapes shapes;
    SelectionCrossfade shapeFade;

    ScopeRing<1> scope;
};

} // namespace grumvale
