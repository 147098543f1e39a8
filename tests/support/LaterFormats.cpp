/*
 * Builds saved state that looks as if a later format wrote it. markAsLater stamps the given
 * version on the root and adds a PARAM child for unknownParameter with value 7, on top of this
 * build's own output. stateBlob goes through getStateInformation and JUCE's binary XML wrapper,
 * while presetFile writes the parameter tree as plain XML text.
 */
#include "support/LaterFormats.h"

#include "state/StateFormat.h"

namespace laterformat
{

namespace
{
void markAsLater (juce::XmlElement& root, const juce::String& version)
{
    root.setAttribute (grumvale::stateformat::versionAttribute, version);
    auto* unknown = root.createNewChildElement ("PARAM");
    unknown->setAttribute ("id", unknownParameter);
    unknown->setAttribute ("value", 7.0);
}
} // namespace

juce::MemoryBlock stateBlob (grumvale::GrumvaleAudioProcessor& processor, const juce::String& version)
{
    juce::MemoryBlock current;
    processor.getStateInformation (current);
    auto xml = juce::AudioProcessor::getXmlFromBinary (current.getData(), (int) current.getSize());
    jassert (xml != nullptr);

    markAsLater (*xml, version);
    // A root attribute this build never writes.
    xml->setAttribute ("subEngineDriveMode", "tape");
    // Parameters are appended, so the A/B slot's list grows at its end.
    xml->setAttribute ("abWaiting", xml->getStringAttribute ("abWaiting") + " 0.2500000");

    juce::MemoryBlock later;
    juce::AudioProcessor::copyXmlToBinary (*xml, later);
    return later;
}

juce::File presetFile (grumvale::GrumvaleAudioProcessor& processor, const juce::File& file, const juce::String& version)
{
    auto xml = processor.parameters.copyState().createXml();
    markAsLater (*xml, version);
    file.replaceWithText (xml->toString());
    return file;
}

} // namespace laterformat
