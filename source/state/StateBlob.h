#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace grumvale
{

// The host state blob: "VC2!", the XML length, the parameter tree as XML (its
// root stamped with the format version) and a final zero byte.
void writeStateBlob (const juce::ValueTree& state, juce::MemoryBlock& destination);

struct RestoredState
{
    std::unique_ptr<juce::XmlElement> tree;
    // A later Grumvale wrote it: parameters this build lacks were left out.
    bool fromNewerVersion = false;
};

// The parameter tree held by a blob, its format version taken off, or a null
// tree when the blob is not one of ours (text that is not canonical UTF-8, a
// document type, processing instructions or deep nesting included). PARAM
// elements without a known ID are dropped, the others keep only their ID and
// value; values are clamped into their range, and a value that is not a
// finite number is replaced by the parameter's current value. A parameter
// added since the blob was saved gets the value it had before it existed,
// where that differs from its default.
RestoredState readStateBlob (const void* data, int sizeInBytes, const juce::AudioProcessorValueTreeState& parameters);

} // namespace grumvale
