#pragma once
// From NASA-9 species to the substances of a database: grouping of condensed phases, fitting,
// splitting and merging of polynomials, names and header constants, and what is left out.

#include "coefficients/nasa9.h"
#include "coefficients/phi_fit.h"
#include "coefficients/transport.h"

#include "database/database_files.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace termika::import {

//! −R·ln(1.01325): S and Ф of a gas moved from the 1 bar to the 1 atm standard state [J/(mol·K)].
inline constexpr long double kBarToAtmShift = -kNasaR * 0.013163532731570896L; // ln 1.01325

//! Thrown out of ImportSpecies when `ImportOptions::stop` asks to stop in the middle of a fit.
struct FitStopped {
};

struct ImportOptions {
    FitTolerance target; //!< what a substance should meet
    double excludeCpRel = 0.01; //!< a substance worse than this in Cp is left out
    double excludeG = INFINITY; //!< [J/mol] a substance worse than this in G is left out
    //! Asked between the fits of the pieces of a substance; true throws FitStopped.
    std::function<bool()> stop;
    int maxPolys = kMaxPolys;
    std::string only; //!< import only compounds whose first NASA name starts with this (diagnosis)
    bool trace = false; //!< print every piece and its errors to stderr
};

//! One NASA interval of an imported substance and how well the fit meets it.
struct IntervalReport {
    std::string nasaName;
    double tMin = 0, tMax = 0;
    FitError error;
};

struct ImportedSubstance {
    std::string formula; //!< stored formula, UTF-8
    std::vector<std::pair<int, int>> elements; //!< (element number, atoms)
    bool condensed = false;
    std::string rusName, engName; //!< UTF-8
    float stateValue1 = 0, stateValue2 = 0;
    std::vector<PolyRec> polys;
    std::vector<IntervalReport> intervals;
    FitError worst;
    //! The NASA reference the fit was made to, for checks: Cp, H, S (1 atm for gases) at T.
    ReferenceFn reference;
    double refMin = 0, refMax = 0; //!< where the reference is NASA's own (not carried down)
};

struct Exclusion {
    std::string nasaName;
    std::string reason;
};

struct ImportResult {
    std::vector<ImportedSubstance> substances;
    std::vector<Exclusion> excluded;
    std::vector<Exclusion> repaired; //!< records read with a repair, and what it was
};

ImportResult ImportSpecies(const std::vector<NasaSpecies>& species, const std::map<std::string, LennardJones>& transport,
    const ImportOptions& options = {});

//! Writes the substances as database `db` in `dir` (replacing its three files).
void WriteImportedDatabase(const std::filesystem::path& dir, int db, const std::vector<ImportedSubstance>& substances,
    int rec3Size = 36);

//! The report: the error distribution, one line per substance, and what was left out and why.
std::string ImportReport(const ImportResult& result, const ImportOptions& options);

} // namespace termika::import
