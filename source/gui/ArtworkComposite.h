#pragma once

#include "resources/EmbeddedFont.h"

#include <juce_graphics/juce_graphics.h>

namespace grumvale
{

// The window's static layers for one page, rendered once into an image of
// the window's size at the display's pixel scale. A paint only blits it; the
// vector drawing runs again only when the page or the pixel scale changes.
class ArtworkComposite
{
public:
    explicit ArtworkComposite (const EmbeddedFont& designFace)
        : face (designFace)
    {
    }

    // Draws the layers for `page` over the whole window (logical coordinates).
    void draw (juce::Graphics&, int page);

    // The cached picture for a page at a pixel scale, rendered if stale.
    const juce::Image& imageFor (int page, float pixelScale);

    int renderCount() const noexcept { return renders; }

private:
    const EmbeddedFont& face;
    juce::Image image;
    int cachedPage = 0;
    float cachedScale = 0.0f;
    int renders = 0;
};

} // namespace grumvale
