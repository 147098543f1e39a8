#pragma once

#include "core/PluginProcessor.h"
#include "gui/BassStackVisualizer.h"
#include "gui/MainVisualizer.h"
#include "gui/RumblerVisualizer.h"
#include "gui/ShakerVisualizer.h"
#include "gui/SubEngineVisualizer.h"
#include "gui/VUMeter.h"
#include "gui/WobblerVisualizer.h"

#include <array>

namespace grumvale
{

// What the window shows of the sound: the input and output meters, the
// spectrum display and the five engines' visualizers.
class SignalDisplays
{
public:
    SignalDisplays (juce::Component& canvas, const GrumvaleAudioProcessor&);

    // Hands the meters the latest levels and the visualizers their engines' settings.
    void feed();

    // The bottom row's visualizers belong to page 1's engines only.
    void showBottomRow (bool shown);

private:
    const GrumvaleAudioProcessor& processor;

    std::array<VUMeter, 4> meters;
    MainVisualizer mainVisualizer;
    BassStackVisualizer bassStackVisualizer;
    SubEngineVisualizer subEngineVisualizer;
    WobblerVisualizer wobblerVisualizer;
    RumblerVisualizer rumblerVisualizer;
    ShakerVisualizer shakerVisualizer;
};

} // namespace grumvale
