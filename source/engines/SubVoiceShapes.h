#pragma once

#include <array>

namespace grumvale
{

// The Sub Engine's five waveforms as functions of the oscillator phase
// (radians, 0..2pi), each with peak at most 1 and the phase's frequency as
// fundamental. A switch between them crossfades so that a playing note does
// not click.
class SubVoiceShapes
{
public:
    enum Shape
    {
        sine,
        wavefoldedSine,
        triangle,
        lowPassedSquare,
        lowPassedSaw,
        numShapes
    };

    SubVoiceShapes();

    float value (int shape, float phase) const noexcept;

private:
    static constexpr int tableSize = 2048;
    using Table = std::array<float, tableSize + 1>;  // one guard point for interpolation

    float lookup (const Table& table, float phase) const noexcept;

    Table squareTable {}, sawTable {};
};

} // namespace grumvale
