// libFuzzer target: any text as a coefficient file (NASA-7, NASA-9, Shomate, or the format its text
// shows) is read, planned, written into a fresh database 0 and loaded back. A file gives species or
// a clear error, never a crash, a sanitizer report, or a stored substance whose functions are not
// finite or whose Cp is not positive inside its range.

#include "coefficients/user_import.h"
#include "database/search.h"
#include "database/substance.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace termika;
using namespace termika::import;

namespace {

const std::filesystem::path& Dir()
{
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "termika-coefficient-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            __builtin_trap();
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

// The functions of a stored substance at the ends and the middle of each polynomial.
void CheckSane(const Substance& s)
{
    if (s.PolyCount < 1 || s.PolyCount > kMaxPolys)
        __builtin_trap();
    for (int k = 1; k <= s.PolyCount; ++k) {
        const PolyRec& p = s.Poly(k);
        if (!std::isfinite(p.Tmin) || !std::isfinite(p.Tmax) || !(p.Tmin > 0) || !(p.Tmax > p.Tmin))
            __builtin_trap();
        for (double T : { static_cast<double>(p.Tmin), (static_cast<double>(p.Tmin) + p.Tmax) / 2,
                 static_cast<double>(p.Tmax) }) {
            const double w = T / 10000;
            double cp = 0, h = 0, sv = 0, g = 0;
            try {
                cp = s.CalcCp(k, w);
                h = s.CalcH(k, w);
                sv = s.CalcS(k, w);
                g = s.CalcG(k, w);
            } catch (const MathError&) {
                __builtin_trap(); // inside its own range every function has a value
            }
            if (!std::isfinite(cp) || !std::isfinite(h) || !std::isfinite(sv) || !std::isfinite(g) || !(cp > 0))
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // Byte 0: the format (NASA-7, NASA-9, Shomate, or recognised from the text); the rest: the file.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<NasaSpecies> species;
    try {
        const int which = data[0] % 4;
        if (which == 3) {
            const std::filesystem::path file = Dir() / "coefficients.txt";
            FILE* f = std::fopen(file.c_str(), "wb");
            if (!f)
                __builtin_trap();
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            species = ReadCoefficientFile(file, std::nullopt).species;
        } else {
            std::istringstream in(text);
            species = ReadCoefficients(in, static_cast<CoefficientFormat>(which));
        }
    } catch (const Error&) {
        return 0; // a clear refusal
    }
    // Fitting costs milliseconds a range: keep an input within the fuzzer's time.
    std::size_t ranges = 0;
    for (const NasaSpecies& s : species)
        ranges += s.intervals.size() + 1;
    if (ranges > 16)
        return 0;
    const ImportPlan plan = PlanImport(species, {});
    for (const ImportCandidate& c : plan.items)
        if (c.problem.empty() && (c.substance.polys.empty() || !std::isfinite(c.worst.cpRel) || !std::isfinite(c.worst.g)))
            __builtin_trap();

    const DatabaseSet set(Dir());
    for (const auto& p : { set.IndexPath(0), set.HeaderPath(0), set.PolyPath(0) })
        std::filesystem::remove(p);
    CreateEmptyDatabase(set, 0);
    const std::vector<bool> all(plan.items.size(), true);
    const ImportOutcome decided = DecideImport(set, plan, all, NameClash::Suffix);
    ImportOutcome written;
    try {
        written = WriteImport(set, plan, all, NameClash::Suffix);
    } catch (const Error&) {
        __builtin_trap(); // a fresh database in a temporary folder takes every write
    }
    if (written.written != decided.written)
        __builtin_trap(); // the dry run and the write agree

    if (written.written.empty())
        return 0; // a search of an empty database is refused, rightly
    SubstanceList list;
    ElementSet every;
    for (int n = 1; n <= kElementCount; ++n)
        every.set(static_cast<std::size_t>(n));
    SearchSubstances(set, every, DatabaseMask(0b0001), list);
    if (list.Count() != written.written.size())
        __builtin_trap();
    for (std::size_t i = 0; i < list.Count(); ++i)
        CheckSane(list.At(i));
    return 0;
}
