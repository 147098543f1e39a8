#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "ParameterHolder.h"

#include "state/StateBlob.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>

namespace
{
using Values = std::array<float, grumvale::numParameters>;

Values valuesOf (const juce::AudioProcessorValueTreeState& parameters)
{
    Values values {};
    for (int i = 0; i < grumvale::numParameters; ++i)
        values[(size_t) i] = parameters.getRawParameterValue (grumvale::parameterIdString (i))->load();
    return values;
}

// Only PARAM children with a known ID, each at most once, holding nothing but
// the ID and a number in range: nothing else may reach replaceState.
void expectSanitised (const juce::XmlElement& root)
{
    fuzz::expect (root.hasTagName ("PARAMS"), "an accepted blob holds a parameter tree");

    std::bitset<grumvale::numParameters> seen;
    for (const auto* child : root.getChildIterator())
    {
        fuzz::expect (child->hasTagName ("PARAM"), "only PARAM elements are let through");
        const int index = grumvale::parameterIndex (child->getStringAttribute ("id").toStdString());
        fuzz::expect (index >= 0, "only known parameter IDs are let through");
        fuzz::expect (! seen[(size_t) index], "each parameter is let through at most once");
        seen.set ((size_t) index);
        fuzz::expect (child->getNumAttributes() == (child->hasAttribute ("value") ? 2 : 1)
                          && child->getNumChildElements() == 0,
                      "a PARAM keeps nothing but its ID and value");

        // The tree holds floats: a clamped value written with a double's
        // digits may lie a hair outside a float bound and still be that bound.
        if (child->hasAttribute ("value"))
        {
            const auto value = grumvale::parseFiniteNumber (child->getStringAttribute ("value"));
            fuzz::expect (value.has_value() && fuzz::isUsableValue (index, (float) *value),
                          "values let through are finite numbers in range");
        }
    }
}

// What the processor does with a blob the reader accepts.
Values restore (juce::AudioProcessorValueTreeState& parameters, const juce::XmlElement& state)
{
    parameters.replaceState (juce::ValueTree::fromXml (state));
    const auto values = valuesOf (parameters);
    for (int i = 0; i < grumvale::numParameters; ++i)
        fuzz::expect (fuzz::isUsableValue (i, values[(size_t) i]), "a restored parameter is finite and in range");
    return values;
}
} // namespace

int fuzz::stateBlob (const std::uint8_t* data, std::size_t size)
{
    static ParameterHolder holder;
    auto& parameters = holder.parameters;

    // Every input starts from the defaults, so that a finding replays alone.
    parameters.replaceState (juce::ValueTree (parameters.state.getType()));

    const auto length = (int) std::min (size, (std::size_t) std::numeric_limits<int>::max());
    const auto state = grumvale::readStateBlob (data, length, parameters).tree;
    if (state == nullptr)
        return 0;

    expectSanitised (*state);
    const auto restored = restore (parameters, *state);

    // The host saves the restored session; reading that back gives it again.
    juce::MemoryBlock saved;
    grumvale::writeStateBlob (parameters.copyState(), saved);
    const auto reread = grumvale::readStateBlob (saved.getData(), (int) saved.getSize(), parameters);
    expect (reread.tree != nullptr, "a saved session reads back");
    expect (! reread.fromNewerVersion, "a saved session is in this build's format");
    expect (restore (parameters, *reread.tree) == restored, "a saved session reads back to the same values");
    return 0;
}
