#pragma once
// The records of the element files made from the Blue Obelisk data: numbers read from its texts,
// the isotope texts (mass, abundance, half-life with its unit, decay), and the choice of at most
// 20 isotopes an element.

#include "bodr.h"

#include "element_reference/element_files.h"

#include <map>
#include <string>
#include <vector>

namespace termika::elementfiles {

inline constexpr double kYear = 365.25 * 86400; //!< [s]

//! A positive number of the scalar `key` times `scale`; kUnknown when missing or not positive.
double Number(const std::map<std::string, std::string>& m, const char* key, double scale = 1);
//! The half-life in seconds from its value and unit (seconds or years); kUnknown otherwise.
double HalfLifeSeconds(const std::map<std::string, std::string>& scalars);
//! The texts of an isotope record (Windows-1251), each at most 10 characters: "n/a" for a value
//! not known, "стабилен" and "нет" for a stable natural isotope.
IsotopeRec IsotopeRecord(const BodrIsotope& iso);
//! At most 20 isotopes: the natural ones, then the longest-lived; in order of mass number.
std::vector<BodrIsotope> Choose(std::vector<BodrIsotope> all);

} // namespace termika::elementfiles
