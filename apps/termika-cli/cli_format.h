#pragma once
// Plain-text reports of the command-line program, in UTF-8.

#include "database/search.h"
#include "database/substance.h"

#include <string>
#include <vector>

namespace termika::cli {

//! The preview rows, then the loaded substances with their state, database, number of
//! polynomials and temperature range (in the current temperature unit).
std::string FormatSearch(const std::vector<PreviewRow>& preview, const SubstanceList& list, char sep);

//! Everything the information window shows of a substance except its plot and table.
std::string FormatInfo(const Substance& s, char sep);

} // namespace termika::cli
