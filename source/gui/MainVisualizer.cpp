/*
 * Draws a spectrum analyser over a log frequency grid from 20 Hz to 20 kHz. Each tick reads the
 * input and output spectra from metering, runs each through a HeldSpectrum that holds peaks and
 * lets them fall, and asks for a repaint only when something visible changed. paint then draws the
 * grid, the 0 dB line and the two held curves, placing bins by the sample rate that tick stored;
 * until that rate is known, no curves are drawn. When the output barely differs from the input,
 * the output curve is drawn from the input's peaks.
 */
#include "gui/MainVisualizer.h"

#include <algorithm>
#include <cmath>

namespace grumvale
{

namespace
{
constexpr float lowestHz = 20.0f, highestHz = 20000.0f;
constexpr std::array<int, 10> gridFrequencies { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
constexpr int levelGridLines = 7; // every 10 dB from -10 to 60
// Mean absolute gap per bin, in dB, above which the output counts as different from the input.
constexpr float differenceThresholdDb = 0.1f;

const juce::Colour gridColour { 0xff2a2a2a };
const juce::Colour captionColour { 0xff666666 };
const juce::Colour zeroDbColour { 0xff444444 };
const juce::Colour outputCurveColour { 0x66ff0000 };
const juce::Colour inputCurveColour { 0x66ffffff };
const juce::Colour borderColour { 0xff333333 };

// Log-spaced x: 200 Hz at width 300 gives (log10 200 - log10 20) / 3 * 300 = 100. Frequencies
// outside the range pin to the edges.
float xOf (float hz, float width) noexcept
{
    static const float lowestLog = std::log10 (lowestHz);
    static const float decades = std::log10 (highestHz) - lowestLog;
    return (std::log10 (std::clamp (hz, lowestHz, highestHz)) - lowestLog) / decades * width;
}

// Linear in dB: lowestDb maps to the bottom edge and highestDb to the top, and values beyond them
// pin to the edges.
float yOf (float db, float height) noexcept
{
    const float clamped = std::clamp (db, MainVisualizer::lowestDb, MainVisualizer::highestDb);
    return height
           - (clamped - MainVisualizer::lowestDb) / (MainVisualizer::highestDb - MainVisualizer::lowestDb) * height;
}

// Built once: values below 1000 stay as they are, larger ones become whole thousands with k, so
// 2000 becomes 2k.
const std::array<juce::String, gridFrequencies.size()>& captions()
{
    static const auto texts = []
    {
        std::array<juce::String, gridFrequencies.size()> result;
        for (size_t i = 0; i < gridFrequencies.size(); ++i)
        {
            const int hz = gridFrequencies[i];
            result[i] = hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
        }
        return result;
    }();
    return texts;
}

float meanDifference (const float* a, const float* b, int count) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += std::abs (a[i] - b[i]);
    return sum / (float) count;
}
} // namespace

//==============================================================================
const float HeldSpectrum::fallPerTickDb = 20.0f * std::log10 (0.95f);

// Peaks start at the analyser floor, so the first frame raises every bin. The fall step is 20 *
// log10 0.95, about -0.45 dB per tick, an amplitude drop of 5 %.
HeldSpectrum::HeldSpectrum() noexcept { peaks.fill (SpectrumAnalyzer::floorDb); }

// A louder bin jumps up and restarts its hold count; a held bin waits while the count runs down;
// after that it falls one step per tick but never below the current value. Non-finite input counts
// as the floor.
bool HeldSpectrum::follow (const float* current, float lowestDb, float highestDb) noexcept
{
    bool moved = false;

    for (size_t k = 0; k < peaks.size(); ++k)
    {
        const float value = std::isfinite (current[k]) ? current[k] : SpectrumAnalyzer::floorDb;
        const float before = peaks[k];

        if (value > peaks[k])
        {
            peaks[k] = value;
            hold[k] = holdTicks;
        }
        else if (hold[k] >= 1)
            --hold[k];
        else
            peaks[k] = std::max (value, peaks[k] + fallPerTickDb);

        // Only movement inside the drawn range counts, so peaks rising or falling beyond it
        // trigger no repaint.
        moved = moved || std::clamp (before, lowestDb, highestDb) != std::clamp (peaks[k], lowestDb, highestDb);
    }

    return moved;
}

//==============================================================================
MainVisualizer::MainVisualizer()
    : AnimatedComponent (16)
{
}

bool MainVisualizer::tick()
{
    if (metering == nullptr)
        return false;

    metering->readInputSpectrum (inputSpectrum.data());
    metering->readOutputSpectrum (outputSpectrum.data());

    const bool inputMoved = inputPeaks.follow (inputSpectrum.data(), lowestDb, highestDb);
    const bool outputMoved = outputPeaks.follow (outputSpectrum.data(), lowestDb, highestDb);
    const bool differs = meanDifference (inputSpectrum.data(), outputSpectrum.data(), HeldSpectrum::numBins)
                         > differenceThresholdDb;
    const double rate = metering->getSampleRate();

    // Output peaks matter only while the output differs, since otherwise its curve is drawn from
    // the input's peaks; no movement counts before a sample rate is known.
    const bool curvesMoved = rate > 0.0 && (inputMoved || (differs && outputMoved));
    const bool changed = curvesMoved || differs != outputDiffers || rate != sampleRate;

    outputDiffers = differs;
    sampleRate = rate;
    return changed;
}

void MainVisualizer::paint (juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();

    paintGrid (g, width, height);

    g.setColour (zeroDbColour);
    const float zeroDbY = yOf (0.0f, height);
    g.drawLine (0.0f, zeroDbY, width, zeroDbY, 1.0f);

    if (sampleRate > 0.0)
    {
        // The output curve goes first, so the input curve lies over it.
        strokeCurve (g, outputDiffers ? outputPeaks : inputPeaks, outputCurveColour, width, height);
        strokeCurve (g, inputPeaks, inputCurveColour, width, height);
    }

    g.setColour (borderColour);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

void MainVisualizer::paintGrid (juce::Graphics& g, float width, float height) const
{
    g.setColour (gridColour);
    for (int i = 0; i <= levelGridLines; ++i)
    {
        // levelGridLines + 1 lines, the first and last on the top and bottom edges.
        const float y = (float) i * height / (float) levelGridLines;
        g.drawLine (0.0f, y, width, y, 0.5f);
    }
    for (int hz : gridFrequencies)
    {
        const float x = xOf ((float) hz, width);
        g.drawLine (x, 0.0f, x, height, 0.5f);
    }

    g.setColour (captionColour);
    g.setFont (9.0f);
    // The outermost lines sit on the edges: their captions move inside.
    const auto inside = juce::Rectangle<int> (0, 0, (int) width, (int) height).reduced (3, 0);
    for (size_t i = 0; i < gridFrequencies.size(); ++i)
    {
        const juce::Rectangle<int> box ((int) (xOf ((float) gridFrequencies[i], width) - 20.0f), (int) (height - 15.0f),
                                        40, 12);
        const auto placed = box.constrainedWithin (inside);
        // A caption pushed right by the left edge is left-justified and one pushed left is
        // right-justified, so its text stays against its line.
        const auto justification = placed.getX() > box.getX()   ? juce::Justification::centredLeft
                                   : placed.getX() < box.getX() ? juce::Justification::centredRight
                                                                : juce::Justification::centred;
        g.drawText (captions()[i], placed, justification, true);
    }
}

// A Catmull-Rom spline through the 512 points; point i stands for i/512 of
// the Nyquist frequency, the frequency of its spectrum slot.
void MainVisualizer::strokeCurve (juce::Graphics& g, const HeldSpectrum& values, juce::Colour colour, float width,
                                  float height)
{
    const double nyquist = sampleRate * 0.5;
    const int last = HeldSpectrum::numBins - 1;

    // At 48 kHz, bin 1 sits at 24000 / 512 = 46.875 Hz, while bin 0 at 0 Hz pins to the left edge.
    for (int i = 0; i <= last; ++i)
        points[(size_t) i] = { xOf ((float) (i * nyquist / HeldSpectrum::numBins), width), yOf (values[i], height) };

    const auto at = [this, last] (int i) { return points[(size_t) std::clamp (i, 0, last)]; };

    curve.clear();
    curve.startNewSubPath (at (0));
    // Each segment's Bézier controls are the Catmull-Rom tangents divided by six; the clamping in
    // at lets the end points stand in for their missing neighbours.
    for (int i = 0; i < last; ++i)
        curve.cubicTo (at (i) + (at (i + 1) - at (i - 1)) / 6.0f, at (i + 1) - (at (i + 2) - at (i)) / 6.0f,
                       at (i + 1));

    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.0f));
}

} // namespace grumvale
