#pragma once

#include <juce_core/juce_core.h>

// Bytes from outside as text that JUCE's strings handle safely. JUCE accepts
// UTF-8 that is well formed but not in its shortest form (an overlong
// encoding), then sizes a copy by the shorter form and writes the longer one
// past its end; malformed UTF-8 makes it step past the end of the text.
namespace grumvale::utf8
{

// Well formed, shortest form, no surrogates, nothing above U+10FFFF.
bool isCanonical (const char* bytes, int size);

// Each byte as the character of that number, up to a zero byte.
juce::String latin1 (const char* bytes, int size);

// A file's bytes: UTF-16 with its byte order mark and canonical UTF-8 (with
// or without a mark) as JUCE reads them, anything else as Latin-1.
juce::String fileText (const void* data, int size);

} // namespace grumvale::utf8
