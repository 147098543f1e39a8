/*
 * Gathers a group's plucks through add, keeping each measured lateness and counting skipped and
 * unclear ones, then gives cells in the order of header's columns.
 */
#include "octaveeval/OnsetTally.h"

#include "octaveeval/Table.h"

namespace octaveeval
{

void OnsetTally::add (const octavemeasures::PluckOnset& onset)
{
    using Kind = octavemeasures::PluckOnset::Kind;
    ++plucks;
    if (onset.kind == Kind::measured)
        lateMs.add (onset.lateMs);
    skipped += onset.kind == Kind::skipped ? 1 : 0;
    unclear += onset.kind == Kind::unclear ? 1 : 0;
}

std::vector<std::string> OnsetTally::header()
{
    return { "plucks", "median |late|", "median late", "within 3 ms", "over 10 ms", "worst", "skipped", "unclear" };
}

std::vector<std::string> OnsetTally::cells() const
{
    constexpr double tightMs = 3.0, looseMs = 10.0;
    const int judged = plucks - unclear;
    // Turns a share of measured onsets into a share of judged ones, so skipped plucks count
    // against it: 8 plucks, 2 unclear, 4 measured with 3 within 3 ms gives 0.75 * 4 / 6 = 50 %;
    // with no judged plucks the cell is "-".
    const auto shareOfJudged = [&] (double shareOfMeasured)
    { return judged == 0 ? "-" : percent (lateMs.empty() ? 0.0 : shareOfMeasured * lateMs.size() / judged); };
    return { std::to_string (plucks),
             fixed (lateMs.medianMagnitude(), 1),
             fixed (lateMs.median(), 1),
             shareOfJudged (lateMs.shareWithin (tightMs)),
             shareOfJudged (lateMs.shareBeyond (looseMs)),
             fixed (lateMs.worstMagnitude(), 1),
             std::to_string (skipped),
             std::to_string (unclear) };
}

} // namespace octaveeval
