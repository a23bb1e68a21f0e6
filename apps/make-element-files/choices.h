#pragma once
// Melting and boiling points where the two element sources disagree: a value is taken only when it
// agrees with the standard handbooks, and every such choice carries its reason (the list is in the
// README beside this file).

#include <optional>
#include <string>
#include <vector>

namespace termika::elementfiles {

enum class Field { Melting, Boiling };
enum class Source { Bodr, Pymatgen, Handbook };

//! The choice for one element's field: from a source, or a handbook value [K] where neither
//! source agrees with the handbooks.
struct Choice {
    const char* symbol;
    Field field;
    Source source;
    double kelvins; //!< only for Source::Handbook
    const char* reason;
};

//! Every listed choice.
const std::vector<Choice>& Choices();

//! The temperature [K] of `field` for `symbol` from the two sources (either may be missing).
//! Where they differ by more than 1 % the listed choice decides; without one the newer table's
//! value is kept and `unlisted` receives a line naming both values, for the maintainer.
std::optional<double> ChooseTemperature(const std::string& symbol, Field field, std::optional<double> bodr,
    std::optional<double> pymatgen, std::vector<std::string>* unlisted = nullptr);

//! A handbook density [g/cm³] where the newer table has none although the element is a solid or
//! a liquid at room temperature (mercury: the table gives only the density of the solid).
std::optional<double> HandbookDensity(const std::string& symbol);

} // namespace termika::elementfiles
