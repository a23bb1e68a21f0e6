#pragma once
// Small synthetic databases that tests write themselves, and helpers to build polynomials.

#include "database/database_files.h"
#include "database/substance.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace termika::testing {

//! A fresh empty folder, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

//! One substance as the files store it. Texts are UTF-8 here and stored in their code pages.
struct FixtureSubstance {
    std::string formula; //!< as stored in the index file
    std::vector<std::pair<int, int>> elements; //!< (element number, atoms)
    uint8_t state = kStateGas;
    std::string rusName;
    std::string engName;
    float stateValue1 = 0;
    float stateValue2 = 0;
    std::vector<PolyRec> polys;
};

//! Writes the three files of database `db` in `dir` with the record encoders of the core.
void WriteDatabase(const std::filesystem::path& dir, int db, const std::vector<FixtureSubstance>& substances,
    int rec3Size = 36);

//! Fills `list` with every substance of the databases in `dir` (all elements chosen), in joules.
void LoadWholeDatabase(const std::filesystem::path& dir, DatabaseMask databases, SubstanceList& list);

//! Writes raw bytes to a file, replacing it.
void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file);

//! A polynomial with constant Cp [J/(mol·K)] that passes through H [J/mol] and S [J/(mol·K)] at
//! the reference temperature tRef: f2 = Cp, f4 and f1 from H and S, other coefficients 0.
PolyRec ConstantCpPoly(float tMin, float tMax, double cp, double tRef, double hRef, double sRef);

//! A condensed substance whose transition 1 → 2 has a constant latent heat dH [J/mol] and entropy
//! dS [J/(mol·K)]: g = (dS − dH/T)/R exactly, the transition at dH/dS.
std::unique_ptr<CondSubstance> TransitionSubstance(const std::string& name, double dH, double dS);

//! A small database of H, O and Fe substances (made-up constant-Cp polynomials through
//! textbook-like standard values).
std::vector<FixtureSubstance> DemoSubstances();

} // namespace termika::testing
