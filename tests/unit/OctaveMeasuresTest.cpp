// The measures the octave evaluation judges the Bass Stack by, held against
// layers whose faults are known.

#include "octaveeval/OctaveMeasures.h"
#include "octaveeval/OctaveSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0, twoPi = 6.283185307179586;

std::vector<float> tone (const octavesignals::PitchTrack& pitch, double ratio)
{
    return octavesignals::harmonicTone (pitch, rate, 0.2, ratio);
}

std::vector<double> partials (const std::vector<double>& fundamentals, double ratio)
{
    std::vector<double> all;
    for (double f : fundamentals)
        for (double p : octavesignals::partialsOf (f, ratio))
            all.push_back (p);
    return all;
}
} // namespace

// A flawless layer of a dyad reads near the window's floor; a tone between
// the partials reads at its share of the energy.
TEST (OctaveMeasures, OffPartialShareReadsWhatLiesBetweenThePartials)
{
    const int length = (int) (2.0 * rate);
    const struct
    {
        double root, upper, ratio;
    } dyads[] = { { 41.2, 61.7, 0.5 }, { 73.4, 98.0, 0.25 }, { 110.0, 220.0, 0.5 } };

    for (const auto& d : dyads)
    {
        SCOPED_TRACE (std::to_string (d.root) + " + " + std::to_string (d.upper) + " Hz at "
                      + std::to_string (d.ratio));
        auto layer = tone (octavesignals::steadyPitch (d.root, length), d.ratio);
        octavesignals::add (layer, tone (octavesignals::steadyPitch (d.upper, length), d.ratio));
        const auto expected = partials ({ d.root, d.upper }, d.ratio);
        EXPECT_LT (octavemeasures::offPartialShareDb (layer.data(), length, rate, expected, 15.0, 1000.0, 2.0), -80.0);

        // A stray tone at least 5 Hz from every partial, at a hundredth of the layer's power.
        double power = 0.0;
        for (float v : layer)
            power += (double) v * v / length;
        double strayHz = 100.0;
        while (std::any_of (expected.begin(), expected.end(), [&] (double p) { return std::abs (p - strayHz) < 5.0; }))
            strayHz += 0.5;
        const double amplitude = std::sqrt (2.0 * power / 99.0);
        for (int i = 0; i < length; ++i)
            layer[(size_t) i] += (float) (amplitude * std::sin (twoPi * strayHz * i / rate));
        EXPECT_NEAR (octavemeasures::offPartialShareDb (layer.data(), length, rate, expected, 15.0, 1000.0, 2.0), -20.0,
                     0.5);
    }
}

// Vibratos and slides, from the lowest notes up, one and two octaves down:
// a flawless layer reads in tune, one played 25 cents sharp reads 25 cents.
TEST (OctaveMeasures, PitchMeterReadsAnOffsetWhileThePitchMoves)
{
    const int length = (int) (1.6 * rate);
    const struct
    {
        const char* name;
        octavesignals::PitchTrack pitch;
    } cases[] = { { "vibrato on E1", octavesignals::vibrato (41.2, 6.0, 60.0, length, rate) },
                  { "vibrato on A2", octavesignals::vibrato (110.0, 6.0, 60.0, length, rate) },
                  { "slide up from E1", octavesignals::slide (41.2, 12.0, (int) rate, (int) (0.1 * rate), length) },
                  { "slide down to A1", octavesignals::slide (110.0, -12.0, (int) rate, (int) (0.1 * rate), length) } };

    for (const auto& c : cases)
        for (double ratio : { 0.5, 0.25 })
            for (double offsetCents : { 0.0, 25.0 })
            {
                SCOPED_TRACE (std::string (c.name) + " at " + std::to_string (ratio) + ", "
                              + std::to_string (offsetCents) + " cents");
                const auto layer = tone (c.pitch, ratio * std::pow (2.0, offsetCents / 1200.0));
                const octavemeasures::PitchDeviationMeter meter (layer.data(),
                                                                 octavesignals::cyclesOf (c.pitch, rate, ratio), rate);
                for (double t = 0.9; t <= 1.3; t += 0.025)
                    EXPECT_NEAR (meter.centsAt ((int) (t * rate)), offsetCents, 1.0) << "at " << t << " s";
            }
}

// A layer whose vibrato lags the input's by 10 ms is off by 16 cents rms;
// the meter, which reads over two of the layer's periods, sees most of it.
TEST (OctaveMeasures, PitchMeterSeesALaggingVibrato)
{
    const int length = (int) (3.0 * rate);
    constexpr double hz = 55.0, vibratoHz = 6.0, depth = 60.0, lag = 0.01;
    const auto input = octavesignals::vibrato (hz, vibratoHz, depth, length, rate);
    octavesignals::PitchTrack lagging ((size_t) length);
    for (int i = 0; i < length; ++i)
        lagging[(size_t) i] = hz * std::pow (2.0, depth / 1200.0 * std::sin (twoPi * vibratoHz * (i / rate - lag)));

    const auto layer = tone (lagging, 0.5);
    const octavemeasures::PitchDeviationMeter meter (layer.data(), octavesignals::cyclesOf (input, rate, 0.5), rate);
    octavemeasures::Figures measured, truth;
    for (double t = 1.0; t <= 2.0; t += 0.005)
    {
        const auto i = (size_t) (t * rate);
        measured.add (meter.centsAt ((int) i));
        truth.add (1200.0 * std::log2 (lagging[i] / input[i]));
    }
    EXPECT_NEAR (truth.rms(), 15.9, 0.2);
    EXPECT_GT (measured.rms(), 0.85 * truth.rms());
    EXPECT_LT (measured.rms(), 1.05 * truth.rms());
}

// Plucks at alternating levels: a flawless layer 8 ms late reads 8 ms late
// at every judged pluck; a steady tone in their place skipped every attack.
// Ten plucks 0.4 s apart, A1 and D2 in turn at 0 and -6 dB, and their flawless octave.
struct PluckTrain
{
    static constexpr double spacing = 0.4, start = 0.3;
    static constexpr int count = 10;
    std::vector<octavemeasures::PluckMark> marks;
    int length = 0;
    std::vector<float> input, flawless;

    PluckTrain()
    {
        std::vector<octavesignals::Pluck> train;
        for (int i = 0; i < count; ++i)
        {
            const double hz = i % 2 == 0 ? 55.0 : 73.4;
            train.push_back ({ start + i * spacing, hz, i % 2 == 0 ? 0.25 : 0.125 });
            if (i > 0)
                marks.push_back (
                    { (int) ((start + i * spacing) * rate), (int) ((start + (i + 1) * spacing) * rate), hz });
        }
        length = (int) ((start + (count + 1) * spacing) * rate);
        input = octavesignals::plucks (train, length, rate);
        flawless = octavesignals::plucks (train, length, rate, 0.5);
    }

    // The flawless layer moved by `samples` (later when positive).
    std::vector<float> shifted (int samples) const
    {
        std::vector<float> x ((size_t) length, 0.0f);
        for (int i = 0; i < length; ++i)
            if (i - samples >= 0 && i - samples < length)
                x[(size_t) i] = flawless[(size_t) (i - samples)];
        return x;
    }
};

TEST (OctaveMeasures, PluckOnsetsReadALateLayerAndSkippedAttacks)
{
    const PluckTrain t;
    constexpr int lateSamples = 384;
    const auto late = t.shifted (lateSamples);
    const auto steady = tone (octavesignals::steadyPitch (55.0, t.length), 0.25);

    int judged = 0;
    for (const auto& o : octavemeasures::pluckOnsets (t.input.data(), late.data(), t.length, rate, t.marks, 0.5))
        if (o.kind != octavemeasures::PluckOnset::Kind::unclear)
        {
            ++judged;
            EXPECT_EQ (o.kind, octavemeasures::PluckOnset::Kind::measured);
            EXPECT_NEAR (o.lateMs, 8.0, 1.5);
        }
    EXPECT_GE (judged, PluckTrain::count / 2 - 1);

    int skipped = 0;
    for (const auto& o : octavemeasures::pluckOnsets (t.input.data(), steady.data(), t.length, rate, t.marks, 0.25))
    {
        EXPECT_NE (o.kind, octavemeasures::PluckOnset::Kind::measured);
        skipped += o.kind == octavemeasures::PluckOnset::Kind::skipped ? 1 : 0;
    }
    EXPECT_GE (skipped, PluckTrain::count / 2 - 1);
}

// Against the flawless layer every pluck is judged, to the sample, and a
// layer late by a whole period of the note is told from one on time.
TEST (OctaveMeasures, PluckShiftsReadEveryPluckAgainstTheFlawlessLayer)
{
    const PluckTrain t;
    const int a1Period = (int) std::lround (rate / 27.5);
    for (const int shift : { 0, 384, -144, a1Period })
    {
        SCOPED_TRACE ("layer moved by " + std::to_string (shift) + " samples");
        const auto layer = t.shifted (shift);
        for (const auto& o :
             octavemeasures::pluckShifts (layer.data(), t.flawless.data(), t.length, rate, t.marks, 0.5))
        {
            ASSERT_EQ (o.kind, octavemeasures::PluckOnset::Kind::measured);
            EXPECT_NEAR (o.lateMs, 1000.0 * shift / rate, 0.05);
        }
    }

    const auto steady = tone (octavesignals::steadyPitch (27.5, t.length), 0.25);
    for (const auto& o : octavemeasures::pluckShifts (steady.data(), t.flawless.data(), t.length, rate, t.marks, 0.5))
        EXPECT_EQ (o.kind, octavemeasures::PluckOnset::Kind::skipped);
}

// The reference for noise: the signal itself read slower, with no seams.
TEST (OctaveSignals, SlowerReadPlaysTheSignalAtTheRatio)
{
    const int length = (int) rate;
    std::vector<float> sine ((size_t) length);
    for (int i = 0; i < length; ++i)
        sine[(size_t) i] = (float) std::sin (twoPi * 200.0 * i / rate);

    // From the second sample on, where the interpolation has the signal on both sides.
    const auto slower = octavesignals::readSlower (sine, 0.5, length);
    for (int i = 2; i < length; ++i)
        ASSERT_NEAR (slower[(size_t) i], std::sin (twoPi * 100.0 * i / rate), 1.0e-4) << "at " << i;
}

TEST (OctaveMeasures, LevelSpreadIsTheSpreadOfFrameLevels)
{
    constexpr int frame = 240;
    std::vector<float> x (100 * frame);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (i / frame) % 2 == 0 ? 1.0f : 0.5f; // 0 and -6.02 dB in turn
    EXPECT_NEAR (octavemeasures::levelSpreadDb (x.data(), (int) x.size(), frame), 3.01, 0.01);
}
