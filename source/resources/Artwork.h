#pragma once

#include "resources/EmbeddedFont.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string_view>

// The window's artwork, drawn in code in the window's 960 x 600 logical
// coordinates, so it stays sharp at any display scale. One painter per layer,
// back to front: skin, title overlay, upper engine captions, global captions,
// page captions. The popup panel is drawn by the settings popup itself.
namespace grumvale::artwork
{

inline constexpr int numPages = 7;

// What one lower engine tile says: its title and the captions of its
// character, mix, in and out knobs.
struct TileCaptions
{
    std::string_view title;
    std::array<std::string_view, 4> knobs;
};

using PageCaptions = std::array<TileCaptions, 3>;

// The page a raw pageNum value shows: its integer part when that is 1 to 7,
// otherwise page 1.
int pageToShow (float rawPageNum) noexcept;

// The three lower tiles' words on a page; any page outside 1..7 reads as page 1.
const PageCaptions& captionsForPage (int page) noexcept;

void paintSkin (juce::Graphics&);
void paintTitleOverlay (juce::Graphics&, const EmbeddedFont&);
void paintUpperEngineCaptions (juce::Graphics&, const EmbeddedFont&);
void paintGlobalCaptions (juce::Graphics&, const EmbeddedFont&);
void paintPageCaptions (juce::Graphics&, const EmbeddedFont&, int page);

// Every layer of the window for a page, in order.
void paintWindowLayers (juce::Graphics&, const EmbeddedFont&, int page);

// The engine settings popup's white panel with its close mark, in window
// coordinates; the rest stays transparent.
void paintPopupPanel (juce::Graphics&);

// The standalone application's icon: the title's mark on the window's dark
// panel, a rounded square filling `size` x `size` pixels, transparent beyond
// its corners.
void paintIcon (juce::Graphics&, float size);

} // namespace grumvale::artwork
