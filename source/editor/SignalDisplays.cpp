/*
 * Places the four level meters, the spectrum display and the five engine visualizers on the canvas
 * and connects them to the processor's metering and engines. feed copies the current levels and
 * the relevant parameter values into them each time it is called, and showBottomRow sets which
 * visualizers are visible.
 */
#include "editor/SignalDisplays.h"

#include "editor/CanvasPlacement.h"
#include "editor/ParameterAccess.h"

namespace grumvale
{

SignalDisplays::SignalDisplays (juce::Component& canvas, const GrumvaleAudioProcessor& p)
    : processor (p)
{
    const std::array<const char*, 4> meterTitles { "Input Level Left", "Input Level Right", "Output Level Left",
                                                   "Output Level Right" };
    // Meters 0 and 1 are the input's left and right, 2 and 3 the output's, and each gets a
    // component ID "meter0" to "meter3".
    for (size_t i = 0; i < meters.size(); ++i)
        placeOnCanvas (canvas, meters[i], layout::meters[i], "meter" + juce::String ((int) i), meterTitles[i]);

    // The visualizers keep pointers to the processor's metering and engines, so the processor has
    // to outlive them.
    mainVisualizer.setMetering (&processor.getMetering());
    bassStackVisualizer.setEngine (&processor.getEngines().bassStack);
    subEngineVisualizer.setEngine (&processor.getEngines().subEngine);
    wobblerVisualizer.setEngine (&processor.getEngines().wobbler);
    rumblerVisualizer.setEngine (&processor.getEngines().rumbler);
    shakerVisualizer.setEngine (&processor.getEngines().shaker);

    const std::array<std::tuple<juce::Component*, layout::Box, const char*, const char*>, 6> displays { {
        { &mainVisualizer, layout::spectrumDisplay, "spectrum", "Spectrum" },
        { &bassStackVisualizer, layout::visualizers[0], "visualizer0", "Bass Stack Activity" },
        { &subEngineVisualizer, layout::visualizers[1], "visualizer1", "Sub Engine Activity" },
        { &wobblerVisualizer, layout::visualizers[2], "visualizer2", "Wobbler Activity" },
        { &rumblerVisualizer, layout::visualizers[3], "visualizer3", "Rumbler Activity" },
        { &shakerVisualizer, layout::visualizers[4], "visualizer4", "Shaker Activity" },
    } };
    for (const auto& [display, place, id, title] : displays)
        placeOnCanvas (canvas, *display, place, id, title);
}

void SignalDisplays::feed()
{
    const auto& metering = processor.getMetering();
    // Channel 0 is left and channel 1 is right, matching the meter titles above.
    meters[0].setLevel (metering.getInputLevel (0));
    meters[1].setLevel (metering.getInputLevel (1));
    meters[2].setLevel (metering.getOutputLevel (0));
    meters[3].setLevel (metering.getOutputLevel (1));

    const auto& parameters = processor.parameters;
    // The octave mode is read as a plain value and truncated to an int, so the visualizer receives
    // the choice as an index.
    bassStackVisualizer.setOctaveMode ((int) plainValueOf (parameters, "bassStackOct"));
    bassStackVisualizer.setMix (plainValueOf (parameters, "bassStackMix"));
    subEngineVisualizer.setMix (plainValueOf (parameters, "subEngineMix"));
    wobblerVisualizer.setMix (plainValueOf (parameters, "wobblerMix"));
    rumblerVisualizer.setMix (plainValueOf (parameters, "rumblerMix"));
    shakerVisualizer.setMix (plainValueOf (parameters, "shakerMix"));
}

// The Bass Stack and Sub Engine visualizers are always shown; only the other three follow shown.
void SignalDisplays::showBottomRow (bool shown)
{
    bassStackVisualizer.setVisible (true);
    subEngineVisualizer.setVisible (true);
    for (juce::Component* visualizer : { (juce::Component*) &wobblerVisualizer, (juce::Component*) &rumblerVisualizer,
                                         (juce::Component*) &shakerVisualizer })
        visualizer->setVisible (shown);
}

} // namespace grumvale
