#pragma once

#include "state/ParameterTable.h"

#include <array>
#include <string_view>

namespace grumvale
{

struct EngineSet;

// What each parameter of the table drives: the engine setter the parameter
// pull calls when its value changes, whether a change needs parts built off
// the audio thread, and its row in its engine's settings popup. The rows are
// in popup order within each engine; every parameter has exactly one.
struct ParameterBinding
{
    using EngineSetter = void (*) (EngineSet&, float) noexcept;

    std::string_view id;
    EngineSetter apply = nullptr;   // none: the stages around the engines read it every block
    bool needsRebuild = false;      // oversampling and the Bass Stack's shifters
    std::string_view popupLabel {}; // empty: not in a popup
};

const std::array<ParameterBinding, numParameters>& parameterBindings() noexcept;

} // namespace grumvale
