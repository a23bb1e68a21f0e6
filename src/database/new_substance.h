#pragma once
// The checks a substance passes before it is written to the user's database, shared by the
// editing windows and the command line: its name, and its polynomials.

#include "database/substance.h"

#include <span>
#include <string>
#include <vector>

namespace termika {

//! The name a new substance of this formula gets in the user's database, checked: refused (Error,
//! Windows-1251) when it holds a delimiter of the expression language or a blank, starts with a
//! digit, or is one of `taken`.
std::string CheckNewName(const std::string& formula, const std::vector<std::string>& taken);

//! Polynomials that PolyIndex can use: each 0 < Tmin < Tmax, each Tmax above the one before
//! (gaps and overlaps allowed), every number finite. Throws Error naming the polynomial and field.
void CheckPolynomials(std::span<const PolyRec> polys);

//! The names of the substances already in database `db` (all its index records).
std::vector<std::string> NamesInDatabase(const DatabaseSet& set, int db);

} // namespace termika
