#include "engines/SubEngine.h"

#include "engines/EngineSettings.h"

#include <cmath>

namespace grumvale
{

void SubEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    decimation = baseDecimation * oversamplingFactor;
    detectionHop = baseDetectionHop * oversamplingFactor;

    analysisRing.fill (0.0f);
    newestSlot = analysisSize - 1;
    decimationCounter = 0;
    samplesSinceDetection = 0;
    pitchHistory.fill (0.0f);

    pitchEstimator.setBufferSize (analysisSize);
    pitchEstimator.setSampleRate ((float) (int) (sampleRate / (float) decimation));

    const juce::dsp::ProcessSpec mono { spec.sampleRate, spec.maximumBlockSize, 1 };
    const auto highPass = juce::dsp::FilterDesign<float>::designIIRHighpassHighOrderButterworthMethod (40.0f, spec.sampleRate, 6);
    const auto lowPass = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (2500.0f, spec.sampleRate, 6);
    for (size_t j = 0; j < 3; ++j)
    {
        analysisFilters[j].coefficients = highPass[(int) j];
        analysisFilters[j + 3].coefficients = lowPass[(int) j];
    }
    for (auto& filter : analysisFilters)
    {
        filter.prepare (mono);
        filter.reset();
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
    mix.setWarmUp (analysisSize * decimation);

    reset();
}

void SubEngine::reset()
{
    oscillatorPhase = 0.0f;
    mix.reset();
    scope.clear();
}

int SubEngine::rampLengthFor (float ms) const noexcept
{
    return (int) std::floor (sampleRate * (ms / 1000.0f));
}

void SubEngine::setInputGainDb (float db) noexcept { inputGainDb = engine::clampGainDb (db); }
void SubEngine::setOutputGainDb (float db) noexcept { outputGainDb = engine::clampGainDb (db); }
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

    // The input gain sets how loud the bass must be to open the gate.
    const float inputGain = juce::Decibels::decibelsToGain (inputGainDb);
    const float* input = block.getReadPointer (0);
    for (int i = 0; i < numSamples; ++i)
    {
        analyse (input[i] * inputGain);
        runGate();
        ++samplesSinceDetection;
    }

    shapeFade.choose (std::clamp (waveform, 0, SubVoiceShapes::numShapes - 1));

    float* first = block.getWritePointer (0);
    for (int i = 0; i < numSamples; ++i)
        first[i] = synthesise();
    for (int ch = 1; ch < numChannels; ++ch)
        block.copyFrom (ch, 0, block, 0, 0, numSamples);

    const float outputGain = juce::Decibels::decibelsToGain (outputGainDb);
    scope.writeBlock (first, numSamples, outputGain);

    block.applyGain (outputGain);
    mix.beginBlock();
    mix.applyTo (block);
}

void SubEngine::analyse (float sample)
{
    float y = sample;
    for (auto& filter : analysisFilters)
        y = filter.processSample (y);

    // A non-finite value would stay in the filters and keep the gate shut.
    if (! std::isfinite (y))
    {
        for (auto& filter : analysisFilters)
            filter.reset();
        y = 0.0f;
    }

    if (decimationCounter % decimation == 0)
    {
        newestSlot = decimationCounter / decimation;
        analysisRing[(size_t) newestSlot] = y;
    }

    if (++decimationCounter >= decimation * analysisSize)
        decimationCounter = 0;
}

void SubEngine::runGate()
{
    if (samplesSinceDetection < detectionHop)
        return;

    float amplitudeTarget = 0.0f;

    if (signalFillsTheFrame())
    {
        samplesSinceDetection = 0;
        const float pitch = detectPitch();

        if (pitch > 0.0f)
        {
            // The nearest note's pitch class, placed among MIDI notes 24 to 35.
            const int note = (int) std::roundf (std::log2f (pitch / 440.0f) * 12.0f + 69.0f);
            frequency.setTarget (std::pow (2.0f, (float) (note % 12 - 45) / 12.0f) * 440.0f);
            amplitudeTarget = 1.0f;
        }
    }
    else
    {
        samplesSinceDetection = detectionHop / 2;
    }

    amplitude.setTarget (amplitudeTarget);
}

// A frame that begins or ends in silence holds too few periods of a low note:
// the tracker then reports a pitch that is not there (a 65 Hz onset reads as
// 80 to 100 Hz). The gate therefore wants signal in the oldest and in the
// newest quarter of the frame, not just anywhere in it.
bool SubEngine::signalFillsTheFrame() const noexcept
{
    const auto quarterPeak = [this] (int firstAge)
    {
        float peak = 0.0f;
        for (int age = firstAge; age < firstAge + analysisSize / 4; ++age)
            peak = std::max (peak, std::abs (analysisRing[(size_t) ((newestSlot - age + analysisSize) % analysisSize)]));
        return peak;
    };

    return quarterPeak (0) > gateThreshold && quarterPeak (analysisSize * 3 / 4) > gateThreshold;
}

float SubEngine::detectPitch()
{
    // The frame goes to the tracker oldest first, ending with the newest sample.
    const auto oldest = analysisRing.begin() + (newestSlot + 1);
    std::copy (oldest, analysisRing.end(), analysisFrame.begin());
    std::copy (analysisRing.begin(), oldest, analysisFrame.begin() + (analysisRing.end() - oldest));

    float pitch = pitchEstimator.getPitch (analysisFrame.data());
    if (pitch < 50.0f || pitch > 2756.0f)
        pitch = -1.0f;

    pitchHistory[2] = pitchHistory[1];
    pitchHistory[1] = pitchHistory[0];
    pitchHistory[0] = pitch;

    if (pitch < 0.0f)
        return -1.0f;

    float sum = 0.0f;
    int count = 0;
    for (float p : pitchHistory)
        if (p > 0.0f)
            sum += p, ++count;

    const float mean = sum / (float) count;
    const float window = semitoneRatio * semitoneRatio * semitoneRatio;
    return (pitch > mean / window && pitch < mean * window) ? pitch : -1.0f;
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
