#include "gui/MainVisualizer.h"
#include "support/ProcessorHarness.h"
#include "support/Rendering.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// The window's display, fed by a processor, drawn over opaque black.
struct Display
{
    explicit Display (int height = 103)
    {
        display.setSize (311, height);
        bare.setSize (311, height);
        display.setMetering (&harness.processor.getMetering());
    }

    void prepare() { harness.prepare (rate, block); }

    // Runs a signal through the processor, then takes one timer step.
    bool feed (const juce::AudioBuffer<float>& signal)
    {
        harness.run (signal, block);
        return display.tick();
    }

    juce::Image draw() { return rendering::render (display, 1.0f, juce::Colours::black); }

    // What the display drew beyond its grid, captions and border.
    std::vector<juce::Point<int>> curvePixels()
    {
        return rendering::differingPixels (draw(), rendering::render (bare, 1.0f, juce::Colours::black));
    }

    // Pixels of the red curve where the white one is not.
    int redOnlyPixels()
    {
        const auto image = draw();
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                count += pixel.getRed() > 20 && pixel.getGreen() == 0 && pixel.getBlue() == 0 ? 1 : 0;
            }
        return count;
    }

    ProcessorHarness harness;
    grumvale::MainVisualizer display, bare;
};

juce::AudioBuffer<float> silence (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    return buffer;
}

// A 750 Hz tone that repeats exactly every 64 samples, so every spectrum of it is the same.
juce::AudioBuffer<float> periodicTone (int numSamples)
{
    const auto period = testsignals::sine (2, 64, rate / 64.0, rate, 0.3f);
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, period.getSample (ch, i % 64));
    return buffer;
}
} // namespace

TEST (MainVisualizer, DrawsNoCurvesUntilTheHostHasPreparedTheProcessor)
{
    Display d;
    EXPECT_FALSE (d.feed (testsignals::noise (2, 4096, 0.25f))) << "spectra, but no rate to place them";
    EXPECT_TRUE (d.curvePixels().empty());

    d.prepare();
    EXPECT_TRUE (d.display.tick());
    EXPECT_FALSE (d.curvePixels().empty());
}

TEST (MainVisualizer, WithoutAProcessorDrawsItsGridCaptionsAndBorderOnly)
{
    grumvale::MainVisualizer alone;
    alone.setSize (311, 103);
    EXPECT_FALSE (alone.tick());

    const auto image = rendering::render (alone, 1.0f, juce::Colours::black);
    const auto isGrey = [] (juce::Colour c) { return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue(); };

    EXPECT_EQ (image.getPixelAt (0, 50), juce::Colour (0xff333333)) << "border";
    EXPECT_EQ (image.getPixelAt (310, 50), juce::Colour (0xff333333)) << "border";

    const auto captionPixels = [&image] (int fromX, int toX)
    {
        int pixels = 0;
        for (int y = 92; y < 100; ++y)
            for (int x = fromX; x < toX; ++x)
                pixels += image.getPixelAt (x, y).getRed() > 0x20 ? 1 : 0;
        return pixels;
    };
    EXPECT_GT (captionPixels (156, 196), 10) << "\"1k\" under the 1 kHz line, x about 176";

    // "20" and "20k" stand on the edge lines: they move inside whole, with a
    // margin, rather than being cut in half by the border.
    EXPECT_GT (captionPixels (3, 10), 6) << "the first digit of \"20\"";
    EXPECT_GT (captionPixels (300, 308), 6) << "the \"k\" of \"20k\"";
    EXPECT_EQ (captionPixels (1, 3) + captionPixels (308, 310), 0) << "the margins stay clear";

    for (int x = 1; x < 310; ++x)
    {
        const auto zeroDb = image.getPixelAt (x, 88); // y = 103 - 103 / 7
        ASSERT_TRUE (isGrey (zeroDb) && zeroDb.getRed() > 0x20) << x;
        ASSERT_TRUE (isGrey (image.getPixelAt (x, 30))) << "nothing but grey, " << x;
    }
}

TEST (MainVisualizer, InSilenceTheCurvesSinkToTheBottomEdgeAndThenRepaintNoMore)
{
    Display d;
    d.prepare();
    EXPECT_TRUE (d.feed (testsignals::noise (2, 4096, 0.25f)));
    EXPECT_FALSE (d.curvePixels().empty());

    d.feed (silence (d.harness.processor.getLatencySamples() + 4096)); // the output comes later
    for (int tick = 0; tick < 300; ++tick)
        d.display.tick();

    EXPECT_TRUE (d.curvePixels().empty()) << "the curves lie on the bottom edge, under the border";
    EXPECT_FALSE (d.display.tick());
}

TEST (MainVisualizer, LevelsAbove60DbMeetTheTopEdge)
{
    struct Case
    {
        float inputGainDb;
        bool reachesTop;
    };
    // A full-scale tone on slot 32 reads about 48 dB; 24 dB more puts it above the display.
    for (const auto c : { Case { 0.0f, false }, Case { 24.0f, true } })
    {
        Display d;
        d.harness.setPlain ("input", c.inputGainDb);
        d.prepare();
        d.feed (testsignals::sine (2, 8192, 32 * rate / 1024.0, rate, 0.5f));

        const auto pixels = d.curvePixels();
        ASSERT_FALSE (pixels.empty());
        const auto top = std::min_element (pixels.begin(), pixels.end(), [] (auto a, auto b) { return a.y < b.y; });
        EXPECT_EQ (top->y <= 1, c.reachesTop) << c.inputGainDb << " dB reaches row " << top->y;
        EXPECT_GE (top->y, 1) << "row 0 is the border";
    }
}

TEST (MainVisualizer, TheRedCurveShowsOnlyWhenTheOutputDiffersByMoreThanATenthOfADbOnAverage)
{
    struct Case
    {
        float outputGainDb;
        bool red;
    };
    // At mix 0 the output is the input, delayed by the latency, times the
    // output gain. Noise that repeats every latency makes the delayed input
    // equal the input, so every bin differs by exactly that gain.
    for (const auto c : { Case { 0.0f, false }, Case { 0.05f, false }, Case { 0.2f, true }, Case { -12.0f, true } })
    {
        Display d (700); // tall, so that 0.2 dB is two pixels
        d.harness.setPlain ("mix", 0.0f);
        d.harness.setPlain ("output", c.outputGainDb);
        d.prepare();
        const int latency = d.harness.processor.getLatencySamples();
        const auto period = testsignals::noise (2, latency, 0.25f);
        juce::AudioBuffer<float> repeating (2, latency + 4096);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < repeating.getNumSamples(); ++i)
                repeating.setSample (ch, i, period.getSample (ch, i % latency));
        d.feed (repeating);

        EXPECT_EQ (d.redOnlyPixels() > 0, c.red) << c.outputGainDb << " dB";
        EXPECT_FALSE (d.curvePixels().empty());
    }
}

TEST (MainVisualizer, ASteadySignalRepaintsOnlyOnce)
{
    Display d;
    d.prepare();
    const int warmUp = (d.harness.processor.getLatencySamples() / 1024 + 4) * 1024; // whole periods
    d.harness.run (periodicTone (warmUp), block);

    EXPECT_TRUE (d.display.tick());
    for (int tick = 0; tick < 60; ++tick)
        EXPECT_FALSE (d.feed (periodicTone (1024))) << tick;
    EXPECT_FALSE (d.curvePixels().empty());
}

TEST (MainVisualizer, AHiddenDisplayReadsNothingAndCatchesUpWhenShown)
{
    rendering::OnScreen screen;
    Display d;
    d.prepare();
    screen.show (d.display);
    d.display.setVisible (false);
    EXPECT_FALSE (d.display.isAnimating());

    d.harness.run (testsignals::noise (2, 4096, 0.25f), block);
    d.display.timerCallback();
    EXPECT_TRUE (d.curvePixels().empty());

    d.display.setVisible (true);
    EXPECT_TRUE (d.display.isAnimating());
    d.display.timerCallback();
    EXPECT_FALSE (d.curvePixels().empty());
}
