/*
 * Serialises the parameter tree to JUCE's binary XML and reads it back. A blob whose root tag
 * differs from the tree's type is rejected. Otherwise the PARAM children are cleaned before the
 * caller sees them: foreign tags, unknown ids and repeated ids are removed, and values are
 * reparsed and passed through sanitisedPlainValue.
 */
#include "core/StateBlob.h"

#include "core/ParameterTable.h"

#include <bitset>

namespace grumvale
{

namespace
{
const juce::Identifier paramTag { "PARAM" };
const juce::Identifier idAttribute { "id" };
const juce::Identifier valueAttribute { "value" };

void sanitiseParameterElements (juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters)
{
    // Marks the indices already kept, so only the first PARAM element for each id survives.
    std::bitset<numParameters> seen;

    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
        // Taken before any removal, since removeChildElement with true deletes child.
        auto* next = child->getNextElement();
        const int index = child->hasTagName (paramTag.toString())
                              ? parameterIndex (child->getStringAttribute (idAttribute.toString()).toStdString())
                              : -1;

        if (index < 0 || seen[(size_t) index])
        {
            root.removeChildElement (child, true);
        }
        else
        {
            seen.set ((size_t) index);

            if (child->hasAttribute (valueAttribute.toString()))
            {
                const float current = parameters.getRawParameterValue (parameterIdString (index))->load();
                const auto parsed = parseFiniteNumber (child->getStringAttribute (valueAttribute.toString()));
                // An unparseable value falls back to the parameter's current value; an element
                // without a value attribute is kept as it is.
                child->setAttribute (valueAttribute, sanitisedPlainValue (index, parsed.value_or (current), current));
            }
        }

        child = next;
    }
}
} // namespace

void writeStateBlob (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    // createXml can return null; the destination is then left untouched.
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes,
                                                 const juce::AudioProcessorValueTreeState& parameters)
{
    // copyXmlToBinary prefixes a magic number and a length, 8 bytes together, so a blob of that
    // size or less holds no XML text.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return nullptr;

    sanitiseParameterElements (*xml, parameters);
    return xml;
}

} // namespace grumvale
