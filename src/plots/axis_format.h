#pragma once
// Axis labels by number patterns: "0" a digit always shown, "#" a digit shown when significant,
// "." the decimal separator, "," digit grouping, "E-"/"E+" a decimal exponent (sign only when
// negative / always) whose "0"s give its least number of digits, ";" between the patterns for
// positive, negative and zero values; text in quotes and any other character is literal; an empty
// pattern is the general format with 15 digits. A pattern
// is only ever read here, never handed to a printf-style routine.

#include <string>
#include <string_view>

namespace termika {

//! The value as the pattern shows it, with `separator` as the decimal separator.
std::string FormatAxisLabel(double value, std::string_view pattern, char separator);

} // namespace termika
