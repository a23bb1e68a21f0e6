#pragma once
// The checks a substance passes before it is written to the user's database, shared by the
// editing windows and the command line: its name, and its polynomials.

#include "database/substance.h"

#include <filesystem>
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

//! Removes the substance `name` (Windows-1251, e.g. "Fe2O3_0") from the user's database
//! (database 0): its index record goes, the index file is replaced whole by rename, so that a
//! crash leaves either the old index or the new one; its header and polynomial records stay as
//! unused bytes, as an interrupted append leaves them. Returns the index file written. Throws
//! Error when no substance of database 0 has that name or a file cannot be written.
std::filesystem::path RemoveSubstance(const DatabaseSet& set, const std::string& name);

} // namespace termika
