// Re-plucks: notes struck again while the one before still rings, from
// General MIDI bass lines and from synthetic pluck trains; where each note
// starts in the layer against the aligned input.

#include "octaveeval/Evaluation.h"
#include "octaveeval/OnsetTally.h"
#include "octaveeval/OctaveSignals.h"
#include "octaveeval/Table.h"

#include <iostream>

namespace octaveeval
{

namespace
{
// Material whose re-plucks are judged in groups, one table row each.
struct Material
{
    PluckedMaterial plucked;
    std::vector<std::string> groups;
    std::vector<int> groupOf;        // per re-pluck
    std::vector<std::string> labels; // per re-pluck, for --verbose
};

// Every note of a line but its first is a re-pluck.
Material generalMidiLines (const Options& options)
{
    const std::vector<double> rates { 4.0 * 60.0, 4.0 * 140.0 };            // eighths at 120 bpm, sixteenths at 140 bpm
    const auto lines = gmbasses::repeatedLines ({ 28, 33, 38, 43 }, rates); // E1, A1, D2, G2
    const auto rendered = renderedMono (gmbasses::notesOf (lines), options);

    Material m;
    m.groups = { "GM 8ths 120 bpm", "GM 16ths 140 bpm" };
    m.plucked.input.assign (rendered.getReadPointer (0), rendered.getReadPointer (0) + rendered.getNumSamples());
    for (const auto& line : lines)
        for (int i = 1; i < line.count; ++i)
        {
            m.plucked.marks.push_back ({ gmbasses::tickToSample (line.onTick (i), sampleRate),
                                         gmbasses::tickToSample (line.onTick (i + 1), sampleRate),
                                         octavesignals::midiNoteHz (line.midiNote) });
            m.groupOf.push_back (line.notesPerMinute == rates[0] ? 0 : 1);
            m.labels.push_back (std::string (line.bass->name) + " " + gmbasses::noteName (line.midiNote).toStdString()
                                + " #" + std::to_string (i + 1));
        }
    return m;
}

// Trains of 16 plucks (decay 0.5 s) at spacings of 80 to 600 ms: at one level
// or alternating 0 and -6 dB, on A1 or walking E1, A1, D2, G2; a second of
// decay after each.
Material pluckTrains()
{
    struct Variant
    {
        const char* name;
        bool alternating, changing;
    };
    const Variant variants[] = { { "equal, A1", false, false },
                                 { "equal, walking", false, true },
                                 { "alternating, A1", true, false },
                                 { "alternating, walking", true, true } };
    const struct
    {
        double seconds;
        int group;
    } spacings[] = { { 0.08, 0 }, { 0.12, 0 }, { 0.2, 1 }, { 0.3, 1 }, { 0.4, 2 }, { 0.6, 2 } };
    constexpr int pluckCount = 16;
    constexpr double level = 0.25, leadIn = 0.3, decay = 1.0;

    Material m;
    m.groups = { "plucks 80-120 ms", "plucks 200-300 ms", "plucks 400-600 ms" };
    double t = leadIn;
    for (const auto& variant : variants)
        for (const auto& spacing : spacings)
        {
            const auto notes = variant.changing ? std::vector<int> { 28, 33, 38, 43 } : std::vector<int> { 33 };
            t = m.plucked.addTrain (t, spacing.seconds, pluckCount, notes, level, variant.alternating) + decay;
            for (int i = 1; i < pluckCount; ++i)
            {
                m.groupOf.push_back (spacing.group);
                m.labels.push_back (std::string (variant.name) + ", " + std::to_string ((int) (1000 * spacing.seconds))
                                    + " ms #" + std::to_string (i + 1));
            }
        }
    m.plucked.synthesise (t);
    return m;
}

// A row of onsets per group, and a line per re-pluck for --verbose.
struct Judgement
{
    std::vector<OnsetTally> tallies;
    std::string details;
};

Judgement judge (const Material& m, const std::vector<float>& layer, Setting setting, const std::string& name,
                 bool verbose)
{
    using Kind = octavemeasures::PluckOnset::Kind;
    const auto onsets = m.plucked.onsets (layer.data(), setting);
    Judgement j { std::vector<OnsetTally> (m.groups.size()), {} };
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        const auto& o = onsets[i];
        j.tallies[(size_t) m.groupOf[i]].add (o);
        if (verbose)
            j.details += "    " + name + ", " + m.labels[i] + ": rise in " + fixed (o.inputRiseDb, 1) + " dB, layer "
                         + fixed (o.layerRiseDb, 1) + " dB, "
                         + (o.kind == Kind::measured  ? "late " + fixed (o.lateMs, 1) + " ms"
                            : o.kind == Kind::skipped ? std::string ("skipped")
                                                      : std::string ("unclear"))
                         + "\n";
    }
    return j;
}

std::vector<float> layerOf (const Material& m, Setting setting, const Options& options)
{
    const auto layer = throughBassStack (bufferOf (m.plucked.input), setting, sampleRate, options.blockSize);
    return { layer.audio.getReadPointer (0), layer.audio.getReadPointer (0) + layer.audio.getNumSamples() };
}

} // namespace

void reportReplucks (const Options& options)
{
    std::cout
        << "\nRe-plucks: layer onset against the aligned input's per re-plucked note, late > 0 (ms). General MIDI lines: "
           "halfway in power over two periods of the lowest layer (at least 20 ms); unclear: the input rises by less than 2 dB there, "
           "or the note is too short for the window. Synthetic plucks: the shift that lays the layer best over a flawless layer "
           "(the plucks made at the octave's pitch) from 2 ms before the pluck to 1.5 periods after; skipped: over half its energy "
           "unmatched. exact: the flawless layer itself, the measure's own floor\n";
    const Material materials[] = { generalMidiLines (options), pluckTrains() };

    auto header = OnsetTally::header();
    header.insert (header.begin(), { "setting", "material" });
    Table table (header);

    // Each setting on each material, then the measure's own floor:
    // flawless layers of the synthetic plucks.
    const auto settings = allSettings();
    const auto& trains = materials[1];
    struct Run
    {
        std::string name;
        const Material* material;
        Setting setting;
        bool exact;
    };
    std::vector<Run> runs;
    for (const auto& setting : settings)
        for (const auto& m : materials)
            runs.push_back ({ setting.name(), &m, setting, false });
    for (int octave : allOctaves())
        runs.push_back ({ "exact " + Setting { 0, octave }.octaveName(), &trains, { 0, octave }, true });

    std::vector<Judgement> judgements (runs.size());
    inParallel ((int) runs.size(),
                [&] (int r)
                {
        const auto& run = runs[(size_t) r];
        const auto layer = run.exact ? run.material->plucked.flawless (run.setting)
                                     : layerOf (*run.material, run.setting, options);
        judgements[(size_t) r] = judge (*run.material, layer, run.setting, run.name, options.verbose);
    });

    for (size_t r = 0; r < runs.size(); ++r)
    {
        std::cout << judgements[r].details;
        for (size_t g = 0; g < judgements[r].tallies.size(); ++g)
        {
            auto cells = judgements[r].tallies[g].cells();
            cells.insert (cells.begin(), { runs[r].name, runs[r].material->groups[g] });
            table.add (cells);
        }
    }
    table.print (std::cout);
}

} // namespace octaveeval
