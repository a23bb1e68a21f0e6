#pragma once
// Ticks of a logarithmic axis: decades, and on a range of few decades their 2 and 5 multiples,
// each labelled with the value it stands at (0.2, 0.05, 1E-06), never a rounded neighbour.

#include <string>
#include <vector>

namespace termika {

struct LogAxisTicks {
    std::vector<double> Major; //!< labelled, ascending
    std::vector<double> Minor; //!< the unlabelled 1..9 multiples of the decades between
};

//! The ticks of the range [lo, hi] (0 < lo < hi, finite); about `target` labelled ticks at most
//! (decades are thinned to every 2nd, 5th, … when there are more). Empty for an invalid range.
LogAxisTicks MakeLogTicks(double lo, double hi, int target = 8);

//! The label of a tick: plain decimals from 0.001 to 99999 ("0.05", "2", "1000"), else a mantissa
//! with a decimal exponent ("1E-06", "2E+05"); `separator` is the decimal separator.
std::string LogTickLabel(double value, char separator);

} // namespace termika
