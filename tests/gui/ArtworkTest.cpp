/*
 * Paints the window's artwork layers into window-sized images and checks them pixel by pixel. The
 * tests cover which page a raw value selects, what a page change repaints, where gear icons and
 * knob wells fall, which overlays stay transparent, when the composite re-renders, and how the
 * icon scales. Every image comes from guitest::draw with the fixture's embedded font, and results
 * are compared as exact pixels, brightness thresholds or alpha-weighted ink centres against layout
 * rectangles.
 */
#include "gui/ArtworkComposite.h"
#include "gui/GuiTestSupport.h"
#include "layout/WindowLayout.h"
#include "resources/Artwork.h"

#include <gtest/gtest.h>

#include <map>

using namespace grumvale;

namespace
{
class ArtworkTest : public ::testing::Test
{
protected:
    juce::Image window (const std::function<void (juce::Graphics&)>& paint, float scale = 1.0f)
    {
        return guitest::draw (layout::windowWidth, layout::windowHeight, paint, scale);
    }

    // This is the page caption overlay alone at scale 1, so two pages can be compared pixel for
    // pixel.
    juce::Image pageLayer (int page)
    {
        return window ([&] (juce::Graphics& g) { artwork::paintPageCaptions (g, *face, page); });
    }

    // The centre of the drawn (non-transparent) pixels inside an area.
    static juce::Point<float> inkCentre (const juce::Image& image, juce::Rectangle<int> area)
    {
        // This is an alpha-weighted mean of pixel centres. An opaque 2x2 block at (10, 10) gives
        // (11, 11), and an area with no ink gives (0, 0).
        double sx = 0, sy = 0, weight = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const float a = image.getPixelAt (x, y).getFloatAlpha(); a > 0.0f)
                {
                    sx += a * (x + 0.5);
                    sy += a * (y + 0.5);
                    weight += a;
                }
        return weight > 0 ? juce::Point<float> ((float) (sx / weight), (float) (sy / weight)) : juce::Point<float> {};
    }

    // This is exact equality inside the area only; differences outside it are ignored.
    static bool imagesEqual (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // SharedResourcePointer lets all tests share one font instance while any holder is alive.
    juce::SharedResourcePointer<EmbeddedFont> face;
};
} // namespace

TEST_F (ArtworkTest, PageNumbersOutsideOneToSevenShowPageOne)
{
    // Fractions fall to the page below, so 4.9 shows 4 and 7.99 shows 7. Anything below 1, from 8
    // up, or NaN falls back to page 1.
    const std::vector<std::pair<float, int>> cases { { 1.0f, 1 },  { 4.0f, 4 },  { 4.9f, 4 },  { 7.0f, 7 },
                                                     { 7.99f, 7 }, { 0.0f, 1 },  { 0.99f, 1 }, { 8.0f, 1 },
                                                     { 9.0f, 1 },  { -3.0f, 1 }, { NAN, 1 } };
    for (const auto& [raw, page] : cases)
        EXPECT_EQ (artwork::pageToShow (raw), page) << raw;

    EXPECT_EQ (artwork::captionsForPage (4)[0].title, "Bitcrush");
    EXPECT_EQ (artwork::captionsForPage (4)[1].knobs[0], "SR");
    EXPECT_EQ (artwork::captionsForPage (5)[0].title, "Odd Sat");
    // Out-of-range pages yield the very same table as page 1, compared by address rather than by
    // contents.
    EXPECT_EQ (&artwork::captionsForPage (0), &artwork::captionsForPage (1));
    EXPECT_EQ (&artwork::captionsForPage (9), &artwork::captionsForPage (1));
    for (int page = 1; page <= artwork::numPages; ++page)
        for (const auto& tile : artwork::captionsForPage (page))
            EXPECT_EQ (tile.knobs[1], "Mix") << page;
}

TEST_F (ArtworkTest, PagePainterChangesOnlyTheLowerTilesWords)
{
    const auto page1 = pageLayer (1);
    const auto whole = page1.getBounds();

    // Pages 0 and 9 must paint exactly page 1's pixels, matching pageToShow's fallback.
    EXPECT_TRUE (imagesEqual (page1, pageLayer (0), whole));
    EXPECT_TRUE (imagesEqual (page1, pageLayer (9), whole));

    const auto page4 = pageLayer (4);
    EXPECT_FALSE (imagesEqual (page1, page4, whole));
    // Only the three lower tiles carry page words: nothing above their gears changes.
    EXPECT_TRUE (imagesEqual (page1, page4, whole.withBottom (layout::gearButtons[2].y)));
    // Each lower tile's title changes under its gear.
    for (int tile = 2; tile < 5; ++tile)
    {
        // The title strip is 100x18 pixels, centred under the gear and starting at its bottom
        // edge.
        const auto gear = layout::gearButtons[(size_t) tile].rect();
        const auto title = juce::Rectangle<int> (gear.getCentreX() - 50, gear.getBottom(), 100, 18);
        EXPECT_FALSE (imagesEqual (page1, page4, title)) << tile;
    }
}

TEST_F (ArtworkTest, GearIconsLieUnderTheGearButtons)
{
    const auto upper = window ([&] (juce::Graphics& g) { artwork::paintUpperEngineCaptions (g, *face); });
    const auto lower = pageLayer (1);

    for (size_t tile = 0; tile < layout::gearButtons.size(); ++tile)
    {
        const auto button = layout::gearButtons[tile].rect();
        // The upper overlay draws gears 0 and 1, and the page layer draws the rest. The button
        // grows by one pixel so that ink on its edge counts, and the ink centre must lie within
        // one pixel of the button centre.
        const auto centre = inkCentre (tile < 2 ? upper : lower, button.expanded (1));
        EXPECT_NEAR (centre.x, button.toFloat().getCentreX(), 1.0f) << tile;
        EXPECT_NEAR (centre.y, button.toFloat().getCentreY(), 1.0f) << tile;
    }
}

TEST_F (ArtworkTest, SkinIsOpaqueWithAWellUnderEveryKnobAndVisualizerOnWhiteTiles)
{
    const auto skin = window ([] (juce::Graphics& g) { artwork::paintSkin (g); });

    // Sampling every seventh pixel keeps the check cheap. ASSERT stops at the first hole, so one
    // gap does not flood the log.
    for (int y = 0; y < skin.getHeight(); y += 7)
        for (int x = 0; x < skin.getWidth(); x += 7)
            ASSERT_EQ (skin.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;

    for (const auto& knob : layout::knobs)
    {
        const auto centre = knob.knob.centre();
        // The knob centre must be nearly black, with brightness under 0.05.
        EXPECT_LT (guitest::brightness (skin.getPixelAt ((int) centre.x, (int) centre.y)), 0.05f) << knob.parameterId;
        // The well reaches past the knob's ring, and the tile's white lies beyond the well.
        EXPECT_LT (guitest::brightness (guitest::pixelAtAngle (skin, centre, 17.0f, 0.0f)), 0.1f) << knob.parameterId;
    }
    for (const auto& visualizer : layout::visualizers)
    {
        const auto area = visualizer.rect();
        // Both inner corners, 4 to 5 pixels in, are dark, and the tile 6 pixels above the top edge
        // is nearly white.
        EXPECT_LT (guitest::brightness (skin.getPixelAt (area.getX() + 4, area.getY() + 4)), 0.05f);
        EXPECT_LT (guitest::brightness (skin.getPixelAt (area.getRight() - 5, area.getBottom() - 5)), 0.05f);
        EXPECT_GT (guitest::brightness (skin.getPixelAt (area.getCentreX(), area.getY() - 6)), 0.85f)
            << "tile above the visualizer";
    }

    const auto display = layout::spectrumDisplay.rect();
    EXPECT_LT (guitest::brightness (skin.getPixelAt (display.getCentreX(), display.getCentreY())), 0.06f);
    for (const auto& meter : layout::meters)
        EXPECT_LT (guitest::brightness (skin.getPixelAt (meter.x + 4, meter.rect().getCentreY())), 0.06f);
}

TEST_F (ArtworkTest, OverlaysAreTransparentAroundTheirContent)
{
    const std::vector<std::pair<const char*, std::function<void (juce::Graphics&)>>> overlays {
        { "title", [&] (juce::Graphics& g) { artwork::paintTitleOverlay (g, *face); } },
        { "upper captions", [&] (juce::Graphics& g) { artwork::paintUpperEngineCaptions (g, *face); } },
        { "global captions", [&] (juce::Graphics& g) { artwork::paintGlobalCaptions (g, *face); } },
        { "page captions", [&] (juce::Graphics& g) { artwork::paintPageCaptions (g, *face, 1); } },
    };

    for (const auto& [name, paint] : overlays)
    {
        const auto image = window (paint);
        EXPECT_TRUE (guitest::isTransparent (image.getPixelAt (2, 2))) << name;
        EXPECT_TRUE (guitest::isTransparent (image.getPixelAt (480, 240))) << name << ": the display shows through";
        EXPECT_TRUE (guitest::isTransparent (image.getPixelAt (955, 300))) << name;
    }

    const auto popup = window ([] (juce::Graphics& g) { artwork::paintPopupPanel (g); });
    const auto panel = layout::popupPanel.rect();
    EXPECT_TRUE (guitest::isWhite (popup.getPixelAt (panel.getCentreX(), panel.getCentreY())));
    // This point lies outside the panel, so the popup layer must leave it clear.
    EXPECT_TRUE (guitest::isTransparent (popup.getPixelAt (40, 560)));
    const auto close = layout::popupCloseButton.rect();
    EXPECT_LT (guitest::brightness (popup.getPixelAt (close.getCentreX(), close.getCentreY())), 0.3f) << "close mark";
}

TEST_F (ArtworkTest, CompositeRendersOnlyWhenPageOrScaleChange)
{
    ArtworkComposite composite (*face);

    // The first call renders. A repeat with the same page and scale reuses the cached image, so
    // the count stays at 1.
    const auto& first = composite.imageFor (1, 1.0f);
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 960, 600));
    composite.imageFor (1, 1.0f);
    EXPECT_EQ (composite.renderCount(), 1);

    composite.imageFor (4, 1.0f);
    EXPECT_EQ (composite.renderCount(), 2);
    composite.imageFor (4, 1.0f);
    EXPECT_EQ (composite.renderCount(), 2);

    // The pixel size follows the scale, so 960x600 at 2.0 becomes 1920x1200. The new scale costs a
    // third render.
    EXPECT_EQ (composite.imageFor (4, 2.0f).getBounds(), juce::Rectangle<int> (0, 0, 1920, 1200));
    EXPECT_EQ (composite.renderCount(), 3);

    // Drawing into a 150 % context renders once at that pixel scale, then only blits.
    juce::Image target (juce::Image::RGB, 1440, 900, true);
    for (int paint = 0; paint < 3; ++paint)
    {
        juce::Graphics g (target);
        // The transform leads the composite to a 1.5 scale, giving 1440x900. Only the first of the
        // three paints renders, so the count goes from 3 to 4.
        g.addTransform (juce::AffineTransform::scale (1.5f));
        composite.draw (g, 4);
    }
    EXPECT_EQ (composite.renderCount(), 4);
    EXPECT_EQ (composite.imageFor (4, 1.5f).getWidth(), 1440);
    // The target pixel equals the cached image's pixel, so the image was drawn at one-to-one pixel
    // scale.
    EXPECT_EQ (target.getPixelAt (700, 450), composite.imageFor (4, 1.5f).getPixelAt (700, 450));
}

TEST_F (ArtworkTest, IconIsTheWhiteMarkCentredOnTheDarkPanelAtAnySize)
{
    std::map<int, double> whiteShare;
    for (const int size : { 32, 64, 256 })
    {
        const auto icon = guitest::draw (size, size,
                                         [size] (juce::Graphics& g) { artwork::paintIcon (g, (float) size); });
        // The bottom middle, two pixels in, is panel and clear of the rounded corners.
        const auto edge = icon.getPixelAt (size / 2, size - 2);

        EXPECT_TRUE (guitest::isTransparent (icon.getPixelAt (0, 0))) << size << ": the corners are rounded off";
        EXPECT_EQ (edge.getAlpha(), 255) << size << ": the panel fills the square";
        EXPECT_LT (guitest::brightness (edge), 0.25f) << size;

        int white = 0;
        juce::Image marks (juce::Image::ARGB, size, size, true);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (guitest::isWhite (icon.getPixelAt (x, y), 60))
                {
                    ++white;
                    marks.setPixelAt (x, y, juce::Colours::white);
                }
        // For example, 400 white pixels out of 64x64 = 4096 gives a share of about 0.098.
        whiteShare[size] = (double) white / (size * size);

        // The white mark alone is copied with full alpha. Its centre must lie within 6% of the
        // side from the middle, which is 3.84 pixels at size 64.
        const auto centre = inkCentre (marks, marks.getBounds());
        EXPECT_NEAR (centre.x, size / 2.0f, size * 0.06f) << size;
        EXPECT_NEAR (centre.y, size / 2.0f, size * 0.06f) << size;
    }

    // The strokes grow with the icon, so the mark keeps its weight.
    EXPECT_GT (whiteShare[256], 0.05);
    // If 256 pixels gives 0.10, then 64 pixels must give between 0.075 and 0.125.
    EXPECT_NEAR (whiteShare[64], whiteShare[256], whiteShare[256] * 0.25);
}
