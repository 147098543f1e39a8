#include "FuzzTargets.h"

// Each libFuzzer executable is this file with GRUMVALE_FUZZ_ENTRY naming its
// target's entry point.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return GRUMVALE_FUZZ_ENTRY (data, size);
}
