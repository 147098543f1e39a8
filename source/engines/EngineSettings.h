#pragma once

#include "state/ValueRanges.h"

#include <algorithm>

namespace grumvale::engine
{

// Conversions every engine applies to the values it is given.
inline float clampGainDb (float db) noexcept { return std::clamp (db, -maxGainDb, maxGainDb); }
inline float mixFromPercent (float percent) noexcept { return std::clamp (percent / 100.0f, 0.0f, 1.0f); }

// An engine takes part in a block only above this mix.
inline constexpr float activeMixThreshold = 0.005f;

// Switches (bypass, polarity, an engine waking or going to sleep, a change of
// layers or waveform) crossfade over this long instead of stepping.
inline constexpr double switchFadeSeconds = 0.01;

// Continuous values (gains, mixes, depths, rates, the split frequency) glide
// to a new value over this long: hosts hand over automation once a block, and
// a step at every block boundary would be heard as a staircase of clicks.
inline constexpr double parameterGlideSeconds = 0.02;

} // namespace grumvale::engine
