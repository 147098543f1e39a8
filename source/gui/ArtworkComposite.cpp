/*
 * Caches the window's static artwork for one page and pixel scale in one image and draws it
 * stretched over the window; a new page or scale renders it again and counts the render.
 */
#include "gui/ArtworkComposite.h"

#include "layout/WindowLayout.h"
#include "resources/Artwork.h"

namespace grumvale
{

const juce::Image& ArtworkComposite::imageFor (int page, float pixelScale)
{
    // Whole pixels at any scale; the skin is opaque, so the picture needs no alpha.
    const float scale = juce::jlimit (0.25f, 8.0f, pixelScale);
    if (image.isValid() && page == cachedPage && scale == cachedScale)
        return image;

    image = juce::Image (juce::Image::RGB, juce::roundToInt (layout::windowWidth * scale),
                         juce::roundToInt (layout::windowHeight * scale), false);
    {
        // The Graphics lives only in this block, so the drawing is finished before the image is
        // cached and returned.
        juce::Graphics g (image);
        // Scaling by the rounded image size over the window size fills the image exactly despite
        // that rounding.
        g.addTransform (juce::AffineTransform::scale ((float) image.getWidth() / (float) layout::windowWidth,
                                                      (float) image.getHeight() / (float) layout::windowHeight));
        artwork::paintWindowLayers (g, face, page);
    }

    cachedPage = page;
    cachedScale = scale;
    ++renders;
    return image;
}

void ArtworkComposite::draw (juce::Graphics& g, int page)
{
    const auto& picture = imageFor (page, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.drawImage (picture, { 0.0f, 0.0f, (float) layout::windowWidth, (float) layout::windowHeight },
                 juce::RectanglePlacement::stretchToFit);
}

} // namespace grumvale
