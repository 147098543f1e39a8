/*
 * Renders each engine visualizer offscreen at double size and checks chosen points for ink or
 * emptiness, the most opaque pixel and, for circles, how far the drawing reaches from the centre.
 * All cases share one set of engines built once: only the Sub engine runs, fed a tone until its
 * scope ring is at full scale, while the LFO engines just get their lfoPhase set. Further tests
 * check when tick reports a changed figure, and that hidden visualizers stop animating and ignore
 * timer callbacks.
 */
#include "core/PluginProcessor.h"
#include "gui/BassStackVisualizer.h"
#include "gui/RumblerVisualizer.h"
#include "gui/ShakerVisualizer.h"
#include "gui/SubEngineVisualizer.h"
#include "gui/WobblerVisualizer.h"
#include "support/ProcessorHarness.h"
#include "support/Rendering.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// At 108 px the drawing area is 100 px square, from 4 to 104, centred on 54.
constexpr int size = 108;
const juce::Point<float> centre { 54.0f, 54.0f };

// Engines as the visualizers find them in the processor; none of them runs here.
struct Engines
{
    Engines()
    {
        // A 110 Hz tone brings a 55 Hz voice; +24 dB of output gain takes its
        // scope to full scale, except near the voice's zero crossings, so the
        // tone plays on until the points drawn are clear of them.
        sub.setMixPercent (100.0f);
        sub.setOutputGainDb (24.0f);
        sub.prepare ({ 44100.0, 441, 2 });
        // 441 * 80 samples of tone at 44100 Hz, of which the first 60 blocks of 441 are always
        // processed.
        auto tone = testsignals::sine (2, 441 * 80, 110.0, 44100.0, 0.5f);
        int start = 0;
        for (; start < 441 * 60; start += 441)
        {
            // This AudioBuffer constructor refers to the tone's channels at an offset without
            // copying, so each piece processes the next stretch in place.
            juce::AudioBuffer<float> piece (tone.getArrayOfWritePointers(), 2, start, 441);
            sub.process (piece);
        }
        // Steps of 8 samples stop soon after every point clears the zero crossings; the bound on
        // the tone's length ends the loop even if full scale is never reached.
        for (; ! scopeAtFullScale() && start < tone.getNumSamples(); start += 8)
        {
            juce::AudioBuffer<float> piece (tone.getArrayOfWritePointers(), 2, start, 8);
            sub.process (piece);
        }
    }

    bool scopeAtFullScale() const
    {
        std::array<float, grumvale::ScopeVisualizer::numPoints> points {};
        sub.copyScope (points.data(), (int) points.size());
        // Full scale here means every scope point has a magnitude of at least 1.
        return std::all_of (points.begin(), points.end(), [] (float x) { return std::abs (x) >= 1.0f; });
    }

    grumvale::GrumvaleAudioProcessor processor; // at 1x: one ring sample per point
    grumvale::WobblerEngine wobbler;
    grumvale::RumblerEngine rumbler;
    grumvale::ShakerEngine shaker;
    grumvale::SubEngine sub;
    grumvale::BassStackEngine bassStack;
};

Engines& engines()
{
    // Built on first use and shared by every test, since the Sub warm-up is costly; cases change
    // the shared LFO phases in turn.
    static Engines shared;
    return shared;
}

template <typename Visualizer, typename Engine>
std::unique_ptr<grumvale::EngineVisualizer> lfo (Engine* engine, float mixPercent, float phase)
{
    auto v = std::make_unique<Visualizer>();
    // A null engine is allowed, for the no-engine figures; with nullptr the Engine type must be
    // given explicitly.
    if (engine != nullptr)
        engine->lfoPhase = phase;
    v->setEngine (engine);
    v->setMix (mixPercent);
    return v;
}

std::unique_ptr<grumvale::EngineVisualizer> sub (bool withEngine, float mixPercent)
{
    auto v = std::make_unique<grumvale::SubEngineVisualizer>();
    v->setEngine (withEngine ? &engines().sub : nullptr);
    v->setMix (mixPercent);
    return v;
}

std::unique_ptr<grumvale::EngineVisualizer> bassStack (bool withEngine, float mixPercent, int octaveMode)
{
    auto v = std::make_unique<grumvale::BassStackVisualizer>();
    v->setEngine (withEngine ? &engines().bassStack : nullptr);
    v->setMix (mixPercent);
    v->setOctaveMode (octaveMode);
    return v;
}

// Drawn at twice the size, where a line of 1 px on integer coordinates covers
// whole pixels; two ticks, as the scope visualizers read their rings on every second one.
constexpr float scale = 2.0f;

juce::Image drawn (grumvale::EngineVisualizer& v)
{
    v.setSize (size, size);
    v.tick();
    v.tick();
    return rendering::render (v, scale);
}

// Points are in the visualizer's 108 px coordinates and are scaled into the double-size image.
int alphaAt (const juce::Image& image, juce::Point<float> p) { return rendering::alphaNear (image, p * scale); }

constexpr juce::uint32 halfWhite = 0x80ffffff;
} // namespace

TEST (EngineVisualizers, IdleAndMovingFigures)
{
    using P = juce::Point<float>;
    auto& e = engines();

    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<grumvale::EngineVisualizer>()> make;
        std::vector<P> lit, empty;
        juce::uint32 strongest; // the most opaque pixel, ARGB
        float reach = 0.0f;     // farthest drawn pixel from the centre, 0: not checked
    };

    // Wobbler: legs from (24, 80) to the apex over x 54, 0.6 w wide and 0.52 w tall.
    // Rumbler: the dome's chord lies r above the bottom edge at y 104.
    const Case cases[] = {
        { "Wobbler at mix 0: an open triangle, apex up",
          [&] { return lfo<grumvale::WobblerVisualizer> (&e.wobbler, 0.0f, 0.0f); },
          { P (54, 28), P (39, 54), P (69, 54) },
          { P (54, 80), P (54, 54) },
          halfWhite },
        { "Wobbler at phase 0: the apex on the base line",
          [&] { return lfo<grumvale::WobblerVisualizer> (&e.wobbler, 100.0f, 0.0f); },
          { P (30, 80), P (54, 80), P (78, 80) },
          { P (54, 28), P (39, 54) },
          0xffffffff },
        { "Wobbler without an engine",
          [] { return lfo<grumvale::WobblerVisualizer, grumvale::WobblerEngine> (nullptr, 100.0f, 0.0f); },
          {},
          { P (54, 28), P (54, 80) },
          0 },
        { "Shaker at mix 0: the vertex on the centre line",
          [&] { return lfo<grumvale::ShakerVisualizer> (&e.shaker, 0.0f, pi / 2); },
          { P (54, 26), P (54, 54), P (54, 82) },
          { P (94, 54), P (14, 54) },
          halfWhite },
        { "Shaker at phase pi/2: the vertex 0.4 w right",
          [&] { return lfo<grumvale::ShakerVisualizer> (&e.shaker, 100.0f, pi / 2); },
          { P (94, 54), P (74, 39), P (74, 69), P (54, 54) },
          { P (14, 54), P (34, 54) },
          0xffffffff },
        { "Rumbler at mix 0: a dome 0.776 w wide",
          [&] { return lfo<grumvale::RumblerVisualizer> (&e.rumbler, 0.0f, 3 * pi / 2); },
          { P (54, 26.4f), P (26.6f, 37.8f), P (81.4f, 37.8f) },
          { P (54, 80), P (54, 54), P (10, 64) },
          halfWhite },
        { "Rumbler at phase 3pi/2: a dome 0.5 w wide",
          [&] { return lfo<grumvale::RumblerVisualizer> (&e.rumbler, 100.0f, 3 * pi / 2); },
          { P (54, 54), P (29, 77), P (79, 77), P (36.3f, 61.3f) },
          { P (54, 26.4f), P (21, 77), P (87, 77) },
          0xffffffff },
        { "Sub Engine at mix 0: a plain circle of 0.2 w",
          [] { return sub (true, 0.0f); },
          { P (74, 54), P (54, 34), P (34, 54), P (54, 74) },
          { P (54, 54), P (82, 54) },
          halfWhite,
          20.5f },
        { "Sub Engine at full scale: the rim at 1.4 r",
          [] { return sub (true, 100.0f); },
          {},
          { P (54, 54), P (34, 54), P (74, 54) },
          0xffffffff,
          28.5f },
        { "Sub Engine without an engine: the bare circle",
          [] { return sub (false, 100.0f); },
          { P (74, 54), P (34, 54) },
          { P (54, 54) },
          0xffffffff,
          20.5f },
        { "Bass Stack \"-1\": input and one-octave lanes",
          [] { return bassStack (true, 0.0f, 0); },
          { P (10, 29), P (98, 29), P (54, 54) },
          { P (54, 79) },
          halfWhite },
        { "Bass Stack \"-2\": input and two-octave lanes",
          [] { return bassStack (true, 100.0f, 1); },
          { P (54, 29), P (54, 79) },
          { P (54, 54) },
          0xffffffff },
        { "Bass Stack \"-1 & -2\": all three lanes",
          [] { return bassStack (true, 100.0f, 2); },
          { P (54, 29), P (54, 54), P (54, 79) },
          { P (54, 40), P (54, 66) },
          0xffffffff },
        { "Bass Stack without an engine: grey lanes",
          [] { return bassStack (false, 100.0f, 2); },
          { P (54, 29), P (54, 54), P (54, 79) },
          {},
          0x80808080 },
    };

    // Ink counts as lit above alpha 60, while empty means exactly 0; Sub circles of 0.2 w have a
    // 20 px radius, so a reach of 20.5 allows for half the line width, and 1.4 r gives 28.5.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto v = c.make();
        const auto image = drawn (*v);

        for (auto p : c.lit)
            EXPECT_GT (alphaAt (image, p), 60) << "lit at " << p.toString();
        for (auto p : c.empty)
            EXPECT_EQ (alphaAt (image, p), 0) << "empty at " << p.toString();

        const auto strongest = rendering::strongestPixel (image);
        EXPECT_EQ (strongest.getAlpha(), juce::Colour (c.strongest).getAlpha());
        // Red is compared only when something was drawn, since a fully transparent pixel carries
        // no colour.
        if (strongest.getAlpha() > 0)
        {
            EXPECT_NEAR (strongest.getRed(), juce::Colour (c.strongest).getRed(), 2);
        }
        if (c.reach > 0.0f)
        {
            // Reach is measured in the scaled image and divided back to logical pixels.
            EXPECT_NEAR (rendering::reachFrom (image, centre * scale) / scale, c.reach, 0.75f);
        }
    }
}

TEST (EngineVisualizers, ScopeFiguresRebuildOnlyWhenAPointTheMixOrTheOctaveChoiceChanged)
{
    grumvale::BassStackVisualizer v;
    v.setEngine (&engines().bassStack);
    v.setMix (100.0f);
    v.setSize (size, size);

    // The odd tick must report nothing; the value of the even tick, when the scope is read, is
    // returned.
    const auto scopeTick = [&v]
    {
        EXPECT_FALSE (v.tick()) << "the scope is read on every second tick";
        return v.tick();
    };

    EXPECT_TRUE (scopeTick()) << "first figures";
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (scopeTick()) << "a silent ring moves nothing";

    v.setOctaveMode (2);
    EXPECT_TRUE (scopeTick()) << "a new octave choice shows at once, even in silence";
    EXPECT_FALSE (scopeTick());

    // A step of only 0.05 percentage points must not rebuild; 50 must.
    v.setMix (100.05f);
    EXPECT_FALSE (scopeTick()) << "a mix change below 0.001 changes nothing";
    v.setMix (50.0f);
    EXPECT_TRUE (scopeTick());
    EXPECT_FALSE (scopeTick());

    // The shared Sub engine's ring stays at full scale from warm-up, so after the first figures a
    // second read finds nothing new.
    auto& ring = engines().sub;
    grumvale::SubEngineVisualizer circle;
    circle.setEngine (&ring);
    circle.setMix (100.0f);
    circle.setSize (size, size);
    circle.tick();
    EXPECT_TRUE (circle.tick());
    circle.tick();
    EXPECT_FALSE (circle.tick()) << "the same ring, nothing moved";
}

TEST (EngineVisualizers, LfoFiguresRepaintWhenThePhaseMovesUnlessTheyRest)
{
    // A local engine, so phase changes here touch no shared state.
    grumvale::ShakerEngine engine;
    grumvale::ShakerVisualizer v;
    v.setEngine (&engine);
    v.setMix (100.0f);

    EXPECT_TRUE (v.tick());
    EXPECT_FALSE (v.tick()) << "the engine did not run";
    engine.lfoPhase = 1.0f;
    EXPECT_TRUE (v.tick());

    v.setMix (0.0f);
    EXPECT_TRUE (v.tick()) << "to the resting pose";
    engine.lfoPhase = 2.0f;
    // At mix 0 the figure rests, and phase changes no longer report a repaint.
    EXPECT_FALSE (v.tick()) << "the resting pose ignores the phase";
}

TEST (EngineVisualizers, HiddenVisualizersStopTheirTimersAndReadNothing)
{
    rendering::OnScreen screen;
    grumvale::WobblerEngine engine;
    grumvale::WobblerVisualizer v;
    v.setEngine (&engine);
    v.setMix (100.0f);
    v.setSize (size, size);
    screen.show (v);
    // Shown on screen, the visualizer runs its timer.
    EXPECT_TRUE (v.isAnimating());

    engine.lfoPhase = 0.0f; // apex on the base line
    v.timerCallback();
    const auto flat = rendering::render (v);

    v.setVisible (false); // a page other than 1
    EXPECT_FALSE (v.isAnimating());
    engine.lfoPhase = pi; // apex at the top
    v.timerCallback();
    // While hidden, a callback reads nothing: the apex stays on the base line although the phase
    // now puts it at the top.
    EXPECT_TRUE (rendering::differingPixels (rendering::render (v), flat).empty());

    v.setVisible (true);
    v.timerCallback();
    EXPECT_GT (rendering::alphaNear (rendering::render (v), { 54, 28 }), 60);

    screen.window.setVisible (false); // a hidden parent
    engine.lfoPhase = 0.0f;
    v.timerCallback();
    // With the parent window hidden, the phase set back to 0 is not read either, so the apex stays
    // at the top.
    EXPECT_GT (rendering::alphaNear (rendering::render (v), { 54, 28 }), 60);
}
