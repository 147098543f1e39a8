#pragma once

#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

// Preset files: the parameter tree as XML text with the extension ".grmv".
// Files come from anywhere, so reading treats them as untrusted: a bounded
// read, parsing from text (no external entity is ever opened), no DOCTYPE,
// and a fresh set of values that keeps only known parameters with finite
// values clamped to their ranges.
namespace grumvale::presetfile
{

inline constexpr const char* extension = ".grmv";
inline constexpr juce::int64 maxBytes = 1 << 20;

// A plain value for every parameter, in table order; parameters the preset
// does not name hold their defaults, or the value they had before they existed.
using Values = std::array<float, numParameters>;

Values defaultValues();

// What a preset that names no parameter at all would set.
Values valuesWhenAbsent();

inline constexpr const char* paramTag = "PARAM";

// A preset's root element, checked as far as its name, or nothing, with the
// reason in `whyNot`.
std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text, juce::String& whyNot);

// The same for a file: its name must end in ".grmv" and it may hold at most 1 MiB.
std::unique_ptr<juce::XmlElement> readDocument (const juce::File&, juce::String& whyNot);

struct Preset
{
    Values values;
    // A later Grumvale wrote it: parameters this build lacks were left out.
    bool fromNewerVersion = false;
};

// What a preset's text describes, or nothing, with the reason in `whyNot`.
std::optional<Preset> parse (const juce::String& text, juce::String& whyNot);

// What a preset file describes.
std::optional<Preset> read (const juce::File&, juce::String& whyNot);

// The file with ".grmv" added unless its name already ends so (in any case).
juce::File withExtension (const juce::File&);

// Writes the tree's state as a preset in the current format, replacing the
// file only once the whole text is written.
juce::Result write (const juce::ValueTree& state, const juce::File&);

} // namespace grumvale::presetfile
