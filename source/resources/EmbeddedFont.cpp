#include "resources/EmbeddedFont.h"

#include "BinaryData.h"

namespace grumvale
{

EmbeddedFont::EmbeddedFont()
    : face (juce::Typeface::createSystemTypefaceFor (BinaryData::DMSans_400Regular_ttf,
                                                     (size_t) BinaryData::DMSans_400Regular_ttfSize))
{
}

juce::Font EmbeddedFont::withHeight (float height, float extraKerning) const
{
    // A module that failed to decode its font still draws text, in the default face.
    juce::Font font = face != nullptr ? juce::Font (face) : juce::Font();
    return font.withHeight (height).withExtraKerningFactor (extraKerning);
}

} // namespace grumvale
