/*
 * Tests the segmented level meter. The Meter fixture sizes a VUMeter to the window's 252 px
 * height, renders it off screen and samples one pixel per segment to tell which segments are lit.
 * Each test sets a level, steps the meter with tick() or timerCallback(), and then checks segment
 * colours, spacing, how the held peak segment falls and which ticks ask for a repaint. The last
 * test checks that the shared AnimationClock steps each visible animated component at its own
 * interval and skips hidden ones.
 */
#include "gui/VUMeter.h"
#include "support/Rendering.h"

#include <gtest/gtest.h>

namespace
{
constexpr int meterHeight = 252; // the window's meters: a step of 12 px per segment

// Segment i of a 252 px meter covers rows 240 - 12i to 245 - 12i.
juce::Colour segmentColour (const juce::Image& image, int segment) { return image.getPixelAt (5, 242 - 12 * segment); }

struct Meter
{
    Meter() { meter.setSize (27, meterHeight); }

    juce::Image draw() { return rendering::render (meter); }

    // Indices of the segments drawn white or red.
    std::vector<int> litSegments()
    {
        const auto image = draw();
        std::vector<int> lit;
        // A segment counts as lit only when its red channel is above zero, so the black unlit
        // segments checked at the end of the silence test never count.
        for (int i = 0; i < grumvale::VUMeter::numSegments; ++i)
            if (segmentColour (image, i).getRed() > 0)
                lit.push_back (i);
        return lit;
    }

    grumvale::VUMeter meter;
};

// Returns the half-open span [first, end), which is empty when end <= first; range (0, 8) gives 0
// through 7.
std::vector<int> range (int first, int end)
{
    std::vector<int> values;
    for (int i = first; i < end; ++i)
        values.push_back (i);
    return values;
}
} // namespace

TEST (VUMeter, FullScaleLightsEverySegmentFadingDownwardWithARedTop)
{
    Meter m;
    m.meter.setLevel (1.0f);
    const auto image = m.draw();

    EXPECT_EQ (segmentColour (image, 20).getARGB(), 0xffff0021u);
    EXPECT_EQ (segmentColour (image, 19).getARGB(), 0xffffffffu);
    // Alpha 242 is about 0.95 of 255 and alpha 13 is about 0.05 of 255, so the white fades from
    // near-opaque below the top to faint at the bottom.
    EXPECT_EQ (segmentColour (image, 18).getAlpha(), 242) << "0.95";
    EXPECT_EQ (segmentColour (image, 0).getAlpha(), 13) << "0.05";
    EXPECT_EQ (m.litSegments(), range (0, 21));
}

TEST (VUMeter, SegmentsSitTwelvePixelsApartAtTheWindowsHeight)
{
    Meter m;
    m.meter.setLevel (1.0f);
    const auto image = m.draw();

    for (int i = 0; i < grumvale::VUMeter::numSegments; ++i)
    {
        // The rows checked are top + 6, just past the segment's last row top + 5, and top - 1,
        // just above its first row; both lie in the gaps.
        const int top = 240 - 12 * i;
        EXPECT_EQ (image.getPixelAt (9, top).getAlpha(), segmentColour (image, i).getAlpha()) << i;
        EXPECT_EQ (image.getPixelAt (5, top + 6).getAlpha(), 0) << "gap below segment " << i;
        // Segment 20 starts at row 0, so it has no row above to check.
        if (top > 0)
        {
            EXPECT_EQ (image.getPixelAt (5, top - 1).getAlpha(), 0) << "gap above segment " << i;
        }
    }
    // Column 10 is partly covered and column 11 is empty, which bounds the drawn width between 10
    // and 11 px.
    EXPECT_GT (image.getPixelAt (10, 0).getAlpha(), 0) << "10.15 px wide";
    EXPECT_EQ (image.getPixelAt (11, 0).getAlpha(), 0);
}

TEST (VUMeter, SilenceAndASteadyLevelShowNoHeldPeakSegment)
{
    struct Case
    {
        float level;
        std::vector<int> lit;
    };
    // 0.01 is -40 dBFS: (-40 + 3.27 + 60) / 60 * 21 rounds to 8 segments.
    const Case cases[] = { { 0.0f, {} }, { 0.01f, range (0, 8) }, { 1.0f, range (0, 21) } };

    for (const auto& c : cases)
    {
        Meter m;
        m.meter.setLevel (c.level);
        // After 100 ticks any held peak has settled on the level, so no extra segment may stay lit
        // above the bar.
        for (int tick = 0; tick < 100; ++tick)
            m.meter.tick();
        EXPECT_EQ (m.litSegments(), c.lit) << c.level;
    }

    Meter fresh;
    EXPECT_TRUE (fresh.litSegments().empty());
    // A fresh meter draws even its unlit segments, in black at 5% alpha.
    EXPECT_EQ (segmentColour (fresh.draw(), 0).getARGB(), juce::Colours::black.withAlpha (0.05f).getARGB());
}

TEST (VUMeter, ABurstHoldsItsPeakThirtyTicksThenFallsAndRepaintsOnlyWhenASegmentChanges)
{
    Meter m;
    m.meter.setLevel (1.0f);
    // Both levels are set before any tick, so the peak keeps the full-scale burst on segment 20
    // while the bar drops to 8 segments.
    m.meter.setLevel (0.01f);
    auto expected = range (0, 8);
    expected.push_back (20);

    EXPECT_TRUE (m.meter.tick()) << "the burst lit the bar";
    for (int tick = 2; tick <= 30; ++tick)
        EXPECT_FALSE (m.meter.tick()) << "held, tick " << tick;
    EXPECT_EQ (m.litSegments(), expected);

    // Falling 0.95 per tick, the peak leaves the top segment on the 11th tick of its fall.
    for (int tick = 31; tick <= 40; ++tick)
        EXPECT_FALSE (m.meter.tick()) << "still on the top segment, tick " << tick;
    EXPECT_EQ (m.litSegments(), expected);

    // Tick 41 moves the peak from segment 20 to 19, and the tick reports the change.
    EXPECT_TRUE (m.meter.tick());
    expected.back() = 19;
    EXPECT_EQ (m.litSegments(), expected);

    int repaints = 0;
    for (int tick = 0; tick < 200; ++tick)
        repaints += m.meter.tick() ? 1 : 0;
    EXPECT_EQ (m.litSegments(), range (0, 8)) << "the peak has met the level";
    // The peak steps down from segment 19 to segment 7, the bar's top, which is 12 moves with one
    // repaint each.
    EXPECT_EQ (repaints, 12) << "one per segment the peak left";
    EXPECT_FALSE (m.meter.tick()) << "settled";
}

TEST (VUMeter, AHiddenMeterKeepsItsPeakAndFallsAgainWhenShown)
{
    rendering::OnScreen screen;
    Meter m;
    screen.show (m.meter);
    EXPECT_TRUE (m.meter.isAnimating());

    m.meter.setLevel (1.0f);
    m.meter.setLevel (0.0f);
    m.meter.setVisible (false);
    EXPECT_FALSE (m.meter.isAnimating());
    // Calling timerCallback directly while the meter is hidden leaves the held peak on segment 20
    // even though the level is 0.
    for (int tick = 0; tick < 100; ++tick)
        m.meter.timerCallback();
    EXPECT_EQ (m.litSegments(), std::vector<int> { 20 });

    m.meter.setVisible (true);
    EXPECT_TRUE (m.meter.isAnimating());
    for (int tick = 0; tick < 300; ++tick)
        m.meter.timerCallback();
    EXPECT_TRUE (m.litSegments().empty());
}

TEST (AnimationClock, OneTimerStepsEachVisibleDisplayAtItsOwnInterval)
{
    struct Counting : grumvale::AnimatedComponent
    {
        explicit Counting (int intervalMs)
            : AnimatedComponent (intervalMs)
        {
        }
        bool tick() override
        {
            ++steps;
            return false;
        }
        int steps = 0;
    };

    rendering::OnScreen screen;
    // At 16 ms and 33 ms intervals, 10 frames give 10 and 5 steps. tick() returns false, so these
    // components never ask for a repaint.
    Counting everyFrame (16), everyOtherFrame (33), hidden (16);
    for (auto* c : { &everyFrame, &everyOtherFrame, &hidden })
    {
        c->setSize (10, 10);
        screen.show (*c);
    }
    hidden.setVisible (false);

    // SharedResourcePointer hands out the one shared clock that the components registered with
    // when shown.
    juce::SharedResourcePointer<grumvale::AnimationClock> clock;
    EXPECT_TRUE (clock->runs (everyFrame));
    EXPECT_FALSE (clock->runs (hidden));
    for (int frame = 0; frame < 10; ++frame)
        clock->advanceFrame();

    EXPECT_EQ (everyFrame.steps, 10);
    EXPECT_EQ (everyOtherFrame.steps, 5);
    EXPECT_EQ (hidden.steps, 0);
}
