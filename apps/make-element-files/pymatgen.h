#pragma once
// The element table of pymatgen (periodic_table.json, MIT licence) as far as the element files use
// it: values read strictly, a field left unknown whenever its text is not a plain number in the
// expected unit ("no data", "about …", "(estimate)", "&gt; …").

#include <map>
#include <optional>
#include <string>

namespace termika::elementfiles {

struct PymatgenElement {
    std::optional<double> density; //!< [g/cm³]
    std::optional<double> molarVolume; //!< [cm³/mol]
    std::optional<double> thermalConductivity; //!< [W/(cm·K)]
    std::optional<double> resistivity; //!< [Ω·cm]
    std::optional<double> atomicRadius; //!< [m]
    std::optional<double> boilingPoint, meltingPoint; //!< [K]
    std::string oxideValence; //!< the positive common oxidation states, "2,3"
};

//! Elements by symbol. Throws std::runtime_error when the text is no JSON object of objects.
std::map<std::string, PymatgenElement> ParsePymatgen(const std::string& json);

//! A value text "<number><unit>" with exactly this unit, else nothing.
std::optional<double> PlainNumber(const std::string& text, const std::string& unit);

} // namespace termika::elementfiles
