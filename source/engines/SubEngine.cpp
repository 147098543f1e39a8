#include "engines/SubEngine.h"

#include "engines/EngineSettings.h"

#include <cmath>

namespace grumvale
{

void SubEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    decimation = std::max (1, (int) std::lround (spec.sampleRate / targetAnalysisRate));
    decimationCounter = 0;
    noteTracker.prepare (sampleRate / (float) decimation);

    // The tracker wants nothing above 2.5 kHz, and the decimation must not
    // fold anything down into that band.
    const juce::dsp::ProcessSpec mono { spec.sampleRate, spec.maximumBlockSize, 1 };
    const auto lowPass = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (2500.0f, spec.sampleRate, 6);
    for (size_t j = 0; j < antiAliasFilters.size(); ++j)
    {
        antiAliasFilters[j].coefficients = lowPass[(int) j];
        antiAliasFilters[j].prepare (mono);
        antiAliasFilters[j].reset();
    }

    frequency.setRampLength (rampLengthFor (glideMs));
    amplitude.setRampLength (rampLengthFor (glideMs));
    frequency.setCurrentAndTarget (0.0f);
    amplitude.setCurrentAndTarget (0.0f);

    shapeFade.prepare ((int) (sampleRate * engine::switchFadeSeconds),
                       std::clamp (waveform, 0, SubVoiceShapes::numShapes - 1));

    // A voice woken from sleep would follow a pitch found in the audio from
    // before; it stays silent until the tracker's frame holds only new audio.
    mix.prepare (spec.sampleRate);
    inputGain.prepare (spec.sampleRate);
    outputGain.prepare (spec.sampleRate);
    mix.setWarmUp (SubNoteTracker::frameSize * decimation);

    reset();
}

void SubEngine::reset()
{
    mix.reset();
    inputGain.settle();
    outputGain.settle();
    oscillatorPhase = 0.0f;
    scope.clear();
}

int SubEngine::rampLengthFor (float ms) const noexcept
{
    return (int) std::floor (sampleRate * (ms / 1000.0f));
}

void SubEngine::setMixPercent (float percent) noexcept { mix.set (engine::mixFromPercent (percent)); }

// The new glide shapes the next ramp; one under way finishes as it started.
void SubEngine::setGlideMs (float ms) noexcept
{
    glideMs = std::clamp (ms, 5.0f, 200.0f);
    frequency.setRampLength (rampLengthFor (glideMs));
    amplitude.setRampLength (rampLengthFor (glideMs));
}

void SubEngine::process (juce::AudioBuffer<float>& block)
{
    const int numSamples = block.getNumSamples();
    const int numChannels = block.getNumChannels();
    if (numSamples == 0 || numChannels == 0)
        return;

    shapeFade.choose (std::clamp (waveform, 0, SubVoiceShapes::numShapes - 1));

    // The input gain trims the level the gate sees. Each sample is read
    // before the voice overwrites it.
    float* first = block.getWritePointer (0);
    for (int i = 0; i < numSamples; ++i)
    {
        analyse (first[i] * inputGain.getNextValue());
        first[i] = synthesise();
    }
    for (int ch = 1; ch < numChannels; ++ch)
        block.copyFrom (ch, 0, block, 0, 0, numSamples);

    // The emblem shows the voice at the level it is heading for.
    scope.writeBlock (first, numSamples, outputGain.getTarget());

    outputGain.apply (block);
    mix.beginBlock();
    mix.applyTo (block);
}

void SubEngine::analyse (float sample)
{
    float y = sample;
    for (auto& filter : antiAliasFilters)
        y = filter.processSample (y);

    // A non-finite value would stay in the filters and keep the gate shut.
    if (! std::isfinite (y))
    {
        for (auto& filter : antiAliasFilters)
            filter.reset();
        y = 0.0f;
    }

    if (++decimationCounter < decimation)
        return;

    decimationCounter = 0;
    if (noteTracker.push (y))
        followNote();
}

void SubEngine::followNote() noexcept
{
    const int note = noteTracker.getNote();
    if (note < 0)
    {
        amplitude.setTarget (0.0f);
        return;
    }

    // The note's pitch class, placed among MIDI notes 24 to 35.
    const float folded = std::pow (2.0f, (float) (note % 12 - 45) / 12.0f) * 440.0f;

    // A voice that is not sounding a note starts on the new one instead of
    // gliding in from wherever the last note left it.
    if (amplitude.getTarget() == 0.0f)
        frequency.setCurrentAndTarget (folded);
    else
        frequency.setTarget (folded);

    amplitude.setTarget (1.0f);
}

float SubEngine::synthesise() noexcept
{
    const float f = frequency.getNextValue();
    const float a = amplitude.getNextValue();

    if (! (f > 0.0f && a > 0.001f))
    {
        oscillatorPhase = 0.0f;
        return 0.0f;
    }

    float shape = shapes.value (shapeFade.getCurrent(), oscillatorPhase);
    if (shapeFade.isFading())
    {
        const float w = shapeFade.nextWeight();
        shape = w * shape + (1.0f - w) * shapes.value (shapeFade.getPrevious(), oscillatorPhase);
    }

    const float v = shape * a;
    oscillatorPhase += f * twoPi / sampleRate;
    if (oscillatorPhase >= twoPi)
        oscillatorPhase -= twoPi;
    return v;
}

} // namespace grumvale
