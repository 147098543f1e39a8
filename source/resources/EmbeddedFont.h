#pragma once

#include <juce_graphics/juce_graphics.h>

namespace grumvale
{

// The design's text face, decoded from the module's own bytes. Hold it through
// `juce::SharedResourcePointer<EmbeddedFont>`: every window and look-and-feel
// of the process then shares one typeface, created when the first one needs
// it and released with the last.
class EmbeddedFont
{
public:
    EmbeddedFont();

    const juce::Typeface::Ptr& typeface() const noexcept { return face; }

    // The face at a pixel height, with optional extra kerning.
    juce::Font withHeight (float height, float extraKerning = 0.0f) const;

private:
    juce::Typeface::Ptr face;
};

} // namespace grumvale
