/*
 * Turns parameter values into processor state and engine settings, both one change at a time from
 * the tree's listener and all at once through syncAllParameters. parameterChanged finds the
 * parameter's table index and dispatches on it. The Wobbler, Rumbler and Shaker share one row
 * layout, so their parameters are routed by their offset from the engine's "In" row, and the
 * static_asserts hold the table to that layout. Every read goes through plainValue, which replaces
 * a non-finite value with the table default. Changes to quality and oversampling end in
 * requestChainChange rather than being applied directly.
 */
#include "core/PluginProcessor.h"

#include "engines/EngineSettings.h"

#include <climits>
#include <cmath>

using grumvale::indexOf;

namespace
{
// Truncation toward zero; anything outside the int range maps to the lowest int.
int truncated (float x) noexcept
{
    // The comparison is negated so that NaN also fails it, because every comparison with NaN is
    // false. 2147483648.0f is 2^31, the first float above INT_MAX. For example, 3.9 gives 3, -2.7
    // gives -2, and NaN or 3e9 gives INT_MIN.
    if (! (x >= (float) INT_MIN && x < 2147483648.0f))
        return INT_MIN;
    return (int) x;
}

// A toggle stored as 0 or 1 reads as on only above the midpoint, so 1.0 is on and 0.0 or 0.5 is
// off.
bool isOn (float x) noexcept { return x > 0.5f; }

// The Wobbler, Rumbler and Shaker rows share one layout, starting at their "In".
enum ModulationRow { rowIn, rowOut, rowRate, rowMix, rowQuality, rowMonoSplit, rowDepth, numModulationRows };

// These asserts fail the build if the table's order stops matching ModulationRow, which would
// otherwise send a value to the wrong setter. They check the row spacing between the three engines
// and pin some of the rows inside a block.
static_assert (indexOf ("wobblerDepth") - indexOf ("wobblerIn") == rowDepth);
static_assert (indexOf ("rumblerIn") - indexOf ("wobblerIn") == numModulationRows);
static_assert (indexOf ("shakerIn") - indexOf ("rumblerIn") == numModulationRows);
static_assert (indexOf ("shakerMonoSplit") - indexOf ("shakerIn") == rowMonoSplit);
static_assert (indexOf ("shakerRate") - indexOf ("shakerIn") == rowRate);

template <typename Engine>
void applyModulationRow (Engine& engine, int row, float x)
{
    // Every setter receives the plain value, and the choice and toggle rows are converted first. A
    // row outside the enum does nothing.
    switch (row)
    {
        case rowIn:        engine.setInputGainDb (x); break;
        case rowOut:       engine.setOutputGainDb (x); break;
        case rowRate:      engine.setRateHz (x); break;
        case rowMix:       engine.setMixPercent (x); break;
        case rowQuality:   engine.setQuality (truncated (x)); break;
        case rowMonoSplit: engine.setMonoSplit (isOn (x)); break;
        case rowDepth:     engine.setDepthPercent (x); break;
        default:           break;
    }
}
} // namespace

float GrumvaleAudioProcessor::plainValue (int index) const noexcept
{
    const float x = rawValues[(size_t) index]->load();
    // A NaN or infinity stored in the tree reads as the parameter's default, so it never reaches a
    // setter.
    return std::isfinite (x) ? x : grumvale::parameterTable[(size_t) index].defaultValue;
}

int GrumvaleAudioProcessor::choiceIndex (int index) const noexcept
{
    return truncated (plainValue (index));
}

void GrumvaleAudioProcessor::parameterChanged (const juce::String& parameterID, float x)
{
    // A non-finite value is dropped, and the state keeps its last finite setting.
    if (! std::isfinite (x))
        return;

    const int index = grumvale::parameterIndex ({ parameterID.toRawUTF8(), parameterID.getNumBytesAsUTF8() });

    switch (index)
    {
        // The page is clamped to 1..7, so 9.0 gives 7 and 0.0 gives 1.
        case indexOf ("pageNum"):   currentPage = juce::jlimit (1, 7, truncated (x)); break;
        case indexOf ("input"):     inputGainDb = grumvale::engine::clampGainDb (x); break;
        case indexOf ("output"):    outputGainDb = grumvale::engine::clampGainDb (x); break;
        // The percentage is clamped and then scaled to 0..1, so 25 gives 0.25 and 150 gives 1.0.
        case indexOf ("mix"):       mixAmount = juce::jlimit (0.0f, 100.0f, x) / 100.0f; break;
        case indexOf ("monoFreq"):  applyMonoFrequency (x); break;
        case indexOf ("quality"):   applyGlobalQuality (truncated (x)); break;
        case indexOf ("phase"):     phaseDegrees = isOn (x) ? 180.0f : 0.0f; break;
        case indexOf ("oversample"): applyOversampling (truncated (x)); break;
        case indexOf ("analog"):    analogOn = isOn (x); break;
        case indexOf ("bypass"):    bypassOn = isOn (x); break;

        case indexOf ("bassStackIn"):      bassStack.setInputGainDb (x); break;
        case indexOf ("bassStackOut"):     bassStack.setOutputGainDb (x); break;
        case indexOf ("bassStackOct"):     bassStack.setOctave (x); break;
        case indexOf ("bassStackMix"):     bassStack.setMixPercent (x); break;
        case indexOf ("bassStackQuality"): applyBassStackQuality (truncated (x)); break;
        case indexOf ("bassStackSolo"):    bassStack.solo = isOn (x); break;

        case indexOf ("subEngineIn"):      subEngine.setInputGainDb (x); break;
        case indexOf ("subEngineOut"):     subEngine.setOutputGainDb (x); break;
        case indexOf ("subEngineSpd"):     subEngine.setGlideMs (x); break;
        case indexOf ("subEngineMix"):     subEngine.setMixPercent (x); break;
        case indexOf ("subEngineQuality"): subEngine.setQuality (truncated (x)); break;
        case indexOf ("subEngineWave"):    subEngine.setWaveform (truncated (x)); break;
        case indexOf ("subEngineSolo"):    subEngine.solo = isOn (x); break;

        // Indices not named above belong to the modulation blocks. The checks run from the highest
        // block start downward, so each index lands in the block it lies in. For example,
        // rumblerIn + 2 fails the shaker test and goes to the rumbler as rowRate. Testing
        // wobblerIn first would also catch every rumbler and shaker index.
        default:
            if (index >= indexOf ("shakerIn"))
                applyModulationRow (shaker, index - indexOf ("shakerIn"), x);
            else if (index >= indexOf ("rumblerIn"))
                applyModulationRow (rumbler, index - indexOf ("rumblerIn"), x);
            else if (index >= indexOf ("wobblerIn"))
                applyModulationRow (wobbler, index - indexOf ("wobblerIn"), x);
            break;
    }
}

void GrumvaleAudioProcessor::applyMonoFrequency (float hz)
{
    // The frequency is kept so that syncAllParameters can give it to each modulation engine after
    // its rows.
    monoFreqHz = hz;
    wobbler.setCrossoverFrequency (hz);
    rumbler.setCrossoverFrequency (hz);
    shaker.setCrossoverFrequency (hz);
}

void GrumvaleAudioProcessor::syncAllParameters()
{
    const auto value = [this] (std::string_view id) { return plainValue (indexOf (id)); };

    currentPage = choiceIndex (indexOf ("pageNum"));
    inputGainDb = value ("input");
    outputGainDb = value ("output");
    mixAmount = value ("mix") / 100.0f;
    oversampleIndex = choiceIndex (indexOf ("oversample"));
    phaseDegrees = isOn (value ("phase")) ? 180.0f : 0.0f;
    analogOn = isOn (value ("analog"));
    bypassOn = isOn (value ("bypass"));
    // Only the global index is stored here. Each engine then receives its own quality parameter
    // below, so a sync does not overwrite them with the global value.
    qualityIndex = choiceIndex (indexOf ("quality"));
    applyMonoFrequency (value ("monoFreq"));

    bassStack.setInputGainDb (value ("bassStackIn"));
    bassStack.setOutputGainDb (value ("bassStackOut"));
    bassStack.setMixPercent (value ("bassStackMix"));
    bassStack.setOctave (value ("bassStackOct"));
    applyBassStackQuality (choiceIndex (indexOf ("bassStackQuality")));
    bassStack.solo = isOn (value ("bassStackSolo"));

    subEngine.setInputGainDb (value ("subEngineIn"));
    subEngine.setOutputGainDb (value ("subEngineOut"));
    subEngine.setMixPercent (value ("subEngineMix"));
    subEngine.setGlideMs (value ("subEngineSpd"));
    subEngine.setQuality (choiceIndex (indexOf ("subEngineQuality")));
    subEngine.setWaveform (choiceIndex (indexOf ("subEngineWave")));
    subEngine.solo = isOn (value ("subEngineSolo"));

    const auto syncModulation = [this] (auto& engine, int firstIndex)
    {
        // This visits all seven rows, in a different order from the enum.
        for (int row : { rowIn, rowOut, rowMix, rowRate, rowDepth, rowQuality, rowMonoSplit })
            applyModulationRow (engine, row, plainValue (firstIndex + row));
        engine.setCrossoverFrequency (monoFreqHz.load());
    };

    syncModulation (wobbler, indexOf ("wobblerIn"));
    syncModulation (rumbler, indexOf ("rumblerIn"));
    syncModulation (shaker, indexOf ("shakerIn"));
}

void GrumvaleAudioProcessor::applyGlobalQuality (int quality)
{
    qualityIndex = quality;
    // Setting the global quality overwrites every engine's own quality. The host is then told that
    // its display may have changed.
    setEngineQualities (quality);
    noteHostDisplayChange();
}

void GrumvaleAudioProcessor::setEngineQualities (int quality)
{
    // The Bass Stack goes through applyBassStackQuality because its quality needs a chain change,
    // while the other engines take it directly.
    applyBassStackQuality (quality);
    subEngine.setQuality (quality);
    wobbler.setQuality (quality);
    rumbler.setQuality (quality);
    shaker.setQuality (quality);
}

// A new Bass Stack quality needs new pitch shifters and a new oversampling
// order a new oversampler: both are built off the audio thread and swapped
// in between two blocks.
void GrumvaleAudioProcessor::applyBassStackQuality (int quality)
{
    bassStack.requestQuality (quality);
    requestChainChange();
}

void GrumvaleAudioProcessor::applyOversampling (int order)
{
    // The order is only recorded here. It takes effect once the requested chain change has been
    // built.
    oversampleIndex = order;
    requestChainChange();
}
