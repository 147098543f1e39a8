/*
 * Checks how the engine setters clamp and convert their values, with each case run on a fresh set
 * of engines. Further tests check that the shaker's phase step follows both its rate and the
 * prepared sample rate. They also check that prepare keeps settings but resets the LFO phase, and
 * that a bass stack quality requested before prepare is the one prepare builds.
 */
#include "engines/BassStackEngine.h"
#include "engines/ModulationChain.h"
#include "engines/SubEngine.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct Engines
{
    grumvale::BassStackEngine bassStack;
    grumvale::SubEngine sub;
    grumvale::WobblerEngine wobbler;
    grumvale::RumblerEngine rumbler;
    grumvale::ShakerEngine shaker;
    // The chain is declared last because members start up in declaration order, and it takes
    // references to the three engines above it.
    grumvale::ModulationChain chain { wobbler, rumbler, shaker };
};

// Each case applies set to a new Engines, then compares what read returns with expected; what
// labels any failure.
struct SetterCase
{
    const char* what;
    std::function<void (Engines&)> set;
    std::function<float (const Engines&)> read;
    float expected;
};

// These are the linear factors that a dB setter clamped at ±24 dB should report, for example 30 dB
// in gives the factor for 24 dB, about 15.85.
const float plus24dB = juce::Decibels::decibelsToGain (24.0f);
const float minus24dB = juce::Decibels::decibelsToGain (-24.0f);

// The cases encode the clamps. Gains stay within ±24 dB, mix percent becomes a 0 to 1 fraction (37
// gives 0.37, 150 gives 1, -5 gives 0), glide stays within 5 to 200 ms, oversampling is at least
// 1, and rate stays within 0.02 to 20 Hz. Depth, octave, waveform, mono split, quality and split
// frequency are stored as given.
const SetterCase setterCases[] = {
    { "bass stack gain +30 dB", [] (Engines& e) { e.bassStack.setInputGainDb (30); },
      [] (const Engines& e) { return e.bassStack.getInputGainDb(); }, 24 },
    { "bass stack out -30 dB", [] (Engines& e) { e.bassStack.setOutputGainDb (-30); },
      [] (const Engines& e) { return e.bassStack.getOutputGainDb(); }, -24 },
    { "bass stack mix 150 %", [] (Engines& e) { e.bassStack.setMixPercent (150); },
      [] (const Engines& e) { return e.bassStack.getMix(); }, 1 },
    { "bass stack mix 37 %", [] (Engines& e) { e.bassStack.setMixPercent (37); },
      [] (const Engines& e) { return e.bassStack.getMix(); }, 0.37f },
    { "bass stack octave stored", [] (Engines& e) { e.bassStack.setOctave (2); },
      [] (const Engines& e) { return e.bassStack.getOctave(); }, 2 },
    { "sub gain +30 dB", [] (Engines& e) { e.sub.setInputGainDb (30); },
      [] (const Engines& e) { return e.sub.getInputGainDb(); }, 24 },
    { "sub out -25 dB", [] (Engines& e) { e.sub.setOutputGainDb (-25); },
      [] (const Engines& e) { return e.sub.getOutputGainDb(); }, -24 },
    { "sub mix -5 %", [] (Engines& e) { e.sub.setMixPercent (-5); }, [] (const Engines& e) { return e.sub.getMix(); },
      0 },
    { "sub glide 1 ms", [] (Engines& e) { e.sub.setGlideMs (1); }, [] (const Engines& e) { return e.sub.getGlideMs(); },
      5 },
    { "sub glide 300 ms", [] (Engines& e) { e.sub.setGlideMs (300); },
      [] (const Engines& e) { return e.sub.getGlideMs(); }, 200 },
    { "sub oversampling 0", [] (Engines& e) { e.sub.setOversamplingFactor (0); },
      [] (const Engines& e) { return (float) e.sub.getOversamplingFactor(); }, 1 },
    { "sub oversampling 8", [] (Engines& e) { e.sub.setOversamplingFactor (8); },
      [] (const Engines& e) { return (float) e.sub.getOversamplingFactor(); }, 8 },
    { "sub waveform stored", [] (Engines& e) { e.sub.setWaveform (3); },
      [] (const Engines& e) { return (float) e.sub.getWaveform(); }, 3 },
    { "wobbler in +30 dB", [] (Engines& e) { e.wobbler.setInputGainDb (30); },
      [] (const Engines& e) { return e.wobbler.getInputGainDb(); }, 24 },
    { "wobbler in factor", [] (Engines& e) { e.wobbler.setInputGainDb (30); },
      [] (const Engines& e) { return e.wobbler.getInputGain(); }, plus24dB },
    { "rumbler out factor", [] (Engines& e) { e.rumbler.setOutputGainDb (-40); },
      [] (const Engines& e) { return e.rumbler.getOutputGain(); }, minus24dB },
    { "shaker mix 150 %", [] (Engines& e) { e.shaker.setMixPercent (150); },
      [] (const Engines& e) { return e.shaker.getMix(); }, 1 },
    { "wobbler rate 0.001 Hz", [] (Engines& e) { e.wobbler.setRateHz (0.001f); },
      [] (const Engines& e) { return e.wobbler.getRateHz(); }, 0.02f },
    { "rumbler rate 25 Hz", [] (Engines& e) { e.rumbler.setRateHz (25); },
      [] (const Engines& e) { return e.rumbler.getRateHz(); }, 20 },
    { "shaker depth unclamped", [] (Engines& e) { e.shaker.setDepthPercent (150); },
      [] (const Engines& e) { return e.shaker.getDepthPercent(); }, 150 },
    { "rumbler mono split off", [] (Engines& e) { e.rumbler.setMonoSplit (false); },
      [] (const Engines& e) { return (float) e.rumbler.getMonoSplit(); }, 0 },
    { "split frequency", [] (Engines& e) { e.chain.setSplitFrequency (250.0); },
      [] (const Engines& e) { return (float) e.chain.getSplitFrequency(); }, 250 },
    { "rumbler quality stored", [] (Engines& e) { e.rumbler.setQuality (1); },
      [] (const Engines& e) { return (float) e.rumbler.getQuality(); }, 1 },
};
} // namespace

TEST (EngineSetters, ClampAndConvertAsTheEnginesExpect)
{
    for (const auto& c : setterCases)
    {
        // A new set of engines for each case keeps one case's setting from leaking into the next.
        Engines engines;
        c.set (engines);
        EXPECT_FLOAT_EQ (c.read (engines), c.expected) << c.what;
    }
}

TEST (EngineSetters, PhaseStepFollowsTheRateAtWhateverRateTheEngineIsPrepared)
{
    grumvale::ShakerEngine shaker;
    shaker.setRateHz (2.0f);
    shaker.prepare ({ 48000.0, 512, 2 });
    // The step is 2π times the rate over the sample rate; 6.2831855f is 2π as a float, so 2 Hz at
    // 48 kHz gives about 2.618e-4.
    EXPECT_FLOAT_EQ (shaker.getPhaseIncrement(), 2.0f * 6.2831855f / 48000.0f);

    shaker.setRateHz (1.0f);
    EXPECT_FLOAT_EQ (shaker.getPhaseIncrement(), 6.2831855f / 48000.0f);

    // The 1 Hz rate set earlier survives the new prepare, and the step is recomputed for 192 kHz.
    shaker.prepare ({ 192000.0, 512, 2 });
    EXPECT_FLOAT_EQ (shaker.getPhaseIncrement(), 6.2831855f / 192000.0f);
}

// A preparation, also the one a change of oversampling makes on the audio
// thread, keeps every setting; only the engine's motion starts afresh.
TEST (EngineSetters, PrepareKeepsTheSettings)
{
    Engines engines;
    auto& rumbler = engines.rumbler;
    engines.chain.setSplitFrequency (300.0);
    rumbler.setMixPercent (40.0f);
    rumbler.setDepthPercent (30.0f);
    rumbler.prepare ({ 96000.0, 256, 2 });
    // The chain and the rumbler are each prepared on their own, so both prepare paths get checked
    // for kept settings.
    engines.chain.prepare ({ 96000.0, 256, 2 });

    EXPECT_EQ (engines.chain.getSplitFrequency(), 300.0);
    EXPECT_FLOAT_EQ (rumbler.getMix(), 0.4f);
    EXPECT_FLOAT_EQ (rumbler.getDepthPercent(), 30.0f);
    EXPECT_FLOAT_EQ (rumbler.getSampleRate(), 96000.0f);
    // Only the motion restarts: the atomic LFO phase goes back to zero.
    EXPECT_EQ (rumbler.lfoPhase.load(), 0.0f);
}

TEST (EngineSetters, BassStackQualityRequestedBeforePrepareIsTheOnePrepareBuilds)
{
    grumvale::BassStackEngine bassStack;
    bassStack.requestQuality (1);
    // The requested quality can be read back at once, before anything is built.
    EXPECT_EQ (bassStack.getQuality(), 1);
    bassStack.prepare ({ 48000.0, 256, 2 });
    EXPECT_EQ (bassStack.getShifterQuality(), 1);
    // The reported latency must match the layer delay for the prepared rate and the quality that
    // was requested.
    EXPECT_EQ (bassStack.getLatencySamples(), grumvale::BassStackEngine::layerDelay (48000.0, 1));
}
