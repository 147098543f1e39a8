#pragma once

#include "octaveeval/OctaveMeasures.h"

#include <string>
#include <vector>

namespace octaveeval
{

// The onsets of a group of plucks, summed up as a table row. The shares of
// plucks within 3 ms and over 10 ms are of all judged ones, skipped attacks
// included.
class OnsetTally
{
public:
    void add (const octavemeasures::PluckOnset& onset);

    static std::vector<std::string> header();
    std::vector<std::string> cells() const;

private:
    octavemeasures::Figures lateMs;
    int plucks = 0, skipped = 0, unclear = 0;
};

} // namespace octaveeval
