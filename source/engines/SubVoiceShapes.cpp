/*
 * Supplies five waveforms by phase: the sine, folded sine and triangle are computed directly,
 * while the square and saw are read by linear interpolation from tables summed from twelve
 * rolled-off harmonics. The constructor fills those tables before it measures every shape's
 * fundamental through value(), which reads them, so that order must stay.
 */
#include "engines/SubVoiceShapes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace grumvale
{

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr int numHarmonics = 12;

// A gentle two-pole roll-off from the third harmonic on: the shapes keep
// their character in the first few harmonics and stay band-limited (the
// voice never exceeds 62 Hz, so 12 harmonics sit below 750 Hz at any rate).
double rollOff (int harmonic)
{
    // Harmonic 3 keeps half its series amplitude and harmonic 12 one seventeenth.
    const double x = harmonic / 3.0;
    return 1.0 / (1.0 + x * x);
}

template <typename Table, typename Amplitude>
void fillAdditive (Table& table, Amplitude amplitude)
{
    // size is 2048 for a 2049-point table: the loop writes phases 0 to 2pi inclusive, so the guard
    // point repeats the first point. Dividing by the summed wave's own peak then makes that peak
    // exactly 1 whatever the harmonic weights.
    const int size = (int) table.size() - 1;
    double peak = 0.0;
    std::array<double, 2049> raw {};

    for (int i = 0; i <= size; ++i)
    {
        const double phase = twoPi * i / size;
        double sum = 0.0;
        for (int n = 1; n <= numHarmonics; ++n)
            sum += amplitude (n) * rollOff (n) * std::sin (n * phase);
        raw[(size_t) i] = sum;
        peak = std::max (peak, std::abs (sum));
    }

    for (int i = 0; i <= size; ++i)
        table[(size_t) i] = (float) (raw[(size_t) i] / peak);
}
} // namespace

SubVoiceShapes::SubVoiceShapes()
{
    static_assert (tableSize + 1 == 2049);
    fillAdditive (squareTable, [] (int n) { return n % 2 == 1 ? 1.0 / n : 0.0; });
    fillAdditive (sawTable, [] (int n) { return (n % 2 == 1 ? 1.0 : -1.0) / n; });

    for (int shape = 0; shape < numShapes; ++shape)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < tableSize; ++i)
        {
            const double phase = twoPi * i / tableSize;
            const double v = value (shape, (float) phase);
            re += v * std::cos (phase);
            im += v * std::sin (phase);
        }
        // One period's correlation with cos and sin; twice its magnitude over the point count is
        // the fundamental's amplitude, 1 for the sine.
        fundamentals[(size_t) shape] = (float) (2.0 * std::hypot (re, im) / tableSize);
    }
}

float SubVoiceShapes::lookup (const Table& table, float phase) const noexcept
{
    const float position = phase * (float) (tableSize / twoPi);
    // Clamping to tableSize - 1 keeps index + 1 within the guard point; a phase of exactly 2pi
    // reads index 2047 with fraction 1, which is the guard point.
    const int index = std::clamp ((int) position, 0, tableSize - 1);
    const float frac = position - (float) index;
    return table[(size_t) index] + frac * (table[(size_t) index + 1] - table[(size_t) index]);
}

float SubVoiceShapes::value (int shape, float phase) const noexcept
{
    switch (shape)
    {
        case wavefoldedSine: return std::sin (2.0f * std::sin (phase));
        // asin of sin folds the phase into a triangle between -pi/2 and pi/2, which the factor
        // scales to -1 to 1.
        case triangle: return 0.63661977f * std::asin (std::sin (phase));
        case lowPassedSquare: return lookup (squareTable, phase);
        case lowPassedSaw: return lookup (sawTable, phase);
        case sine:
        default: return sinf (phase);
    }
}

} // namespace grumvale
