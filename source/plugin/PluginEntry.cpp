// Where the plug-in formats and the processor meet the window: the only file
// of the processor's side that knows the editor.

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

juce::AudioProcessorEditor* grumvale::GrumvaleAudioProcessor::createEditor()
{
    return new grumvale::GrumvaleAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new grumvale::GrumvaleAudioProcessor(); }
