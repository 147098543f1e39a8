#pragma once

#include <juce_core/juce_core.h>

// Checks on XML text from outside (preset files, host state blobs), made before
// JUCE parses it. JUCE's parser descends once per nesting level and expands a
// document type's entities by calling itself, so a short text of nested tags,
// or an entity that names itself, exhausts the stack before any later check
// could run.
namespace grumvale::untrustedxml
{

// Presets and states never declare one.
bool declaresDocumentType (const juce::String& text);

// Any beyond the leading XML declaration: JUCE's parser loops forever on one
// followed by text inside an element, and presets and states hold none.
bool hasProcessingInstructions (const juce::String& text);

// An "&" that no ";" closes: JUCE's parser steps past the end of a text that
// ends inside a character reference. Well-formed XML holds none.
bool hasOpenReference (const juce::String& text);

// How deep elements nest, read without building anything. Quoted attribute
// values, comments and declarations do not count.
int nestingDepth (const juce::String& text);

// A preset or a state is a root with one level of children; a little room for
// anything a writer might wrap around the values.
inline constexpr int deepestNesting = 8;

} // namespace grumvale::untrustedxml
