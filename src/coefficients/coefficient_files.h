#pragma once
// Files of thermodynamic coefficients a user brings in: NASA-7 blocks of combustion mechanisms
// (the CHEMKIN THERMO layout), NASA-9 records, and Shomate coefficients as the NIST WebBook gives
// them. Each species is read into the NASA-9 form the importer fits from: the NASA-7 polynomial
// is its special case with no negative powers, and Shomate's, with t = T/1000, maps onto it term
// by term.

#include "coefficients/nasa9.h"
#include "foundation/errors.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace termika::import {

enum class CoefficientFormat { Nasa7, Nasa9, Shomate };

//! "nasa7", "nasa9", "shomate"; nothing for another word.
std::optional<CoefficientFormat> FormatByName(const std::string& name);
const char* FormatName(CoefficientFormat f);

//! A fault of a coefficient file; the message (Windows-1251) names the line and column.
class CoefficientFileError : public Error {
public:
    CoefficientFileError(int line, int column, const std::string& what);
    int Line = 0;
    int Column = 0; //!< 0 when the fault is the whole line
};

//! The format of a file's text: a `thermo` line of NASA-9, 80-column lines numbered 1-4 of
//! NASA-7, rows of ten numbers under a species line of Shomate. Nothing when it is none of them.
std::optional<CoefficientFormat> DetectFormat(const std::string& text);

//! NASA-7 blocks: an optional THERMO (ALL) header whose next line gives the default Tlow, Tcommon
//! and Thigh, four lines per species (numbered 1-4 in column 80, or not), END. The large public
//! compilations' layout is read too: free text (CAS numbers, references) between the blocks, which
//! lets the data end without END; the molar mass in columns 69-78 (the common temperature is then
//! the default); phase C for condensed; one range when Tcommon lies at or beyond an end. A block
//! with a fault of its own (an unknown element or D, a fractional count, a number that cannot be
//! read) is returned with its `problem` (line and column); the file is refused
//! (CoefficientFileError) only when it has no species, ends inside a block, or lacks END.
std::vector<NasaSpecies> ReadNasa7(std::istream& in);

//! Shomate blocks: a line "name formula phase" (phase gas, liquid or solid; g, l, s, cr too), then
//! lines "Tmin Tmax A B C D E F G H" in kJ/mol and J/(mol·K) with t = T/1000; '#' starts a comment.
//! Throws CoefficientFileError.
std::vector<NasaSpecies> ReadShomate(std::istream& in);

//! The reader of `format`; a NASA-9 fault comes as CoefficientFileError too. NASA-9 records that
//! cannot be used come with their `problem`, as NASA-7 blocks do.
std::vector<NasaSpecies> ReadCoefficients(std::istream& in, CoefficientFormat format);

struct CoefficientFile {
    CoefficientFormat format = CoefficientFormat::Nasa7;
    std::vector<NasaSpecies> species;
};

//! Real coefficient files are a few megabytes; anything larger is refused unread.
inline constexpr std::uint64_t kMaxCoefficientFileBytes = 64ull << 20;

//! Reads a file in `format`, or in the format its text shows. Throws Error when the file cannot be
//! read (a named pipe, a device or a folder is refused without waiting), is larger than
//! kMaxCoefficientFileBytes or its format not recognised, CoefficientFileError for a fault in it.
CoefficientFile ReadCoefficientFile(const std::filesystem::path& path, std::optional<CoefficientFormat> format);

} // namespace termika::import
