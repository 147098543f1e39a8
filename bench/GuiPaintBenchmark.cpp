// Cost of one paint of the spectrum display, a level meter and each engine
// visualizer into an image, at the window's own scale and at 200 %.

#include "core/PluginProcessor.h"
#include "gui/BassStackVisualizer.h"
#include "gui/MainVisualizer.h"
#include "gui/RumblerVisualizer.h"
#include "gui/ShakerVisualizer.h"
#include "gui/SubEngineVisualizer.h"
#include "gui/VUMeter.h"
#include "gui/WobblerVisualizer.h"

#include <benchmark/benchmark.h>

namespace
{
// Maps the value in the parameter's own units through its range onto 0 to 1 before setting it, so
// "output" -6 means -6 in that parameter's range.
void setPlain (grumvale::GrumvaleAudioProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

// A processor that has played a quarter of a second of a bass tone over noise
// with every engine in: full spectra that differ between input and output,
// moving LFOs and filled scope rings.
struct PlayedProcessor
{
    PlayedProcessor()
    {
        // Every engine's mix is at 100, so each visualizer below reads an engine that has produced
        // output.
        for (const auto* mix : { "bassStackMix", "subEngineMix", "wobblerMix", "rumblerMix", "shakerMix" })
            setPlain (processor, mix, 100.0f);
        // Octave choice 2 matches setOctaveMode (2) in the Bass Stack visualizer benchmark.
        setPlain (processor, "bassStackOct", 2.0f);
        setPlain (processor, "output", -6.0f);

        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        // A fixed seed gives every run the same noise.
        juce::Random random (3);
        // 24 blocks of 512 samples is 12 288 samples, 0.256 s at 48 kHz.
        for (int n = 0, i = 0; n < 24; ++n)
        {
            for (int s = 0; s < blockSize; ++s, ++i)
            {
                // The index i runs across blocks, so the sine stays continuous. 0.0144 rad per
                // sample at 48 kHz is 0.0144 × 48000 / 2π ≈ 110 Hz, and the noise stays within
                // ±0.025.
                const float sample = 0.4f * std::sin (0.0144f * (float) i) + 0.05f * (random.nextFloat() - 0.5f);
                block.setSample (0, s, sample);
                block.setSample (1, s, sample);
            }
            processor.processBlock (block, midi);
        }
    }

    grumvale::GrumvaleAudioProcessor processor;
};

void paintInto (benchmark::State& state, juce::Component& component)
{
    const float scale = (float) state.range (0) / 100.0f;
    // The image is the component's size times the scale, rounded; the main display's 311 × 103
    // becomes 622 × 206 at 200.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        // A fresh Graphics in each iteration starts from an identity transform, so the scale below
        // is applied once rather than compounding.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        // ClobberMemory keeps the painted pixels from being treated as unused writes.
        benchmark::ClobberMemory();
    }
}

void BM_MainVisualizerPaint (benchmark::State& state)
{
    // Declared before the display, played is destroyed after it, so the metering pointer handed
    // over below stays valid through every paint.
    PlayedProcessor played;
    grumvale::MainVisualizer display;
    display.setSize (311, 103);
    display.setMetering (&played.processor.getMetering());
    // One tick runs before paintInto, so the timed loop measures painting only.
    display.tick();
    paintInto (state, display);
}

void BM_VUMeterPaint (benchmark::State& state)
{
    grumvale::VUMeter meter;
    meter.setSize (27, 252);
    // The meter gets 1.0 and then 0.1 before timing; it is painted in that state, with no
    // processor behind it.
    meter.setLevel (1.0f);
    meter.setLevel (0.1f);
    paintInto (state, meter);
}

// At the window's 54 px, fully opaque.
void paintVisualizer (benchmark::State& state, grumvale::EngineVisualizer& visualizer)
{
    visualizer.setMix (100.0f);
    visualizer.setSize (54, 54);
    visualizer.tick();
    visualizer.tick(); // the scope visualizers read their rings on every second tick
    paintInto (state, visualizer);
}

void BM_BassStackVisualizerPaint (benchmark::State& state)
{
    PlayedProcessor played;
    grumvale::BassStackVisualizer visualizer;
    visualizer.setEngine (&played.processor.getEngines().bassStack);
    visualizer.setOctaveMode (2);
    paintVisualizer (state, visualizer);
}

void BM_SubEngineVisualizerPaint (benchmark::State& state)
{
    PlayedProcessor played;
    grumvale::SubEngineVisualizer visualizer;
    visualizer.setEngine (&played.processor.getEngines().subEngine);
    paintVisualizer (state, visualizer);
}

void BM_WobblerVisualizerPaint (benchmark::State& state)
{
    PlayedProcessor played;
    grumvale::WobblerVisualizer visualizer;
    visualizer.setEngine (&played.processor.getEngines().wobbler);
    paintVisualizer (state, visualizer);
}

void BM_RumblerVisualizerPaint (benchmark::State& state)
{
    PlayedProcessor played;
    grumvale::RumblerVisualizer visualizer;
    visualizer.setEngine (&played.processor.getEngines().rumbler);
    paintVisualizer (state, visualizer);
}

void BM_ShakerVisualizerPaint (benchmark::State& state)
{
    PlayedProcessor played;
    grumvale::ShakerVisualizer visualizer;
    visualizer.setEngine (&played.processor.getEngines().shaker);
    paintVisualizer (state, visualizer);
}
} // namespace

// Each paint benchmark runs at the window's own scale and at 200 %.
BENCHMARK (BM_MainVisualizerPaint)->Arg (100)->Arg (200)->ArgName ("scalePercent");
BENCHMARK (BM_VUMeterPaint)->Arg (100)->Arg (200)->ArgName ("scalePercent");
BENCHMARK (BM_BassStackVisualizerPaint)->Arg (100)->Arg (200)->ArgName ("scalePercent");
BENCHMARK (BM_SubEngineVisualizerPaint)->Arg (100)->Arg (200)->ArgName ("scalePercent");
BENCHMARK (BM_WobblerVisualizerPaint)->Arg (100)->Arg (200)->ArgName ("scalePercent");
BENCHMARK (BM_RumblerVisualizerPaint)->Arg (100)->Arg (200)->ArgName ("scalePercent");
BENCHMARK (BM_ShakerVisualizerPaint)->Arg (100)->Arg (200)->ArgName ("scalePercent");
