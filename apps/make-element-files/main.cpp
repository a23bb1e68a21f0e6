// make-element-files: writes element.bas and izotop.bas from the Blue Obelisk data and, when given,
// the element table of pymatgen.

#include "bodr.h"
#include "pymatgen.h"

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

constexpr double kAtomicMassUnitKg = 1.66053906660e-27;
constexpr double kYear = 365.25 * 86400;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double Number(const std::map<std::string, std::string>& m, const char* key, double scale = 1)
{
    const auto it = m.find(key);
    if (it == m.end() || it->second.empty())
        return kUnknown;
    try {
        const double v = std::stod(it->second);
        return v > 0 ? v * scale : kUnknown;
    } catch (const std::exception&) {
        return kUnknown;
    }
}

// A number in at most `width` characters, with as many digits as fit.
std::string Fit(double v, int width, const char* unit = "")
{
    for (int digits = 8; digits >= 1; --digits) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g%s", digits, v, unit);
        if (static_cast<int>(Utf8ToWin(buf).size()) <= width)
            return Utf8ToWin(buf);
    }
    return "?";
}

std::string HalfLifeText(double seconds)
{
    if (seconds >= kYear)
        return Fit(seconds / kYear, 10, " лет");
    if (seconds >= 86400)
        return Fit(seconds / 86400, 10, " сут");
    if (seconds >= 3600)
        return Fit(seconds / 3600, 10, " ч");
    if (seconds >= 60)
        return Fit(seconds / 60, 10, " мин");
    return Fit(seconds, 10, " с");
}

// Decay modes in the notation of the window's legend.
std::string DecayText(const std::map<std::string, std::string>& s)
{
    std::string text;
    const std::pair<const char*, const char*> modes[] = { { "alphaDecay", "a" }, { "betaminusDecay", "b-" },
        { "betaplusDecay", "b+" }, { "ecDecay", "ЭЗ" } };
    for (const auto& [key, name] : modes)
        if (s.count(key))
            text += (text.empty() ? "" : ",") + std::string(name);
    return Utf8ToWin(text).substr(0, 10);
}

TIsotopeRec IsotopeRecord(const BodrIsotope& iso)
{
    TIsotopeRec r;
    const double mass = Number(iso.scalars, "exactMass");
    r.Mass = mass > 0 ? Fit(mass, 10) : std::to_string(iso.massNumber);
    const double abundance = Number(iso.scalars, "relativeAbundance");
    r.Abundance = abundance > 0 ? Fit(abundance, 10, "%") : "0";
    const double halfLife = Number(iso.scalars, "halfLife");
    r.HalfLife = halfLife > 0 ? HalfLifeText(halfLife) : (abundance > 0 ? Utf8ToWin("стабилен") : "");
    r.Decay = DecayText(iso.scalars);
    return r;
}

// At most 20 isotopes: the natural ones, then the longest-lived; in order of mass number.
std::vector<BodrIsotope> Choose(std::vector<BodrIsotope> all)
{
    const auto key = [](const BodrIsotope& i) {
        const double abundance = Number(i.scalars, "relativeAbundance");
        const double halfLife = Number(i.scalars, "halfLife");
        return abundance > 0 ? 1e300 : halfLife;
    };
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
    if (all.size() > static_cast<std::size_t>(kMaxIsotopes))
        all.resize(kMaxIsotopes);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.massNumber < b.massNumber; });
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: make-element-files ELEMENTS_XML ISOTOPES_XML OUTPUT_DIR [PERIODIC_TABLE_JSON]\n");
        return 2;
    }
    try {
        const auto elements = ParseElements(ReadAll(argv[1]));
        const auto isotopes = ParseIsotopes(ReadAll(argv[2]));
        const auto pymatgen = argc == 5 ? ParsePymatgen(ReadAll(argv[4])) : std::map<std::string, PymatgenElement> {};
        int withTables = 0;
        std::vector<uint8_t> elementFile, isotopeFile;
        int32_t nextIsotope = 0;
        int withData = 0;
        for (int n = 1; n <= kElementCount; ++n) {
            TElementInfo info;
            std::vector<BodrIsotope> own;
            if (const auto it = elements.find(n); it != elements.end()) {
                ++withData;
                const auto& s = it->second.scalars;
                info.ElectronConfiguration = Utf8ToWin(s.count("electronicConfiguration") ? s.at("electronicConfiguration") : "");
                info.Electronegativity = Number(s, "electronegativityPauling");
                info.IonizationPotential = Number(s, "ionization");
                info.AtomicMass = Number(s, "mass", kAtomicMassUnitKg);
                info.BoilingPoint = Number(s, "boilingpoint");
                info.MeltingPoint = Number(s, "meltingpoint");
                info.AtomicRadius = Number(s, "radiusVDW", 1e-10);
                info.ValenceRadius = Number(s, "radiusCovalent", 1e-10);
            }
            if (const auto it = pymatgen.find(TrimText(Element(n).Symbol)); it != pymatgen.end()) {
                const PymatgenElement& p = it->second;
                info.Density = p.density.value_or(kUnknown);
                info.MolarVolume = p.molarVolume.value_or(kUnknown);
                info.ThermalConductivity = p.thermalConductivity.value_or(kUnknown);
                info.Resistivity = p.resistivity.value_or(kUnknown);
                info.OxideValence = p.oxideValence.substr(0, 15);
                withTables += p.density || p.molarVolume || p.thermalConductivity || p.resistivity;
            }
            for (const auto& iso : isotopes)
                if (iso.element == n)
                    own.push_back(iso);
            own = Choose(std::move(own));
            info.FirstIsotope = nextIsotope;
            info.IsotopeCount = static_cast<uint8_t>(own.size());
            for (const auto& iso : own) {
                std::array<uint8_t, TIsotopeRec::Size> rec {};
                IsotopeRecord(iso).Encode(rec);
                isotopeFile.insert(isotopeFile.end(), rec.begin(), rec.end());
            }
            nextIsotope += static_cast<int32_t>(own.size());
            std::array<uint8_t, TElementInfo::Size> rec {};
            info.Encode(rec);
            elementFile.insert(elementFile.end(), rec.begin(), rec.end());
        }
        const std::string dir = argv[3];
        std::ofstream(dir + "/element.bas", std::ios::binary)
            .write(reinterpret_cast<const char*>(elementFile.data()), static_cast<std::streamsize>(elementFile.size()));
        std::ofstream(dir + "/izotop.bas", std::ios::binary)
            .write(reinterpret_cast<const char*>(isotopeFile.data()), static_cast<std::streamsize>(isotopeFile.size()));
        std::printf("element.bas: %d elements (%d with data, %d with pymatgen values), izotop.bas: %d isotopes\n",
            kElementCount, withData, withTables, nextIsotope);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-element-files: %s\n", e.what());
        return 1;
    }
    return 0;
}
