// Cost of the window's static artwork: rendering the composite (on a page or
// scale change) and the blit every paint does, at 100 % and 200 %. The
// "bytes" counter is the composite's pixel memory.

#include "gui/ArtworkComposite.h"
#include "layout/WindowLayout.h"

#include <benchmark/benchmark.h>

namespace
{
// Turns the range from percent into a factor, so 100 gives 1.0 and 200 gives 2.0.
float scaleOf (const benchmark::State& state) { return (float) state.range (0) / 100.0f; }

void BM_ArtworkCompositeRender (benchmark::State& state)
{
    juce::SharedResourcePointer<grumvale::EmbeddedFont> face;
    const float scale = scaleOf (state);
    int page = 1;

    for (auto _ : state)
    {
        // The composite is built anew in each iteration, so each timed imageFor call starts from
        // an empty composite.
        grumvale::ArtworkComposite composite (*face);
        benchmark::DoNotOptimize (composite.imageFor (page, scale).getPixelAt (0, 0));
        // Steps the page through 1 to 7 and back to 1; from page 7 it gives 7 % 7 + 1 = 1.
        page = page % 7 + 1;
    }

    grumvale::ArtworkComposite composite (*face);
    const auto& image = composite.imageFor (1, scale);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // lineStride times the height includes any padding at the end of each row, so it can exceed
    // width times height times pixel size.
    state.counters["bytes"] = (double) pixels.lineStride * image.getHeight();
}

void BM_ArtworkCompositePaint (benchmark::State& state)
{
    juce::SharedResourcePointer<grumvale::EmbeddedFont> face;
    const float scale = scaleOf (state);
    // One composite serves every iteration, and the "renders" counter shows how many renders all
    // those paints caused.
    grumvale::ArtworkComposite composite (*face);
    juce::Image target (juce::Image::RGB, juce::roundToInt (grumvale::layout::windowWidth * scale),
                        juce::roundToInt (grumvale::layout::windowHeight * scale), false);

    for (auto _ : state)
    {
        // A new Graphics in each iteration keeps addTransform from compounding the scale across
        // iterations.
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        composite.draw (g, 1);
    }
    state.counters["renders"] = composite.renderCount();
}
} // namespace

BENCHMARK (BM_ArtworkCompositeRender)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ArtworkCompositePaint)->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);
