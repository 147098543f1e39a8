// Plucked notes across the bass range and levels, played through the plug-in
// with the Sub Engine soloed: the voice must be the note's pitch class from
// soon after the pluck to the end of the note, and silence must stay silent.

#include "subeval/VoiceTrack.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int lowE2 = 40;
constexpr double noteSeconds = 0.8, legatoStepSeconds = 0.5, gapSeconds = 0.4;
constexpr double dampingSeconds = 0.04;
constexpr double glideSeconds = 0.005; // the default glide
constexpr double twoPi = 6.283185307179586;

enum class Sound
{
    partials,        // decaying harmonics, the upper ones dying faster
    weakFundamental, // the same with the fundamental 20 dB under the second harmonic
    karplusStrong,   // a plucked string from a noise burst
    legato,          // partials that step to `nextNote` halfway, with no new pluck
    scraped,         // partials under a burst of noise that fades over 60 ms, as a slap or a pick scrape
    scrapedThird,    // the same with the third partial strongest, which part of a frame may take for the note
    hum,             // 50 Hz mains hum with its third harmonic
    noise            // white noise
};

struct Row
{
    const char* name;
    Sound sound;
    int note;
    float peakDb;
    int nextNote = -1;
};

const Row rows[] = {
    { "E1 -36", Sound::partials, 28, -36.0f },
    { "E1 -18", Sound::partials, 28, -18.0f },
    { "E1 -6", Sound::partials, 28, -6.0f },
    { "A1 -36", Sound::partials, 33, -36.0f },
    { "A1 -18", Sound::partials, 33, -18.0f },
    { "A1 -6", Sound::partials, 33, -6.0f },
    { "D2 -36", Sound::partials, 38, -36.0f },
    { "D2 -18", Sound::partials, 38, -18.0f },
    { "D2 -6", Sound::partials, 38, -6.0f },
    { "G2 -36", Sound::partials, 43, -36.0f },
    { "G2 -18", Sound::partials, 43, -18.0f },
    { "G2 -6", Sound::partials, 43, -6.0f },
    { "C3 -36", Sound::partials, 48, -36.0f },
    { "C3 -18", Sound::partials, 48, -18.0f },
    { "C3 -6", Sound::partials, 48, -6.0f },
    { "G3 -36", Sound::partials, 55, -36.0f },
    { "G3 -18", Sound::partials, 55, -18.0f },
    { "G3 -6", Sound::partials, 55, -6.0f },
    { "KS E1 -18", Sound::karplusStrong, 28, -18.0f },
    { "KS A1 -36", Sound::karplusStrong, 33, -36.0f },
    { "KS D2 -6", Sound::karplusStrong, 38, -6.0f },
    { "KS G2 -18", Sound::karplusStrong, 43, -18.0f },
    { "KS C3 -36", Sound::karplusStrong, 48, -36.0f },
    { "KS G3 -6", Sound::karplusStrong, 55, -6.0f },
    { "weak E1 -18", Sound::weakFundamental, 28, -18.0f },
    { "weak A1 -6", Sound::weakFundamental, 33, -6.0f },
    { "weak G2 -36", Sound::weakFundamental, 43, -36.0f },
    { "scraped A1 -18", Sound::scraped, 33, -18.0f },
    { "scraped E1 -18, third strongest", Sound::scrapedThird, 28, -18.0f },
    { "scraped F#1 -6, third strongest", Sound::scrapedThird, 30, -6.0f },
    { "scraped A1 -18, third strongest", Sound::scrapedThird, 33, -18.0f },
    { "scraped B1 -36, third strongest", Sound::scrapedThird, 35, -36.0f },
    { "scraped D2 -6", Sound::scraped, 38, -6.0f },
    { "scraped G2 -18", Sound::scraped, 43, -18.0f },
    { "scraped C3 -36", Sound::scraped, 48, -36.0f },
    { "legato A1 to D2", Sound::legato, 33, -18.0f, 38 },
    { "legato G2 to E2", Sound::legato, 43, -6.0f, 40 },
    { "legato C3 to G3", Sound::legato, 48, -36.0f, 55 },
    { "legato F1 to G#1", Sound::legato, 29, -18.0f, 32 },
    { "hum -56", Sound::hum, 0, -56.0f },
    { "noise -56", Sound::noise, 0, -56.0f },
    { "E2 after the noise -18", Sound::partials, 40, -18.0f },
};

double hz (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

bool isNote (const Row& row) { return row.sound != Sound::hum && row.sound != Sound::noise; }

std::vector<float> partials (const Row& row, std::vector<double> weights)
{
    const int length = (int) (noteSeconds * rate), change = (int) (legatoStepSeconds * rate);
    std::vector<double> phases (weights.size(), 0.0);
    std::vector<float> out ((size_t) length);

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double f0 = hz (row.nextNote >= 0 && i >= change ? row.nextNote : row.note);
        double sum = 0.0;
        for (size_t n = 0; n < weights.size(); ++n)
        {
            const double harmonic = (double) n + 1.0;
            phases[n] += twoPi * harmonic * f0 / rate;
            sum += weights[n] * std::exp (-t * (0.8 + 0.6 * harmonic)) * std::sin (phases[n]);
        }
        out[(size_t) i] = (float) (sum * std::min (1.0, t / 0.003));
    }
    return out;
}

// The string is a delay line of one period whose averaging loop filter adds
// half a sample, so the period is rounded from rate / f - 0.5.
std::vector<float> karplusStrong (int midiNote)
{
    const int period = (int) std::lround (rate / hz (midiNote) - 0.5);
    std::vector<float> string ((size_t) period);
    juce::Random random (midiNote);
    for (auto& s : string)
        s = random.nextFloat() * 2.0f - 1.0f;

    std::vector<float> out ((size_t) (noteSeconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const size_t slot = i % (size_t) period, next = (i + 1) % (size_t) period;
        out[i] = string[slot];
        string[slot] = 0.4985f * (string[slot] + string[next]);
    }
    return out;
}

std::vector<float> background (const Row& row)
{
    std::vector<float> out ((size_t) (noteSeconds * rate));
    juce::Random random (5);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double phase = twoPi * 50.0 * (double) i / rate;
        out[i] = row.sound == Sound::hum ? (float) (std::sin (phase) + 0.3 * std::sin (3.0 * phase))
                                         : random.nextFloat() * 2.0f - 1.0f;
    }
    return out;
}

// Noise twice as loud as the note at first; while it lasts no stretch of the
// sound repeats.
void addScrape (std::vector<float>& note, int midiNote)
{
    float peak = 0.0f;
    for (float s : note)
        peak = std::max (peak, std::abs (s));

    const int length = (int) (0.06 * rate);
    juce::Random random (midiNote);
    for (int i = 0; i < length; ++i)
        note[(size_t) i] += 2.0f * peak * (1.0f - (float) i / (float) length) * (random.nextFloat() * 2.0f - 1.0f);
}

// A row's sound at its peak level; notes end damped, as a player mutes them.
std::vector<float> sound (const Row& row)
{
    auto out = row.sound == Sound::karplusStrong     ? karplusStrong (row.note)
               : row.sound == Sound::weakFundamental ? partials (row, { 0.1, 1.0, 0.7, 0.5, 0.3, 0.2 })
               : row.sound == Sound::scrapedThird    ? partials (row, { 0.3, 0.4, 1.0, 0.35, 0.25, 0.15 })
               : isNote (row)                        ? partials (row, { 1.0, 0.7, 0.5, 0.35, 0.25, 0.15 })
                                                     : background (row);

    if (row.sound == Sound::scraped || row.sound == Sound::scrapedThird)
        addScrape (out, row.note);

    const int damping = (int) (dampingSeconds * rate);
    for (int i = 0; i < damping && isNote (row); ++i)
        out[out.size() - 1 - (size_t) i] *= (float) i / (float) damping;

    float peak = 0.0f;
    for (float s : out)
        peak = std::max (peak, std::abs (s));
    const float gain = juce::Decibels::decibelsToGain (row.peakDb) / peak;
    for (auto& s : out)
        s *= gain;
    return out;
}

struct Placed
{
    const Row* row;
    int start;
};

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}

double onsetLimit (int midiNote) { return midiNote < lowE2 ? 0.08 : 0.05; }
} // namespace

TEST (SubEngineInThePlugin, EveryPluckedNoteGetsItsVoiceSoonAndKeepsItAndQuietBackgroundsStaySilent)
{
    std::vector<Placed> placed;
    std::vector<float> signal ((size_t) (gapSeconds * rate), 0.0f);
    for (const auto& row : rows)
    {
        placed.push_back ({ &row, (int) signal.size() });
        const auto s = sound (row);
        signal.insert (signal.end(), s.begin(), s.end());
        signal.insert (signal.end(), (size_t) (gapSeconds * rate), 0.0f);
    }

    juce::AudioBuffer<float> input (2, (int) signal.size());
    for (int ch = 0; ch < 2; ++ch)
        input.copyFrom (ch, 0, signal.data(), (int) signal.size());

    // A voice at a constant level must reach full scale; one that follows
    // must reach the level of the note's fundamental where the listener hears it.
    // A following voice looks ahead by the latency: at "High" (40 ms and more)
    // that is time enough to take most notes where they begin; at "Fast" it
    // must at least never come later than the voice without look-ahead.
    struct Setting
    {
        int order;
        float follow;
        float bassStackQuality;
    };
    constexpr float fast = 0.0f, high = 1.0f;
    double constantLowOnset = 0.0, constantHighOnset = 0.0;
    for (const auto [order, follow, quality] :
         { Setting { 0, 0.0f, fast }, Setting { 2, 0.0f, fast }, Setting { 0, 100.0f, fast },
           Setting { 0, 100.0f, high }, Setting { 2, 100.0f, high } })
    {
        SCOPED_TRACE ("order " + std::to_string (order) + ", follow " + std::to_string ((int) follow) + ", quality "
                      + std::to_string ((int) quality));
        ProcessorHarness harness;
        harness.setPlain ("oversample", (float) order);
        harness.setPlain ("bassStackQuality", quality);
        harness.setPlain ("subEngineMix", 100.0f);
        harness.setPlain ("subEngineSolo", 1.0f);
        harness.setPlain ("subEngineFollow", follow);
        const bool following = follow > 0.0f; // clang 14 captures no structured binding
        harness.prepare (rate, 512);

        const auto output = harness.run (input, 512);
        const int latency = harness.processor.getLatencySamples();
        const float* aligned = output.getReadPointer (0) + latency;
        const int alignedLength = output.getNumSamples() - latency;
        const auto voice = voicetrack::cycles (aligned, alignedLength, rate);

        std::vector<double> lowOnsets, highOnsets;
        const auto expectNote = [&] (const Row& row, int note, double onset, double end, double settled)
        {
            const double limit = onsetLimit (note);
            const voicetrack::NoteSpan span { note, onset, onset + (limit + settled) * rate, end,
                                              onset + settled * rate };

            const int from = (int) onset - (int) rate / 10, to = (int) end + (int) rate / 10;
            const auto envelope = voicetrack::fundamentalEnvelope (signal.data(), (int) signal.size(), rate, note, from,
                                                                   to);
            const auto fullAmplitude = [&] (double position)
            {
                const auto i = (size_t) std::clamp ((int) position - from, 0, (int) envelope.size() - 1);
                return following ? envelope[i] : 1.0f;
            };
            const auto verdict = voicetrack::judge (voice, span, rate, fullAmplitude);
            ASSERT_TRUE (verdict.right())
                << row.name << ": onset " << verdict.onsetSeconds.value_or (-1.0) << " s, right share "
                << verdict.rightShare << ", wrong cycles " << verdict.wrongCycles;
            EXPECT_LE (*verdict.onsetSeconds, 2.0 * limit + settled) << row.name;
            if (settled == 0.0)
                (note < lowE2 ? lowOnsets : highOnsets).push_back (*verdict.onsetSeconds);
        };

        for (const auto& [row, start] : placed)
        {
            const int end = start + (int) (noteSeconds * rate);
            if (! isNote (*row))
            {
                const int stop = std::min (alignedLength, end + (int) (gapSeconds * rate));
                float loudest = 0.0f;
                for (int i = start; i < stop; ++i)
                    loudest = std::max (loudest, std::abs (aligned[i]));
                EXPECT_EQ (loudest, 0.0f) << row->name;
                continue;
            }

            const double bodyEnd = end - dampingSeconds * rate;
            if (row->nextNote < 0)
            {
                expectNote (*row, row->note, start, bodyEnd, 0.0);
                continue;
            }

            // A step without a new pluck: the first note until the step, then
            // the second one, which the voice may reach a glide later than a
            // fresh note.
            const double step = start + legatoStepSeconds * rate;
            expectNote (*row, row->note, start, step, 0.0);
            expectNote (*row, row->nextNote, step, bodyEnd, glideSeconds + onsetLimit (row->nextNote));
        }

        std::printf ("order %d, follow %3.0f, latency %4d: median onset %5.1f ms below E2, %5.1f ms from E2\n", order,
                     follow, latency, 1000.0 * median (lowOnsets), 1000.0 * median (highOnsets));
        if (follow == 0.0f)
        {
            EXPECT_LE (median (highOnsets), 0.05) << "E2 and up";
            EXPECT_LE (median (lowOnsets), 0.08) << "below E2";
            if (order == 0)
            {
                constantLowOnset = median (lowOnsets);
                constantHighOnset = median (highOnsets);
            }
        }
        else if (quality == high)
        {
            // Below E2 the tracker needs a few of the longer periods beyond
            // the 40 ms it may look ahead.
            EXPECT_LE (median (highOnsets), 0.01) << "E2 and up";
            EXPECT_LE (median (lowOnsets), 0.015) << "below E2";
        }
        else
        {
            ASSERT_GT (constantHighOnset, 0.0) << "the constant voice at order 0 comes first in the table";
            EXPECT_LE (median (highOnsets), constantHighOnset) << "E2 and up";
            EXPECT_LE (median (lowOnsets), constantLowOnset) << "below E2";
        }
    }
}
