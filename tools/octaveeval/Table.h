#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace octaveeval
{

// A table printed with its columns lined up: the first to the left, the
// figures to the right.
class Table
{
public:
    explicit Table (std::vector<std::string> header) { rows.push_back (std::move (header)); }

    void add (std::vector<std::string> cells) { rows.push_back (std::move (cells)); }
    void print (std::ostream& out) const;

private:
    std::vector<std::vector<std::string>> rows;
};

// A figure with `decimals` places, "-" when it is not a number.
std::string fixed (double value, int decimals);
std::string percent (double share);

} // namespace octaveeval
