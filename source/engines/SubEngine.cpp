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
    levelFollower.prepare (sampleRate / (float) decimation);
    levelCountdown = levelInterval;
    fundamentalLevel.setRampLength (levelInterval * decimation);
    fundamentalLevel.setCurrentAndTarget (0.0f);
    schedule.clear();
    scheduledNote = -1;
    samplesDone = 0;

    // The tracker wants nothing above 2.5 kHz, and the decimation must not
    // fold anything down into that band.
    const juce::dsp::ProcessSpec mono { spec.sampleRate, spec.maximumBlockSize, 1 };
    const auto lowPass = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (
        2500.0f, spec.sampleRate, 6);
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
    follow.reset (spec.sampleRate, engine::parameterGlideSeconds);
    lookAhead = wantedLookAhead();
    mix.setWarmUp (warmUpSamples());

    reset();
}

void SubEngine::reset()
{
    mix.reset();
    inputGain.settle();
    outputGain.settle();
    follow.setCurrentAndTargetValue (follow.getTargetValue());
    oscillatorPhase = 0.0f;
    scope.clear();
}

void SubEngine::setFollowPercent (float percent) noexcept
{
    follow.setTargetValue (engine::mixFromPercent (percent));
    updateLookAhead();
}

void SubEngine::setAvailableLookAhead (int samples) noexcept
{
    availableLookAhead = std::max (0, samples);
    updateLookAhead();
}

// A voice at a constant level hears its input with the clean path, as it
// always did. The tracker can place a note's beginning within its frame, so a
// look-ahead beyond that would only hold decisions back for nothing.
int SubEngine::wantedLookAhead() const noexcept
{
    if (! (follow.getTargetValue() > 0.0f))
        return 0;
    return std::min (availableLookAhead, SubNoteTracker::frameSize * decimation);
}

// A waking voice stays silent until its tracker's frame, and the decisions it
// holds, come from audio it heard awake.
int SubEngine::warmUpSamples() const noexcept { return SubNoteTracker::frameSize * decimation + lookAhead; }

void SubEngine::updateLookAhead() noexcept
{
    const int wanted = wantedLookAhead();
    if (wanted == lookAhead)
        return;

    lookAhead = wanted;
    mix.setWarmUp (warmUpSamples());

    // The input jumps in time: the decisions held for the old one are taken now.
    schedule.takeAll ([this] (SubNoteDecision decision) { takeNote (decision); });
}

int SubEngine::rampLengthFor (float ms) const noexcept { return (int) std::floor (sampleRate * (ms / 1000.0f)); }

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
        schedule.takeDue (samplesDone++, [this] (SubNoteDecision decision) { takeNote (decision); });
        first[i] = synthesise();
    }
    for (int ch = 1; ch < numChannels; ++ch)
        block.copyFrom (ch, 0, block, 0, 0, numSamples);

    // The visualizer shows the voice at the level it is heading for.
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
    levelFollower.push (y);
    if (noteTracker.push (y))
        scheduleNote();

    if (--levelCountdown <= 0)
    {
        levelCountdown = levelInterval;
        measureLevel();
    }
}

// A new note is due when the listener hears it begin, as far as the look-ahead
// reaches back; letting a note go is due when the listener hears what made the
// tracker let go.
void SubEngine::scheduleNote() noexcept
{
    const int note = noteTracker.getNote();
    if (note == scheduledNote)
        return;

    scheduledNote = note;
    const int age = note >= 0 ? noteTracker.getNoteAge() * decimation : 0;
    schedule.add (samplesDone, samplesDone + std::max (0, lookAhead - age), { note, samplesDone - age },
                  [this] (SubNoteDecision decision) { takeNote (decision); });
}

bool SubEngine::isFollowing() const noexcept { return follow.getTargetValue() > 0.0f || follow.isSmoothing(); }

// The level of the voice's note's fundamental `ahead` analysis samples after
// what the listener hears now, which the analysis heard a look-ahead ago.
float SubEngine::fundamentalHeard (int ahead) noexcept
{
    return levelFollower.measure (std::max (0, lookAhead / decimation - ahead));
}

// The voice glides to each measurement until the next one, so each measures
// the level due when the glide arrives.
void SubEngine::measureLevel() noexcept
{
    if (isFollowing())
        fundamentalLevel.setTarget (fundamentalHeard (levelInterval));
}

void SubEngine::takeNote (SubNoteDecision decision) noexcept
{
    const int note = decision.note;
    if (note < 0)
    {
        amplitude.setTarget (0.0f);
        return;
    }

    levelFollower.startNote (440.0f * std::exp2 ((float) (note - 69) / 12.0f),
                             (int) ((samplesDone - decision.began) / decimation));

    // The note's pitch class, placed among MIDI notes 24 to 35.
    const float folded = std::pow (2.0f, (float) (note % 12 - 45) / 12.0f) * 440.0f;

    // A voice that is not sounding a note starts on the new one, at its
    // level, instead of gliding in from wherever the last note left it.
    if (amplitude.getTarget() == 0.0f)
    {
        frequency.setCurrentAndTarget (folded);
        if (isFollowing())
            fundamentalLevel.setCurrentAndTarget (fundamentalHeard (0));
    }
    else
    {
        frequency.setTarget (folded);
    }

    amplitude.setTarget (1.0f);
}

// Full scale, or the input's fundamental in the voice's: each shape's own
// fundamental is brought to the input's, never above full scale.
float SubEngine::gainFor (int shape, float followAmount, float fundamental) const noexcept
{
    const float following = std::min (1.0f, fundamental / shapes.fundamentalAmplitude (shape));
    return 1.0f - followAmount + followAmount * following;
}

float SubEngine::synthesise() noexcept
{
    const float f = frequency.getNextValue();
    const float a = amplitude.getNextValue();
    const float followAmount = follow.getNextValue();
    const float fundamental = fundamentalLevel.getNextValue();

    if (! (f > 0.0f && a > 0.001f))
    {
        oscillatorPhase = 0.0f;
        return 0.0f;
    }

    const int current = shapeFade.getCurrent();
    float shape = shapes.value (current, oscillatorPhase) * gainFor (current, followAmount, fundamental);
    if (shapeFade.isFading())
    {
        const float w = shapeFade.nextWeight();
        const int previous = shapeFade.getPrevious();
        shape = w * shape
                + (1.0f - w) * shapes.value (previous, oscillatorPhase) * gainFor (previous, followAmount, fundamental);
    }

    const float v = shape * a;
    oscillatorPhase += f * twoPi / sampleRate;
    if (oscillatorPhase >= twoPi)
        oscillatorPhase -= twoPi;
    return v;
}

} // namespace grumvale
