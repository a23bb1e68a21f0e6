#pragma once
// The Blue Obelisk data (elements.xml, isotopes.xml) as far as the element files use it.

#include <map>
#include <optional>
#include <string>
#include <vector>


namespace termika::elementfiles {

struct BodrElement {
    int number = 0;
    std::string symbol;
    std::map<std::string, std::string> scalars; //!< dictRef without "bo:" → text; "X.units" its unit
};

struct BodrIsotope {
    int element = 0;
    int massNumber = 0;
    std::map<std::string, std::string> scalars;
};

//! Elements of elements.xml by atomic number.
std::map<int, BodrElement> ParseElements(const std::string& xml);
//! Isotopes of isotopes.xml in file order.
std::vector<BodrIsotope> ParseIsotopes(const std::string& xml);

//! True for a scalar that names a decay mode ("betaminusDecay", "ecprotonDecay").
bool IsDecayKey(const std::string& key);

//! Fills what `isotopes` lack from a second list in the same format (the extended isotope file of
//! Debian's kalzium-data): a half-life where there is none (its unit written "si:Units:s" there,
//! read as seconds; a value that is not wholly a number is left out) and the decay modes where
//! there are none. Isotopes are matched by element and mass number.
void FillFrom(std::vector<BodrIsotope>& isotopes, const std::vector<BodrIsotope>& more);

} // namespace termika::elementfiles
