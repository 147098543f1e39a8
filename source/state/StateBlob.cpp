#include "state/StateBlob.h"

#include "state/ParameterTable.h"
#include "state/StateFormat.h"
#include "state/UntrustedXml.h"
#include "state/Utf8.h"

#include <bitset>

namespace grumvale
{

namespace
{
const juce::Identifier paramTag { "PARAM" };
const juce::Identifier idAttribute { "id" };
const juce::Identifier valueAttribute { "value" };

// The IDs of the PARAM elements kept.
std::bitset<numParameters> sanitiseParameterElements (juce::XmlElement& root,
                                                      const juce::AudioProcessorValueTreeState& parameters)
{
    std::bitset<numParameters> seen;

    for (auto* child = root.getFirstChildElement(); child != nullptr;)
    {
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

            // Only the checked ID and value go on: the tree takes the first of
            // repeated attributes but saves the last, and reads "base64:"
            // ones as values too.
            const bool hasValue = child->hasAttribute (valueAttribute.toString());
            const auto valueText = child->getStringAttribute (valueAttribute.toString());
            child->removeAllAttributes();
            child->deleteAllChildElements();
            child->setAttribute (idAttribute, parameterIdString (index));

            if (hasValue)
            {
                const float current = parameters.getRawParameterValue (parameterIdString (index))->load();
                const auto parsed = parseFiniteNumber (valueText);
                child->setAttribute (valueAttribute, sanitisedPlainValue (index, parsed.value_or (current), current));
            }
        }

        child = next;
    }
    return seen;
}

// The tree gives a parameter the state does not name its default; one added
// since the state was saved gets the value that keeps the session's sound.
void addParametersTheStatePredates (juce::XmlElement& root, const std::bitset<numParameters>& named)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterTable[(size_t) i];
        if (named[(size_t) i] || spec.valueWhenAbsent() == spec.defaultValue)
            continue;

        auto* element = root.createNewChildElement (paramTag.toString());
        element->setAttribute (idAttribute, parameterIdString (i));
        element->setAttribute (valueAttribute, spec.valueWhenAbsent());
    }
}

// Whether the text getXmlFromBinary would parse is safe to hand to JUCE's
// parser: canonical UTF-8, and the checks a preset file gets. A host restores
// whatever blob its project holds, and a crash there takes the whole session
// down.
bool isSafeToParse (const void* data, int sizeInBytes)
{
    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0)
        return true; // getXmlFromBinary parses nothing

    const auto* bytes = static_cast<const char*> (data) + 8;
    const auto length = juce::jmin (sizeInBytes - 8, declared);
    if (! utf8::isCanonical (bytes, length))
        return false;

    const auto text = juce::String::fromUTF8 (bytes, length);
    return ! untrustedxml::declaresDocumentType (text) && ! untrustedxml::hasProcessingInstructions (text)
           && ! untrustedxml::hasOpenReference (text)
           && untrustedxml::nestingDepth (text) <= untrustedxml::deepestNesting;
}
} // namespace

void writeStateBlob (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    if (const auto xml = state.createXml())
    {
        stateformat::stampCurrentVersion (*xml);
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
    }
}

RestoredState readStateBlob (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters)
{
    if (data == nullptr || sizeInBytes <= 8 || ! isSafeToParse (data, sizeInBytes))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return {};

    // The writer stamps the version afresh; the tree never holds it.
    const auto version = stateformat::versionOf (*xml);
    xml->removeAttribute (stateformat::versionAttribute);

    addParametersTheStatePredates (*xml, sanitiseParameterElements (*xml, parameters));
    return { std::move (xml), stateformat::isNewerThanThisBuild (version) };
}

} // namespace grumvale
