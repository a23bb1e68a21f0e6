#pragma once
// Chemical formulas typed by the user (Windows-1251): the element composition, the molar mass and
// the substance name, one routine each, shared by the formula editor, the database writer and the
// command line.

#include "database/database_files.h"

#include <string>
#include <string_view>

namespace termika {

//! The composition of a formula: element symbols of the element table (case matters: CO is carbon
//! and oxygen, Co cobalt), counts, groups in () or [] with a count, a hydrate part after "*" with
//! a leading count, and a trailing qualifier such as "(к)" ignored. Pairs in order of element
//! number; bytes 10 and 11 are 0. Throws Error (Windows-1251) for an unknown symbol, a character
//! that is no part of a formula, no element, more than five elements or a count over 255.
Composition ParseFormula(std::string_view formula);

//! The molar mass [g/mol] of a composition, summed in single precision as a loaded substance's is.
float CompositionMass(const Composition& comp);

//! The name a substance of this stored formula gets in database `db`: "(" ")" "*" replaced by
//! "[" "]" and "¤", then "_" and the number, cut to 20 characters.
std::string SubstanceNameOf(std::string_view formula, int db);

} // namespace termika
