/*
 * Lines up a table's rows for printing and formats figures as text, with "-" standing for any
 * value that is not finite.
 */
#include "octaveeval/Table.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace octaveeval
{

void Table::print (std::ostream& out) const
{
    std::vector<size_t> widths;
    for (const auto& row : rows)
    {
        // Rows may differ in length; the widths grow to the longest row, so each column is as wide
        // as its widest cell.
        widths.resize (std::max (widths.size(), row.size()), 0);
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max (widths[c], row[c].size());
    }

    for (const auto& row : rows)
    {
        for (size_t c = 0; c < row.size(); ++c)
            out << "  " << (c == 0 ? std::left : std::right) << std::setw ((int) widths[c]) << row[c];
        out << "\n";
    }
    out << std::flush;
}

std::string fixed (double value, int decimals)
{
    if (! std::isfinite (value))
        return "-";
    std::ostringstream text;
    text << std::fixed << std::setprecision (decimals) << value;
    return text.str();
}

std::string percent (double share) { return std::isfinite (share) ? fixed (100.0 * share, 0) + " %" : "-"; }

} // namespace octaveeval
