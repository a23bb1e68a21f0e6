#pragma once
// What the element information window shows, without a window: the panel, the value fields of
// the four data pages with their captions, the memo of production and use, and the isotopes.
// The command line prints the same texts.

#include "element_reference/element_files.h"

#include <array>
#include <string>
#include <vector>

namespace termika {

//! One value field of the window. Texts are Windows-1251.
struct ElementField {
    const char* Key; //!< the field's key, e.g. "density"
    std::string Caption; //!< as the window shows it, unit included
    std::string Name; //!< the caption without its unit
    std::string Unit; //!< empty for a text or a number without unit
    std::string Text; //!< the value, or "n/a" for a field stored as −1
};

struct ElementTexts {
    std::string Symbol, RusName, EngName, Number, Mass; //!< the panel: names as "  " + the name
    std::vector<ElementField> Fields; //!< in the order of the pages
    std::array<std::string, 6> Memo; //!< the page "Применение"
};

//! The texts of element n (1..109) from its record; temperatures in the unit of the moment
//! (TempOffset, TempUnitName), the Debye temperature always in kelvins.
ElementTexts MakeElementTexts(int n, const ElementInfo& info, char separator);

//! The captions of the boiling and melting points in the unit of the moment.
std::string BoilingCaption();
std::string MeltingCaption();

} // namespace termika
