/*
 * Builds throwaway database folders for tests: a temporary directory removed on destruction, raw
 * file helpers, and a writer that encodes fixture substances into the index, header and polynomial
 * files of one database. Polynomials come from ConstantCpPoly, which DemoSubstances and
 * TransitionSubstance chain so that enthalpy and entropy jump by chosen amounts at each joint.
 * LoadWholeDatabase reads such a folder back through the core search with every element chosen.
 */
#include "fixture_db.h"

#include "database/search.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/units.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace termika::testing {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable, and it holds
    // the final name afterwards.
    std::string tmpl = (std::filesystem::temp_directory_path() / "termika-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void WriteDatabase(const std::filesystem::path& dir, int db, const std::vector<FixtureSubstance>& substances,
    int rec3Size)
{
    std::vector<uint8_t> index, header, poly;
    int polyRecords = 0;
    for (std::size_t n = 0; n < substances.size(); ++n) {
        const FixtureSubstance& s = substances[n];
        IndexRec ir;
        for (std::size_t k = 0; k < s.elements.size(); ++k) {
            // Element k takes bytes 2k and 2k+1, element number then atom count, while the state
            // byte sits at Comp[10].
            ir.Comp[2 * k] = static_cast<uint8_t>(s.elements[k].first);
            ir.Comp[2 * k + 1] = static_cast<uint8_t>(s.elements[k].second);
        }
        ir.Comp[10] = s.state;
        ir.HeaderNo = static_cast<uint16_t>(n);
        // PolyRef is the index of the first polynomial record times ten plus the count. In
        // DemoSubstances, H2O gives 2, H2O(к) gives 2·10+2 = 22 and H2 gives 4·10+1 = 41.
        ir.PolyRef = polyRecords * 10 + static_cast<int>(s.polys.size());
        ir.Formula.Set(Utf8ToWin(s.formula));
        std::array<uint8_t, IndexRec::Size> ib;
        ir.Encode(ib);
        index.insert(index.end(), ib.begin(), ib.end());

        HeaderRec hr;
        hr.RusName.Set(WinToDos(Utf8ToWin(s.rusName)));
        hr.EngName.Set(WinToDos(Utf8ToWin(s.engName)));
        hr.StateValue1 = s.stateValue1;
        hr.StateValue2 = s.stateValue2;
        std::array<uint8_t, HeaderRec::Size> hb;
        hr.Encode(hb);
        header.insert(header.end(), hb.begin(), hb.end());

        for (const PolyRec& p : s.polys) {
            const auto image = p.Bytes();
            // Each record image is cut to its first rec3Size bytes, the same size that is handed
            // to DatabaseSet for the file paths.
            poly.insert(poly.end(), image.begin(), image.begin() + rec3Size);
        }
        polyRecords += static_cast<int>(s.polys.size());
    }
    const DatabaseSet set(dir, rec3Size);
    WriteBytes(set.IndexPath(db), index);
    WriteBytes(set.HeaderPath(db), header);
    WriteBytes(set.PolyPath(db), poly);
}

PolyRec ConstantCpPoly(float tMin, float tMax, double cp, double tRef, double hRef, double sRef)
{
    PolyRec p;
    p.Tmin = tMin;
    p.Tmax = tMax;
    p.f[1] = static_cast<float>(cp);
    // For H2 (cp 28.84, tRef 298.15, hRef 0, sRef 130.68), f[3] = 28.84·298.15/10000 ≈ 0.8599 and
    // f[0] = 130.68 − 28.84·(ln 0.029815 + 1) ≈ 203.15.
    p.f[3] = static_cast<float>((cp * tRef - hRef) / 10000);
    p.f[0] = static_cast<float>(sRef - cp * (std::log(tRef / 10000) + 1));
    return p;
}

std::vector<FixtureSubstance> DemoSubstances()
{
    // Ice and liquid water joined at 273.15 K with a 6010 J/mol melting jump.
    const PolyRec liquid = ConstantCpPoly(273.15f, 373.15f, 75.3, 298.15, -285830, 69.95);
    // Liquid values at 273.15 K give −287712.5 J/mol for H. Ice passes through these values less
    // 6010 and 6010/273.15, so the joint steps by exactly the melting heat.
    const double hLiquid273 = -285830 + 75.3 * (273.15 - 298.15);
    const double sLiquid273 = 69.95 + 75.3 * std::log(273.15 / 298.15);
    const PolyRec ice = ConstantCpPoly(200, 273.15f, 37.1, 273.15, hLiquid273 - 6010, sLiquid273 - 6010 / 273.15);

    // Water vapour: two intervals joined continuously at 1000 K.
    const PolyRec vapour1 = ConstantCpPoly(298.15f, 1000, 33.6, 298.15, -241826, 188.83);
    const double hV1000 = -241826 + 33.6 * (1000 - 298.15);
    const double sV1000 = 188.83 + 33.6 * std::log(1000 / 298.15);
    const PolyRec vapour2 = ConstantCpPoly(1000, 3000, 41.3, 1000, hV1000, sV1000);

    const PolyRec iron1 = ConstantCpPoly(298.15f, 1184, 31.0, 298.15, 0, 27.3);
    const double hFe1184 = 31.0 * (1184 - 298.15);
    const double sFe1184 = 27.3 + 31.0 * std::log(1184 / 298.15);
    // Each later iron interval starts from the previous interval's end values plus a 900 or 13800
    // J/mol jump, with that heat over the joint temperature added to S.
    const PolyRec iron2 = ConstantCpPoly(1184, 1809, 34.0, 1184, hFe1184 + 900, sFe1184 + 900 / 1184.0);
    const double hFe1809 = hFe1184 + 900 + 34.0 * (1809 - 1184);
    const double sFe1809 = sFe1184 + 900 / 1184.0 + 34.0 * std::log(1809 / 1184.0);
    const PolyRec iron3 = ConstantCpPoly(1809, 3000, 46.0, 1809, hFe1809 + 13800, sFe1809 + 13800 / 1809.0);

    return {
        { "H2O", { { 1, 2 }, { 8, 1 } }, kStateGas, "Вода", "Water", 2.605f, 572.4f, { vapour1, vapour2 } },
        { "H2O(к)", { { 1, 2 }, { 8, 1 } }, kStateCondensed, "Вода", "Water", 18.07f, 0, { ice, liquid } },
        { "H2", { { 1, 2 } }, kStateGas, "Водород", "Hydrogen", 2.92f, 38.0f,
            { ConstantCpPoly(298.15f, 3000, 28.84, 298.15, 0, 130.68) } },
        { "O2", { { 8, 2 } }, kStateGas, "Кислород", "Oxygen", 3.458f, 107.4f,
            { ConstantCpPoly(298.15f, 3000, 29.38, 298.15, 0, 205.15) } },
        { "H2O2", { { 1, 2 }, { 8, 2 } }, kStateGas, "Пероксид водорода", "Hydrogen peroxide", 3.458f, 107.4f,
            { ConstantCpPoly(298.15f, 1500, 43.1, 298.15, -136100, 232.7) } },
        { "Fe(к)", { { 26, 1 } }, kStateCondensed, "Железо", "Iron", 7.09f, 0, { iron1, iron2, iron3 } },
        { "FeO(к)", { { 26, 1 }, { 8, 1 } }, kStateCondensed, "Оксид железа(II)", "Iron(II) oxide", 12.0f, 0,
            { ConstantCpPoly(298.15f, 1650, 49.9, 298.15, -272000, 60.75) } },
    };
}

std::unique_ptr<CondSubstance> TransitionSubstance(const std::string& name, double dH, double dS)
{
    auto s = std::make_unique<CondSubstance>();
    s->Name = name;
    s->PolyCount = 2;
    // Both polynomials share Cp and tRef and differ there by dH and dS, so their difference in H −
    // T·S is dH − T·dS, which is zero at Tt. For example, dH 6000 and dS 20 put the joint at 300
    // K.
    const double Tt = dH / dS;
    s->Poly(1) = ConstantCpPoly(5, static_cast<float>(Tt), 30, 298.15, 0, 50);
    s->Poly(2) = ConstantCpPoly(static_cast<float>(Tt), 6000, 30, 298.15, dH, 50 + dS);
    return s;
}

void LoadWholeDatabase(const std::filesystem::path& dir, DatabaseMask databases, SubstanceList& list)
{
    ApplyEnergyUnit(false);
    ElementSet all;
    for (int n = 1; n <= kElementCount; ++n)
        all.set(static_cast<std::size_t>(n));
    SearchSubstances(DatabaseSet(dir), all, databases, list);
}

} // namespace termika::testing
