#pragma once

#include <cstddef>
#include <cstdint>

// The entry points shared by the libFuzzer executables and the corpus runner.
// Each takes one input as bytes, hands it to a reader of outside input the way
// the plug-in or the render tool receives it, and aborts (through `expect`)
// when the reader breaks one of its promises. A return of 0 is libFuzzer's
// "input processed".
namespace fuzz
{

using Entry = int (*) (const std::uint8_t* data, std::size_t size);

// A preset file, through the window's reader and the render tool's strict one.
int presetFile (const std::uint8_t* data, std::size_t size);

// A host state blob, through the reader the processor restores sessions with.
int stateBlob (const std::uint8_t* data, std::size_t size);

// A render tool command line, one argument a line.
int renderArguments (const std::uint8_t* data, std::size_t size);

} // namespace fuzz
