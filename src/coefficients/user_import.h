#pragma once
// Coefficient files into the user's database: every species of a file fitted in the program's
// Ф form as database 1 was (the standard state moved from 1 bar to 1 atm for gases, split where
// the fit needs it), a report of each fit, and the writing of the chosen ones through the checks
// and the writer of the data editing window.

#include "coefficients/coefficient_files.h"
#include "coefficients/importer.h"

#include "database/database_files.h"

#include <functional>
#include <string>
#include <vector>

namespace termika::import {

//! One species of a file as it would be stored.
struct ImportCandidate {
    std::string fileName; //!< the name in the file (UTF-8)
    //! The stored formula (Windows-1251), from which the program takes the composition: "CH4",
    //! "Al2O3(к)"; a tag of the file's name that reads as elements goes to lower case ("CH2(s)").
    std::string formula;
    std::string name; //!< the name in database 0 (Windows-1251): "CH4_0", "CH2[s]_0"
    bool condensed = false;
    double tMin = 0, tMax = 0; //!< [K]
    FitError worst; //!< against the file's own functions at 1000 points of every interval
    bool withinTarget = false; //!< Cp within 0.1 %, G within 5 J/mol
    std::vector<IntervalReport> intervals;
    bool nameTaken = false; //!< database 0 has this name
    int sameNameAs = -1; //!< the earlier item of the plan with this name, −1 for none
    int line = 0; //!< the line of the species in the file
    std::string problem; //!< Windows-1251: why it cannot be stored; then it has no polynomials
    std::string rusName, engName; //!< the names to store (Windows-1251, at most 45 characters)
    ImportedSubstance substance;
};

struct ImportPlan {
    std::vector<ImportCandidate> items;
    bool stopped = false; //!< the progress callback asked to stop; items hold what was done
};

//! Called after each species (done counts the species fitted in a row from the first), on the
//! thread that called PlanImport; returning false stops the fitting.
using ImportProgress = std::function<bool(std::size_t done, std::size_t total)>;
//! Asked between the fits of the pieces of a species, on the fitting threads (so it must be safe
//! to call from several at once); true stops at once (the species being fitted are dropped).
using ImportStop = std::function<bool()>;

//! What a species must meet to be stored at all; the fit target is FitTolerance's 0.1 % and 5 J/mol.
inline constexpr double kRefuseCpRel = 0.01; //!< Cp of the fit off by more than 1 %
inline constexpr double kRefuseG = 500.0; //!< [J/mol] G of the fit off by more than this
inline constexpr double kMaxPlausibleCp = 1e5; //!< [J/(mol·K)] more is no substance's
inline constexpr double kMaxPlausibleH = 1e9; //!< [J/mol] |H| beyond this is no substance's
inline constexpr double kMaxPlausibleS = 1e6; //!< [J/(mol·K)] |S| beyond this is no substance's
inline constexpr double kMaxPlausibleT = 1e5; //!< [K] the top of a range beyond this is no data's

//! Fits every species, several at once on threads of their own; `taken` are the names already in
//! database 0 (Windows-1251). The items keep the file's order. Everything
//! that can refuse a species is decided here, before any write: a record the reader could not
//! use, a composition the database cannot hold, the file's Cp not positive and finite (or beyond
//! kMaxPlausibleCp, |H| beyond kMaxPlausibleH) anywhere in its range, a fit off by more than
//! kRefuseCpRel or kRefuseG, a name or text the database cannot store. A numeric fault of one
//! species refuses that species only.
ImportPlan PlanImport(const std::vector<NasaSpecies>& species, const std::vector<std::string>& taken,
    const ImportProgress& progress = {}, const ImportStop& stop = {});

//! "подгонка: 1200 из 30846 веществ" (UTF-8), for a progress line of a long import.
std::string ImportProgressText(std::size_t done, std::size_t total);

//! What to do with a species whose name database 0 already has.
enum class NameClash {
    Suffix, //!< store it as CH4(2) (name CH4[2]_0), the first free number
    Skip,
};

struct ImportOutcome {
    std::vector<std::string> written; //!< names, Windows-1251
    std::vector<std::pair<std::string, std::string>> skipped; //!< name and why, Windows-1251
    //! Per item of the plan: the name and formula it was written under (empty when it was not),
    //! or why a chosen one was not written (Windows-1251).
    struct Item {
        std::string name, formula, why;
    };
    std::vector<Item> items;
};

//! What WriteImport would do with the chosen items, database 0 as it is now, without writing: the
//! names each would get (`written`), what would be skipped and why. A dry run shows this; the
//! write follows the same decisions, so the two agree.
ImportOutcome DecideImport(
    const DatabaseSet& set, const ImportPlan& plan, const std::vector<bool>& chosen, NameClash clash);

//! A write that failed part way; `done` holds what was written before the failure.
class ImportWriteError : public LeadingError {
public:
    ImportWriteError(const std::string& what, ImportOutcome done);
    ImportOutcome done;
};

//! Writes the chosen items (chosen[i] for items[i]) to database 0 as DecideImport decides, each
//! by the crash-safe append of the editing window (the files flushed in batches and at the end).
//! A failure to write stops the writing: ImportWriteError naming the substance and what was
//! written before it, the cause nested.
ImportOutcome WriteImport(
    const DatabaseSet& set, const ImportPlan& plan, const std::vector<bool>& chosen, NameClash clash);

//! The header of the report lines (UTF-8, tab-separated): the columns and their units.
std::string ImportReportHeader();

//! The report line of an item (UTF-8): name, formula, газ|конд, Tmin–Tmax, worst Cp error in %,
//! worst G error in J/mol, and whether the fit meets the target of 0.1 % in Cp and 5 J/mol in G
//! ("да", or "нет" for one stored with a larger error), tab-separated; "-" for the numbers of an
//! item that cannot be stored.
std::string ImportReportLine(const ImportCandidate& c, char separator);

//! The stored formula with a number in its qualifier, which the composition ignores: "CH4" →
//! "CH4(2)", "Al2O3(к)" → "Al2O3(к2)", "CH2(s)" → "CH2(s2)"; a tag is shortened to make room, the
//! formula never. Empty when the 18 characters of a stored formula cannot hold it.
std::string NumberedFormula(const std::string& formula, int number);

} // namespace termika::import
