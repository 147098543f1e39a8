// Replays a fuzz target's corpus through the normal build, so that every input
// the fuzzer ever kept, and every finding since fixed, stays a regression test
// without clang. Usage: grumvale-fuzz-corpus TARGET FOLDER...

#include "FuzzTargets.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <vector>

namespace
{
struct Target
{
    const char* name;
    fuzz::Entry entry;
};

constexpr Target targets[] = {
    { "preset-file", fuzz::presetFile },
    { "state-blob", fuzz::stateBlob },
    { "render-args", fuzz::renderArguments },
};
} // namespace

int main (int argc, char* argv[])
{
    const Target* target = nullptr;
    for (const auto& t : targets)
        if (argc >= 3 && juce::String (argv[1]) == t.name)
            target = &t;

    if (target == nullptr)
    {
        std::cerr << "usage: grumvale-fuzz-corpus preset-file|state-blob|render-args FOLDER...\n";
        return 2;
    }

    juce::Array<juce::File> inputs;
    for (int i = 2; i < argc; ++i)
    {
        // A folder gone or renamed must fail the test, not pass it with nothing run.
        auto found = juce::File (argv[i]).findChildFiles (juce::File::findFiles, true);
        if (found.isEmpty())
        {
            std::cerr << "no inputs in " << argv[i] << "\n";
            return 1;
        }
        found.sort();
        inputs.addArray (found);
    }

    for (const auto& input : inputs)
    {
        // Named before it runs, as libFuzzer does, so a crash points at its input.
        std::cerr << "Running: " << input.getFullPathName() << std::endl;

        juce::MemoryBlock bytes;
        if (! input.loadFileAsData (bytes))
        {
            std::cerr << "cannot read " << input.getFullPathName() << "\n";
            return 1;
        }
        // An exact-size copy, so reading past the input is reading past a buffer.
        const std::vector<std::uint8_t> data (static_cast<const std::uint8_t*> (bytes.getData()),
                                              static_cast<const std::uint8_t*> (bytes.getData()) + bytes.getSize());
        target->entry (data.data(), data.size());
    }

    std::cerr << inputs.size() << " inputs of " << target->name << ", no finding" << std::endl;
    return 0;
}
