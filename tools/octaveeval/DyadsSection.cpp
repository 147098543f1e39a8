// Dyads and single tones: how much of a steady layer lies away from the
// partials it should have.

#include "octaveeval/Evaluation.h"
#include "octaveeval/OctaveMeasures.h"
#include "octaveeval/OctaveSignals.h"
#include "octaveeval/Table.h"

#include <iostream>

namespace octaveeval
{

namespace
{
// A named set of notes played together as one steady chord.
struct Case
{
    std::string name;
    std::vector<int> notes;
};

// Each interval is built above each of six roots, giving 24 cases. Each name joins both note names
// and the interval.
std::vector<Case> dyads()
{
    const struct
    {
        const char* name;
        int semitones;
    } intervals[] = { { "fifth", 7 }, { "fourth", 5 }, { "major third", 4 }, { "octave", 12 } };

    std::vector<Case> cases;
    for (const auto& interval : intervals)
        for (int root : { 28, 31, 33, 36, 40, 45 }) // E1, G1, A1, C2, E2, A2
            cases.push_back ({ gmbasses::noteName (root).toStdString() + "+"
                                   + gmbasses::noteName (root + interval.semitones).toStdString() + " " + interval.name,
                               { root, root + interval.semitones } });
    return cases;
}

std::vector<Case> singleTones()
{
    std::vector<Case> cases;
    // One single-note case for each note from gmbasses::lowestNote to highestNote inclusive.
    for (int note = gmbasses::lowestNote; note <= gmbasses::highestNote; ++note)
        cases.push_back ({ gmbasses::noteName (note).toStdString(), { note } });
    return cases;
}

// The measure's floor on the case: an exact layer at each octave choice, the
// highest of them.
double floorOf (const Case& c)
{
    // Starts far below any share, so the first octave choice always replaces it.
    double floor = -1000.0;
    for (int octave : allOctaves())
    {
        // Quality 0 is arbitrary here, because flawlessLayer and offPartialShareDb read only the
        // setting's ratios.
        const Setting exact { 0, octave };
        const auto layer = flawlessLayer (exact, [&c] (double ratio) { return steadyChord (c.notes, ratio); });
        floor = std::max (floor, offPartialShareDb (layer.data(), c.notes, exact));
    }
    return floor;
}

// One row per case, a column per setting, and the worst case at the end.
void report (const std::vector<Case>& cases, const std::string& title, bool everyCase, const Options& options)
{
    Table table (perSettingAndFloorHeader (title));
    // shares[k] holds one figure per setting in allSettings order, then the case's floor last,
    // matching the header's columns.
    const auto shares = perSettingAndFloor<double> (
        cases.size(),
        [&] (size_t c, Setting setting)
        {
        const auto layer = throughBassStack (bufferOf (steadyChord (cases[c].notes)), setting, sampleRate,
                                             options.blockSize);
        return offPartialShareDb (layer.audio.getReadPointer (0), cases[c].notes, setting);
        },
        [&] (size_t c) { return floorOf (cases[c]); });

    const size_t columns = shares.front().size();
    std::vector<octavemeasures::Figures> figures (columns);
    std::vector<std::string> worstCase (columns);
    for (size_t k = 0; k < cases.size(); ++k)
    {
        std::vector<std::string> row { cases[k].name };
        for (size_t s = 0; s < columns; ++s)
        {
            const double share = shares[k][s];
            // A higher share means more energy away from the expected partials, so the highest
            // share is the worst. The check runs before adding, so on a tie the earlier case is
            // kept.
            if (figures[s].empty() || share > figures[s].highest())
                worstCase[s] = cases[k].name;
            figures[s].add (share);
            row.push_back (fixed (share, 1));
        }
        // Per-case rows are optional, but the median, worst and worst-case rows always close the
        // table.
        if (everyCase)
            table.add (row);
    }

    std::vector<std::string> median { "median" }, worst { "worst" }, where { "worst case" };
    for (size_t s = 0; s < columns; ++s)
    {
        median.push_back (fixed (figures[s].median(), 1));
        worst.push_back (fixed (figures[s].highest(), 1));
        where.push_back (worstCase[s]);
    }
    table.add (median);
    table.add (worst);
    table.add (where);
    table.print (std::cout);
}
} // namespace

void reportDyads (const Options& options)
{
    std::cout << "\nDyads and single tones: layer energy off the octave-down partials (+-2 Hz), 15 Hz..1 kHz, "
                 "over 1..3 s of a steady tone (dB; exact: the measure on a flawless layer)\n";
    report (dyads(), "dyad", true, options);
    // Single tones get a row per case only when verbose is set; dyads always do.
    report (singleTones(), "single tones E1..G3", options.verbose, options);
}

} // namespace octaveeval
