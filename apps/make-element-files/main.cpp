// make-element-files: writes element.bas and izotop.bas from the Blue Obelisk data and, when given,
// the element table of pymatgen.

#include "bodr.h"
#include "choices.h"
#include "pymatgen.h"
#include "records.h"

#include "element_reference/element_files.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace termika;
using namespace termika::elementfiles;

namespace {

// Scale from atomic mass units to kilograms, applied to the Blue Obelisk mass.
constexpr double kAtomicMassUnitKg = 1.66053906660e-27;

// Reads the whole file as bytes, without newline translation; a file that cannot be opened throws
// and ends in main's catch with exit code 1.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

int main(int argc, char** argv)
{
    // Arguments are positional, so the extended isotope file can be given only together with the
    // pymatgen JSON.
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
            "usage: make-element-files ELEMENTS_XML ISOTOPES_XML OUTPUT_DIR [PERIODIC_TABLE_JSON [EXTENDED_ISOTOPES_XML]]\n");
        return 2;
    }
    try {
        const auto elements = ParseElements(ReadAll(argv[1]));
        auto isotopes = ParseIsotopes(ReadAll(argv[2]));
        // The extended list is merged before any element is built, so filled half-lives and decay
        // modes reach the isotope choice and the records.
        if (argc == 6)
            FillFrom(isotopes, ParseIsotopes(ReadAll(argv[5])));
        const auto pymatgen = argc >= 5 ? ParsePymatgen(ReadAll(argv[4])) : std::map<std::string, PymatgenElement> {};
        int withTables = 0;
        std::vector<uint8_t> elementFile, isotopeFile;
        // Running index of records written to izotop.bas; each element stores where its own
        // isotopes start.
        int32_t nextIsotope = 0;
        int withData = 0;
        std::vector<std::string> unlisted;
        // Every element number up to kElementCount gets one record, also those without any source
        // data, so record n-1 of element.bas belongs to element n.
        for (int n = 1; n <= kElementCount; ++n) {
            ElementInfo info;
            std::vector<BodrIsotope> own;
            if (const auto it = elements.find(n); it != elements.end()) {
                ++withData;
                const auto& s = it->second.scalars;
                info.ElectronConfiguration = Utf8ToWin(s.count("electronicConfiguration") ? s.at("electronicConfiguration") : "");
                info.Electronegativity = Number(s, "electronegativityPauling");
                info.IonizationPotential = Number(s, "ionization");
                // Mass is given in atomic mass units and stored in kilograms; the covalent radius
                // is scaled by 1e-10 from ångström to metres.
                info.AtomicMass = Number(s, "mass", kAtomicMassUnitKg);
                info.BoilingPoint = Number(s, "boilingpoint");
                info.MeltingPoint = Number(s, "meltingpoint");
                info.ValenceRadius = Number(s, "radiusCovalent", 1e-10);
            }
            const std::string symbol = TrimText(Element(n).Symbol);
            // Number yields positive values only for real data, so anything not above zero is
            // treated as missing before the two sources are compared.
            const auto known = [](double v) { return v > 0 ? std::optional<double>(v) : std::nullopt; };
            const std::optional<double> bodrBoiling = known(info.BoilingPoint), bodrMelting = known(info.MeltingPoint);
            std::optional<double> tableBoiling, tableMelting;
            if (const auto it = pymatgen.find(symbol); it != pymatgen.end()) {
                const PymatgenElement& p = it->second;
                info.Density = p.density.value_or(kUnknown);
                info.MolarVolume = p.molarVolume.value_or(kUnknown);
                info.ThermalConductivity = p.thermalConductivity.value_or(kUnknown);
                info.Resistivity = p.resistivity.value_or(kUnknown);
                // The newer table's temperatures where it has a plain number, and its atomic radius
                // (the van der Waals radius of the other source is no atomic radius, and often a
                // placeholder of 2 Å).
                tableBoiling = p.boilingPoint;
                tableMelting = p.meltingPoint;
                info.AtomicRadius = p.atomicRadius.value_or(kUnknown);
                // The oxidation-state text is cut to 15 characters.
                info.OxideValence = p.oxideValence.substr(0, 15);
                // Counts an element once when at least one of the four physical values came from
                // pymatgen.
                withTables += p.density || p.molarVolume || p.thermalConductivity || p.resistivity;
            }
            // The two sources cross-checked: where they disagree, the value the handbooks give.
            info.BoilingPoint = ChooseTemperature(symbol, Field::Boiling, bodrBoiling, tableBoiling, &unlisted).value_or(kUnknown);
            info.MeltingPoint = ChooseTemperature(symbol, Field::Melting, bodrMelting, tableMelting, &unlisted).value_or(kUnknown);
            // Checked after the choice, so it applies to handbook values too.
            if (info.BoilingPoint > 0 && info.MeltingPoint > 0 && info.BoilingPoint <= info.MeltingPoint)
                info.BoilingPoint = kUnknown; // a boiling point at or below the melting point is no value
            // The negated test also catches NaN; the handbook density is used only where one
            // exists, otherwise the current value stays.
            if (!(info.Density > 0))
                info.Density = HandbookDensity(symbol).value_or(info.Density);
            // Scans the whole isotope list for each element, keeping file order before Choose
            // reorders.
            for (const auto& iso : isotopes)
                if (iso.element == n)
                    own.push_back(iso);
            own = Choose(std::move(own));
            info.FirstIsotope = nextIsotope;
            // The count is narrowed to one byte after Choose has capped the list at kMaxIsotopes.
            info.IsotopeCount = static_cast<uint8_t>(own.size());
            for (const auto& iso : own) {
                std::array<uint8_t, IsotopeRec::Size> rec {};
                IsotopeRecord(iso).Encode(rec);
                isotopeFile.insert(isotopeFile.end(), rec.begin(), rec.end());
            }
            nextIsotope += static_cast<int32_t>(own.size());
            // Records are zero-filled before Encode writes into them.
            std::array<uint8_t, ElementInfo::Size> rec {};
            info.Encode(rec);
            elementFile.insert(elementFile.end(), rec.begin(), rec.end());
        }
        const std::string dir = argv[3];
        // Closing before checking the stream catches failures that only show when buffered bytes
        // are flushed.
        const auto write = [&dir](const char* name, const std::vector<uint8_t>& bytes) {
            std::ofstream out(dir + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            out.close();
            if (!out)
                throw std::runtime_error("cannot write " + dir + "/" + name);
        };
        // Disagreement reports go to stderr before the files are written, so they appear even if
        // writing fails.
        for (const std::string& line : unlisted)
            std::fprintf(stderr, "make-element-files: %s\n", line.c_str());
        write("element.bas", elementFile);
        write("izotop.bas", isotopeFile);
        // nextIsotope now equals the total number of isotope records written.
        std::printf("element.bas: %d elements (%d with data, %d with pymatgen values), izotop.bas: %d isotopes\n",
            kElementCount, withData, withTables, nextIsotope);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-element-files: %s\n", e.what());
        return 1;
    }
    return 0;
}
