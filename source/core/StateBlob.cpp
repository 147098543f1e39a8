#include "core/StateBlob.h"

#include "core/ParameterTable.h"

#include <bitset>
#include <charconv>
#include <cmath>
#include <optional>

namespace grumvale
{

namespace
{
const juce::Identifier paramTag { "PARAM" };
const juce::Identifier idAttribute { "id" };
const juce::Identifier valueAttribute { "value" };

// Locale-independent and strict: trailing junk, empty text and numbers beyond
// float range are all "not a number" here.
std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    double value = 0.0;
    const auto* end = utf8.data() + utf8.size();
    const auto [ptr, ec] = std::from_chars (utf8.data(), end, value);

    if (ec != std::errc() || ptr != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

void sanitiseParameterElements (juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameters)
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

            if (child->hasAttribute (valueAttribute.toString()))
            {
                const float current = parameters.getRawParameterValue (parameterIdString (index))->load();
                const auto parsed = parseFiniteNumber (child->getStringAttribute (valueAttribute.toString()));
                child->setAttribute (valueAttribute, sanitisedPlainValue (index, parsed.value_or (current), current));
            }
        }

        child = next;
    }
}
} // namespace

void writeStateBlob (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes,
                                                 const juce::AudioProcessorValueTreeState& parameters)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return nullptr;

    sanitiseParameterElements (*xml, parameters);
    return xml;
}

} // namespace grumvale
