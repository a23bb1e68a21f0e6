#pragma once
// The built-in table of the chemical elements 1..109 and the grid of the periodic table.

#include <cstdint>
#include <string>

namespace termika {

inline constexpr int kElementCount = 109;

struct ElementRec {
    std::string Symbol; //!< one or two letters
    std::string RusName; //!< Windows-1251, padded with blanks to 11 characters
    std::string EngName; //!< padded with blanks to 12 characters, longer names cut to 12
    double AtomicMass = 0; //!< [g/mol]
};

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

//! The element with number n (1..109); throws std::out_of_range otherwise.
const ElementRec& Element(int n);
//! The font colour of element n's button.
Rgb ElementColor(int n);
//! Element number by symbol (exact case), 0 when there is none.
int ElementBySymbol(const std::string& symbol);

inline constexpr int kLayoutRows = 13;
inline constexpr int kLayoutColumns = 14;
//! Element number at row 1..13, column 1..14 of the periodic table; 0 for an empty cell.
int PeriodicLayout(int row, int column);

} // namespace termika
