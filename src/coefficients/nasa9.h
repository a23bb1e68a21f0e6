#pragma once
// The NASA Glenn NASA-9 thermodynamic data file: reading its records and evaluating its
// polynomials. Temperatures in K; values in J, mol, K; the 1 bar standard state of the file.

#include "foundation/errors.h"
#include "foundation/units.h"

#include <array>
#include <istream>
#include <string>
#include <vector>

namespace termika::import {

//! The gas constant the NASA file was made with [J/(mol·K)].
inline constexpr long double kNasaR = kDataGasConstant;

struct NasaInterval {
    double tMin = 0, tMax = 0; //!< [K]
    std::array<long double, 7> a {}; //!< Cp/R = a1 T⁻² + a2 T⁻¹ + a3 + a4 T + a5 T² + a6 T³ + a7 T⁴
    long double b1 = 0, b2 = 0; //!< integration constants of H/R and S/R

    long double Cp(long double T) const; //!< [J/(mol·K)]
    long double H(long double T) const; //!< [J/mol], formation scale
    long double S(long double T) const; //!< [J/(mol·K)], 1 bar
    long double G(long double T) const { return H(T) - T * S(T); }
};

struct NasaSpecies {
    std::string name; //!< columns 1-18, trimmed
    std::string comment;
    std::string label; //!< the name a Shomate file gives beside the formula (which is `name`)
    std::vector<std::pair<std::string, double>> formula; //!< element symbols as written (AL, CL) and counts
    int phase = 0; //!< 0 gas, > 0 condensed
    double molarMass = 0; //!< [g/mol]
    double hf298 = 0; //!< [J/mol]
    std::vector<NasaInterval> intervals;
    bool reactantsOnly = false; //!< after END PRODUCTS
    int line = 0; //!< line number of the name record, for messages
    std::string problem; //!< why the record cannot be used, when it is malformed (Windows-1251)
    std::string note; //!< a repair made while reading
};

//! A record the reader cannot follow; the message (Windows-1251) begins "Строка N: ".
class Nasa9Error : public Error {
public:
    Nasa9Error(int line, const std::string& what);
    int Line = 0;
    std::string Text; //!< the message without its line

};

//! Reads every species record, after the file's `thermo` line and the line of default limits, or
//! from the first line when the file has no such header (records cut out of a larger file).
//! Throws Nasa9Error where the records cannot be followed; a record that can be skipped gets its
//! `problem` instead.
std::vector<NasaSpecies> ReadNasa9(std::istream& in);

//! Columns first..last (1-based, inclusive) of a fixed-column line; missing columns read as blanks.
std::string FixedColumns(const std::string& line, std::size_t first, std::size_t last);

//! A Fortran number with D or E exponent; blank text is 0. Throws Error (Windows-1251) for text
//! that is no number or a number beyond long double.
long double ParseFortranReal(const std::string& text);

} // namespace termika::import
