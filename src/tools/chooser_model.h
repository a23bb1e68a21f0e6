#pragma once
// What the substance and polynomial chooser lists, without a window: the rows of the substances
// that pass a caller's filter, the polynomial rows of one substance, and the text that names the
// choice in an expression.

#include "database/substance.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace termika {

using SubstanceFilter = std::function<bool(const Substance&)>;

struct ChooserRow {
    std::string Name; //!< the name in grid markup (FormulaToMarkup)
    std::string State; //!< "конд" or "газ"
    std::string Caption; //!< the database's caption
    std::size_t Index = 0; //!< position in the substance list
};

//! The substances of the list that pass the filter (all without one), in list order.
std::vector<ChooserRow> ChooserRows(const SubstanceList& list, const SubstanceFilter& filter);

//! One row per polynomial: " n", Tmin and Tmax in kelvins with one decimal.
std::vector<std::array<std::string, 3>> ChooserPolynomialRows(const Substance& s, char separator);

//! The name, followed by "." and the polynomial number when one was chosen (poly 1..PolyCount);
//! any other number means the automatic choice by temperature.
std::string ChooserResultText(const Substance& s, int poly);

} // namespace termika
