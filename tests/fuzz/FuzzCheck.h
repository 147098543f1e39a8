#pragma once

#include "state/ParameterTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzz
{

// A broken promise names itself and aborts: libFuzzer keeps the input as a
// crash, and the corpus runner's test fails with the file it was reading.
inline void expect (bool holds, const char* promise)
{
    if (holds)
        return;

    std::fprintf (stderr, "fuzz finding: %s\n", promise);
    std::abort();
}

// What every reader promises about a value it lets through.
inline bool isUsableValue (int index, double value)
{
    const auto& spec = grumvale::parameterTable[(size_t) index];
    return std::isfinite (value) && value >= spec.minimum && value <= spec.maximum;
}

// What the render tool promises on top: a choice, switch or integer is set to
// a whole number, never rounded.
inline bool isWholeWhereItMustBe (int index, float value)
{
    return grumvale::parameterTable[(size_t) index].kind == grumvale::ParameterKind::floating
           || std::floor (value) == value;
}

} // namespace fuzz
