#pragma once

#include <array>
#include <cstddef>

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

    // The amplitude of a shape's fundamental; 1 for the sine.
    float fundamentalAmplitude (int shape) const noexcept { return fundamentals[(std::size_t) shape]; }

private:
    static constexpr int tableSize = 2048;
    using Table = std::array<float, tableSize + 1>; // one guard point for interpolation

    float lookup (const Table& table, float phase) const noexcept;

    Table squareTable {}, sawTable {};
    std::array<float, numShapes> fundamentals {};
};

} // namespace grumvale
