#pragma once

namespace grumvale
{

// Every gain parameter spans -24 to +24 dB, and the engines hold a gain they
// are given to the same span.
inline constexpr float maxGainDb = 24.0f;

} // namespace grumvale
