/*
 * Puts words over the engine tiles and global controls, and stacks every artwork layer for a page.
 * The three lower tiles take theirs from a seven-page table chosen by page number. The two upper
 * tiles and the six global controls always read the same. paintWindowLayers paints the skin first
 * and the captions after it, so the text lands on the tiles and wells.
 */
#include "resources/Artwork.h"
#include "resources/ArtworkShapes.h"

#include "layout/WindowLayout.h"

namespace grumvale::artwork
{

namespace
{
// Page n sits at index n - 1 and lists the three lower tiles left to right; each tile's four words
// run character, mix, in, out, the order drawKnobCaptions places them in.
constexpr std::array<PageCaptions, numPages> pages { {
    { { { "Wobbler", { "Rate", "Mix", "In", "Out" } },
        { "Rumbler", { "Rate", "Mix", "In", "Out" } },
        { "Shaker", { "Rate", "Mix", "In", "Out" } } } },
    { { { "Enhance", { "Freq", "Mix", "In", "Out" } },
        { "Phased", { "Angle", "Mix", "In", "Out" } },
        { "Warmth", { "Pre", "Mix", "In", "Out" } } } },
    { { { "Balance", { "Lvl", "Mix", "In", "Out" } },
        { "Tone", { "Lvl", "Mix", "In", "Out" } },
        { "Excite", { "Lvl", "Mix", "In", "Out" } } } },
    { { { "Bitcrush", { "Bit", "Mix", "In", "Out" } },
        { "Degrade", { "SR", "Mix", "In", "Out" } },
        { "Tape", { "Amt", "Mix", "In", "Out" } } } },
    { { { "Odd Sat", { "Gain", "Mix", "In", "Out" } },
        { "Even Sat", { "Gain", "Mix", "In", "Out" } },
        { "Width", { "Amt", "Mix", "In", "Out" } } } },
    { { { "LoPass", { "Freq", "Mix", "In", "Out" } },
        { "LoShelf", { "Freq", "Mix", "In", "Out" } },
        { "LoBand", { "Freq", "Mix", "In", "Out" } } } },
    { { { "FET Comp", { "Thrs", "Mix", "In", "Out" } },
        { "Opto Comp", { "Peak", "Mix", "In", "Out" } },
        { "Limit", { "Thrs", "Mix", "In", "Out" } } } },
} };

// The length is passed because a string_view need not end in a null character.
juce::String fromUtf8 (std::string_view text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

void paintTileCaptions (juce::Graphics& g, const EmbeddedFont& face, int tileIndex, const TileCaptions& captions)
{
    drawGear (g, layout::gearButtons[(size_t) tileIndex].centre(), 6.5f, palette::ink);
    drawTileTitle (g, face, tileIndex, fromUtf8 (captions.title));

    std::array<juce::String, 4> knobWords;
    for (size_t i = 0; i < knobWords.size(); ++i)
        knobWords[i] = fromUtf8 (captions.knobs[i]);
    drawKnobCaptions (g, face, tileIndex, knobWords);
}
} // namespace

int pageToShow (float rawPageNum) noexcept
{
    // NaN, infinities, values below 1 and values from 8 up fall back to page 1; the rest truncate,
    // so 3.7 shows page 3 and 7.99 shows page 7.
    if (! std::isfinite (rawPageNum) || rawPageNum < 1.0f || rawPageNum >= (float) (numPages + 1))
        return 1;
    return (int) rawPageNum;
}

const PageCaptions& captionsForPage (int page) noexcept
{
    // Out-of-range pages such as 0 or 8 read index 0, so the table is never indexed past its seven
    // entries.
    return pages[(size_t) (page >= 1 && page <= numPages ? page - 1 : 0)];
}

void paintUpperEngineCaptions (juce::Graphics& g, const EmbeddedFont& face)
{
    paintTileCaptions (g, face, 0, { "Bass Stack", { "Oct", "Mix", "In", "Out" } });
    paintTileCaptions (g, face, 1, { "Sub Engine", { "Spd", "Mix", "In", "Out" } });
}

void paintGlobalCaptions (juce::Graphics& g, const EmbeddedFont& face)
{
    const std::array<std::pair<layout::Box, const char*>, 6> captions { {
        { layout::monoFreqField, "Mono Freq" },
        { layout::qualityButton, "Quality" },
        { layout::phaseButton, "Phase" },
        { layout::oversampleButton, "Oversample" },
        { layout::analogButton, "Analog" },
        { layout::bypassButton, "Bypass" },
    } };

    for (const auto& [control, word] : captions)
    {
        const auto area = control.rectF();
        // The caption strip is 20 units wider than its control, centred on it, and starts 8 units
        // below the control's bottom edge.
        drawText (g, face, word, { area.getX() - 10.0f, area.getBottom() + 8.0f, area.getWidth() + 20.0f, 13.0f },
                  11.0f, 0.12f, juce::Justification::centredTop, juce::Colours::white.withAlpha (0.72f));
    }
}

void paintPageCaptions (juce::Graphics& g, const EmbeddedFont& face, int page)
{
    const auto& captions = captionsForPage (page);
    for (size_t tile = 0; tile < captions.size(); ++tile)
        paintTileCaptions (g, face, (int) tile + 2, captions[tile]);
}

void paintWindowLayers (juce::Graphics& g, const EmbeddedFont& face, int page)
{
    // The skin fills the whole window, so it must come first; each later layer draws over it.
    paintSkin (g);
    paintTitleOverlay (g, face);
    paintUpperEngineCaptions (g, face);
    paintGlobalCaptions (g, face);
    paintPageCaptions (g, face, page);
}

} // namespace grumvale::artwork
