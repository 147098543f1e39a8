// Pitch movement: a vibrato and fast slides, the layer's pitch against the
// input's (known from the synthesis) at the layer's ratio.

#include "octaveeval/Evaluation.h"
#include "octaveeval/OctaveMeasures.h"
#include "octaveeval/OctaveSignals.h"
#include "octaveeval/Table.h"

#include <cmath>
#include <iostream>

namespace octaveeval
{

namespace
{
constexpr double toneAmplitude = 0.2, fadeSeconds = 0.01;
constexpr double vibratoHz = 6.0, vibratoCents = 60.0, vibratoSeconds = 3.2;
constexpr double vibratoFromSeconds = 1.0, vibratoToSeconds = 3.0, vibratoStepSeconds = 0.01;

// A slide of an octave over 100 ms, 1 s in, judged from 50 ms before it to
// 150 ms after it, where a lagging layer catches up.
constexpr double slideStartSeconds = 1.0, slideSeconds = 0.1, slideToneSeconds = 1.6;
constexpr double slideLeadSeconds = 0.05, slideTailSeconds = 0.15, slideStepSeconds = 0.0025;

struct Case
{
    int kind; // 0 vibrato, 1 slide
    std::string name;
    octavesignals::PitchTrack pitch;
    double fromSeconds, toSeconds, stepSeconds;
};

std::vector<Case> cases()
{
    const int vibratoLength = (int) (vibratoSeconds * sampleRate), slideLength = (int) (slideToneSeconds * sampleRate);
    const int slideStart = (int) (slideStartSeconds * sampleRate), slideSamples = (int) (slideSeconds * sampleRate);
    const double slideFrom = slideStartSeconds - slideLeadSeconds,
                 slideTo = slideStartSeconds + slideSeconds + slideTailSeconds;

    std::vector<Case> list;
    for (int note : { 28, 33, 38, 45 }) // E1, A1, D2, A2
    {
        const double hz = octavesignals::midiNoteHz (note);
        const auto name = gmbasses::noteName (note).toStdString();
        list.push_back ({ 0, "vibrato " + name,
                          octavesignals::vibrato (hz, vibratoHz, vibratoCents, vibratoLength, sampleRate),
                          vibratoFromSeconds, vibratoToSeconds, vibratoStepSeconds });
        list.push_back ({ 1, "slide up from " + name,
                          octavesignals::slide (hz, 12.0, slideStart, slideSamples, slideLength), slideFrom, slideTo,
                          slideStepSeconds });
        list.push_back ({ 1, "slide down to " + name,
                          octavesignals::slide (2.0 * hz, -12.0, slideStart, slideSamples, slideLength), slideFrom,
                          slideTo, slideStepSeconds });
    }
    return list;
}

std::vector<float> toneOf (const Case& c, double ratio)
{
    auto x = octavesignals::harmonicTone (c.pitch, sampleRate, toneAmplitude, ratio);
    octavesignals::fadeEnds (x, (int) (fadeSeconds * sampleRate));
    return x;
}

// The deviation, in cents, of the layer over the case's stretch. With both
// octaves the comb to follow is the lower layer's, which holds the upper one's
// partials too.
octavemeasures::Figures deviations (const float* layer, const Case& c, Setting setting)
{
    const auto expected = octavesignals::cyclesOf (c.pitch, sampleRate, setting.ratios().back());
    const octavemeasures::PitchDeviationMeter meter (layer, expected, sampleRate);
    octavemeasures::Figures cents;
    for (double t = c.fromSeconds; t <= c.toSeconds; t += c.stepSeconds)
        cents.add (meter.centsAt ((int) (t * sampleRate)));
    return cents;
}

std::string cell (const octavemeasures::Figures& f)
{
    return fixed (f.rms(), 1) + " / " + fixed (f.worstMagnitude(), 0);
}

// The meter on flawless layers at every octave choice, all pooled.
octavemeasures::Figures floorOf (const Case& c)
{
    octavemeasures::Figures all;
    for (int octave : allOctaves())
    {
        const Setting exact { 0, octave };
        const auto layer = flawlessLayer (exact, [&c] (double ratio) { return toneOf (c, ratio); });
        all.add (deviations (layer.data(), c, exact));
    }
    return all;
}
} // namespace

void reportPitchMovement (const Options& options)
{
    std::cout
        << "\nPitch movement: layer pitch against the input's at the layer's ratio, cents rms / worst "
           "(vibrato 6 Hz +-60 cents over 1..3 s; slides of 12 semitones in 100 ms, from 50 ms before to 150 ms after; "
           "exact: the meter on flawless layers of every octave choice)\n";
    Table table (perSettingAndFloorHeader ("case"));
    const auto all = cases();
    const auto cents = perSettingAndFloor<octavemeasures::Figures> (
        all.size(),
        [&] (size_t c, Setting setting)
        {
        const auto layer = throughBassStack (bufferOf (toneOf (all[c], 1.0)), setting, sampleRate, options.blockSize);
        return deviations (layer.audio.getReadPointer (0), all[c], setting);
        },
        [&] (size_t c) { return floorOf (all[c]); });

    // Per kind, every setting's deviations pooled, and the floor's last.
    std::vector<std::vector<octavemeasures::Figures>> pooled (
        2, std::vector<octavemeasures::Figures> (cents.front().size()));
    for (size_t k = 0; k < all.size(); ++k)
    {
        std::vector<std::string> row { all[k].name };
        for (size_t s = 0; s < cents[k].size(); ++s)
        {
            pooled[(size_t) all[k].kind][s].add (cents[k][s]);
            row.push_back (cell (cents[k][s]));
        }
        table.add (row);
    }
    for (int kind : { 0, 1 })
    {
        std::vector<std::string> row { kind == 0 ? "all vibratos" : "all slides" };
        for (const auto& f : pooled[(size_t) kind])
            row.push_back (cell (f));
        table.add (row);
    }
    table.print (std::cout);
}

} // namespace octaveeval
