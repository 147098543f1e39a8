/*
 * Moves values between the live parameters and an array of their normalised values, looked up by
 * table index through each parameter's ID string; applying and comparing can leave out the page
 * parameter.
 */
#include "state/ParameterSnapshot.h"

namespace grumvale
{

ParameterSnapshot takeSnapshot (const juce::AudioProcessorValueTreeState& parameters)
{
    ParameterSnapshot values {};
    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i] = parameters.getParameter (parameterIdString (i))->getValue();
    return values;
}

void applySnapshot (juce::AudioProcessorValueTreeState& parameters, const ParameterSnapshot& values, bool keepPage)
{
    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = parameters.getParameter (parameterIdString (i));
        // Values are compared exactly; a parameter already at the snapshot's value is skipped, so
        // it sends no gesture.
        if ((keepPage && i == indexOf ("pageNum")) || parameter->getValue() == values[(size_t) i])
            continue;
        // Each change gets its own begin and end gesture around the notifying set.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (values[(size_t) i]);
        parameter->endChangeGesture();
    }
}

bool differsBeyondPage (const ParameterSnapshot& first, const ParameterSnapshot& second)
{
    for (int i = 0; i < numParameters; ++i)
        if (i != indexOf ("pageNum") && first[(size_t) i] != second[(size_t) i])
            return true;
    return false;
}

} // namespace grumvale
