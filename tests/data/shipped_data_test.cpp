// Checks of the shipped data against NASA values the importer wrote beside it (data/nasa-check.tsv),
// so the database is verified on any machine without the NASA file.

#include "database/search.h"
#include "element_reference/element_files.h"
#include "element_reference/element_texts.h"
#include "expression/expr.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/units.h"
#include "phase/solver.h"
#include "tools/vapour_model.h"

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <gtest/gtest.h>
#include <sstream>

using namespace termika;

namespace {

const std::filesystem::path kData = TERMIKA_SOURCE_DATA_DIR;

struct ShippedData : ::testing::Test {
    static SubstanceList& List()
    {
        static SubstanceList list;
        if (list.Count() == 0)
            termika::testing::LoadWholeDatabase(kData, DatabaseMask(0b0010), list);
        return list;
    }
    static const Substance& Get(const std::string& utf8Name)
    {
        const Substance* s = List().FindByName(Utf8ToWin(utf8Name));
        if (!s)
            throw std::runtime_error("no substance " + utf8Name + " in the shipped database");
        return *s;
    }
    void SetUp() override { ApplyEnergyUnit(false); }
};

std::string NameOf(std::string formula)
{
    for (char& c : formula) {
        if (c == '(')
            c = '[';
        if (c == ')')
            c = ']';
    }
    return formula + "_1";
}

} // namespace

struct CheckRow {
    std::string formula;
    double T, cp, h, s, g, cpTol, gTol;
};

std::vector<CheckRow> CheckRows()
{
    std::vector<CheckRow> rows;
    std::ifstream in(kData / "nasa-check.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        CheckRow r;
        if (std::getline(f, r.formula, '\t') && f >> r.T >> r.cp >> r.h >> r.s >> r.g >> r.cpTol >> r.gTol)
            rows.push_back(r);
        else
            ADD_FAILURE() << "malformed check line: " << line;
    }
    return rows;
}

// Target of the import: Cp within 0.1 %, G within 5 J/mol.
constexpr double kCpTarget = 1e-3, kGTarget = 5;

TEST_F(ShippedData, AgreesWithNasaAsTheImportPromises)
{
    const auto rows = CheckRows();
    EXPECT_GT(rows.size(), 100u) << "data/nasa-check.tsv is missing or holds too little";
    for (const CheckRow& r : rows) {
        const Substance& sub = Get(NameOf(r.formula));
        const double w = r.T / 10000;
        const int i = sub.PolyIndex(r.T);
        EXPECT_NEAR(sub.CalcCp(i, w), r.cp, r.cpTol * r.cp) << r.formula << " Cp at " << r.T;
        EXPECT_NEAR(sub.CalcG(i, w), r.g, r.gTol) << r.formula << " G at " << r.T;
        EXPECT_NEAR(sub.CalcH(i, w), r.h, r.gTol) << r.formula << " H at " << r.T;
        EXPECT_NEAR(sub.CalcS(i, w), r.s, r.gTol / r.T) << r.formula << " S at " << r.T;
        // Only a substance the report lists as outside the target may have a looser promise.
        if (r.formula != "Fe(к)") {
            EXPECT_EQ(r.cpTol, kCpTarget) << r.formula;
            EXPECT_EQ(r.gTol, kGTarget) << r.formula;
        }
    }
}

TEST_F(ShippedData, StandardValuesOfCommonSubstances)
{
    // At 298.15 K every substance of the list meets the target itself.
    int checked = 0;
    for (const CheckRow& r : CheckRows()) {
        if (r.T != 298.15)
            continue;
        const StandardValues v = ComputeStandardValues(Get(NameOf(r.formula)));
        EXPECT_NEAR(*v.Cp, r.cp, kCpTarget * r.cp) << r.formula;
        EXPECT_NEAR(*v.H, r.h, kGTarget) << r.formula;
        EXPECT_NEAR(*v.G, r.g, kGTarget) << r.formula;
        ++checked;
    }
    EXPECT_GE(checked, 25);
    for (const char* name : { "H2O_1", "CO2_1", "O2_1", "N2_1", "H2_1", "CH4_1", "NaCl[к]_1", "Al2O3[к]_1", "Fe[к]_1",
             "H2O[к]_1" }) {
        const Substance& s = Get(name);
        bool inRange = true;
        s.PolyIndex(298.15, &inRange);
        EXPECT_TRUE(inRange) << name << ": 298.15 K must lie inside the first polynomial";
        const StandardValues v = ComputeStandardValues(s);
        EXPECT_TRUE(v.H && v.S && v.Cp && v.G) << name;
    }
    // Gases at 1 atm: S° of oxygen is NASA's 205.149 less R·ln 1.01325.
    EXPECT_NEAR(*ComputeStandardValues(Get("O2_1")).S, 205.04, 0.01);
    // Elements in their standard state show an enthalpy of exactly "0".
    for (const char* name : { "O2_1", "N2_1", "H2_1", "Fe[к]_1" })
        EXPECT_EQ(FormatStandardValues(ComputeStandardValues(Get(name)), ',').H, "0") << name;
    EXPECT_EQ(FormatStandardValues(ComputeStandardValues(Get("H2O_1")), ',').H, "-241,8");
    EXPECT_EQ(FormatStandardValues(ComputeStandardValues(Get("H2O[к]_1")), ',').H, "-285,8");
}

TEST_F(ShippedData, WaterBoilsAt373KUnderOneAtmosphere)
{
    const Substance& gas = Get("H2O_1");
    const Substance& liquid = Get("H2O[к]_1");
    const double T = 373.15, w = T / 10000;
    const double x = (gas.CalcPhi(gas.PolyIndex(T), w) - liquid.CalcPhi(liquid.PolyIndex(T), w)) / static_cast<double>(GasConst);
    // NASA's own polynomials give -0.0148 here (they boil at 373.57 K under 1 atm); the database
    // reproduces that within the fit's tolerance of 2·5 J/mol.
    double gGas = 0, gLiquid = 0;
    for (const CheckRow& r : CheckRows()) {
        if (r.T == T && r.formula == "H2O")
            gGas = r.g;
        if (r.T == T && r.formula == "H2O(к)")
            gLiquid = r.g;
    }
    ASSERT_NE(gGas, 0);
    ASSERT_NE(gLiquid, 0);
    const double xNasa = -(gGas - gLiquid) / (static_cast<double>(GasConst) * T);
    EXPECT_NEAR(x, xNasa, 2 * kGTarget / (8.31441 * T));
    EXPECT_NEAR(x, 0, 0.02);
}

TEST_F(ShippedData, PhasesChangeAtRealTransitionsOnly)
{
    const auto transitions = [](const Substance& s) {
        std::vector<double> at;
        for (int i = 1; i < s.PolyCount; ++i)
            if (s.Poly(i + 1).Phase != s.Poly(i).Phase)
                at.push_back(s.Poly(i).Tmax);
        return at;
    };
    const Substance& fe = Get("Fe[к]_1");
    const auto feAt = transitions(fe);
    ASSERT_EQ(feAt.size(), 3u);
    EXPECT_NEAR(feAt[0], 1185, 2);
    EXPECT_NEAR(feAt[1], 1667, 3);
    EXPECT_NEAR(feAt[2], 1809, 1);
    const auto waterAt = transitions(Get("H2O[к]_1"));
    ASSERT_GE(waterAt.size(), 1u);
    EXPECT_NEAR(waterAt[0], 273.15, 0.01);
    // Every condensed substance ends in "L"; every gas has phase 0; polynomials follow each other.
    for (std::size_t k = 0; k < List().Count(); ++k) {
        const Substance& s = List().At(k);
        ASSERT_GE(s.PolyCount, 1) << WinToUtf8(s.Name);
        for (int i = 1; i <= s.PolyCount; ++i) {
            EXPECT_LT(s.Poly(i).Tmin, s.Poly(i).Tmax) << WinToUtf8(s.Name);
            if (i > 1)
                EXPECT_GE(s.Poly(i).Tmin, s.Poly(i - 1).Tmax) << WinToUtf8(s.Name);
        }
        if (s.IsGas())
            EXPECT_EQ(s.Poly(s.PolyCount).Phase, 0) << WinToUtf8(s.Name);
        else
            EXPECT_EQ(s.Poly(s.PolyCount).Phase, 9) << WinToUtf8(s.Name);
    }
}

TEST_F(ShippedData, NamesAreUniqueAndUsableInExpressions)
{
    std::set<std::string> names;
    for (std::size_t k = 0; k < List().Count(); ++k) {
        const std::string& name = List().At(k).Name;
        EXPECT_TRUE(names.insert(name).second) << WinToUtf8(name);
        EXPECT_EQ(name.find_first_of(" (),*+-./^"), std::string::npos) << WinToUtf8(name);
        EXPECT_EQ(name.substr(name.size() - 2), "_1") << WinToUtf8(name);
    }
    EXPECT_EQ(WinToUtf8(Get("H2O[к]_1").RusName), "Вода");
    EXPECT_EQ(WinToUtf8(Get("Al2O3[к]_1").RusName), "Оксид алюминия");
    EXPECT_EQ(WinToUtf8(Get("H2O_1").RusName), "Вода");
    EXPECT_NEAR(Get("H2O_1").Mass, 18.015, 1e-3);
}

TEST_F(ShippedData, ElementFiles)
{
    const ElementInfo iron = ReadElementInfo(kData / "element.bas", 26);
    EXPECT_NEAR(iron.AtomicMass / 1.66053906660e-27, 55.845, 0.01);
    EXPECT_NEAR(iron.MeltingPoint, 1808, 5);
    EXPECT_GT(iron.IsotopeCount, 3);
    const auto isotopes = ReadIsotopes(kData / "izotop.bas", iron);
    bool fe56 = false;
    for (const auto& i : isotopes)
        fe56 = fe56 || i.Mass.rfind("55.93", 0) == 0;
    EXPECT_TRUE(fe56);
    for (int n = 1; n <= kElementCount; ++n) {
        const ElementInfo e = ReadElementInfo(kData / "element.bas", n);
        EXPECT_LE(e.IsotopeCount, kMaxIsotopes) << n;
        EXPECT_EQ(ReadIsotopes(kData / "izotop.bas", e).size(), e.IsotopeCount) << n;
    }
}

// The element files against textbook values: a few elements across the table, one with few data.
TEST_F(ShippedData, ElementTexts)
{
    SetKelvin();
    const auto field = [](int n, const char* control) {
        const ElementInfo e = ReadElementInfo(kData / "element.bas", n);
        for (const ElementField& f : MakeElementTexts(n, e, '.').Fields)
            if (std::string_view(f.Key) == control)
                return f.Text;
        return std::string("<no field>");
    };
    const auto near = [&](int n, const char* control, double value, double tolerance) {
        const std::string t = field(n, control);
        ASSERT_NE(t, "n/a") << n << " " << control;
        EXPECT_NEAR(std::stod(t), value, tolerance) << n << " " << control;
    };
    near(1, "boiling_point", 20.28, 0.05); // boiling point of hydrogen, K
    near(1, "melting_point", 14.01, 0.05);
    near(26, "density", 7.87, 0.01); // density, g/cm³
    near(26, "molar_volume", 7.09, 0.01); // molar volume, cm³/mol
    near(26, "melting_point", 1811, 5); // melting point, K
    near(26, "boiling_point", 3134, 5); // boiling point, K
    near(26, "atomic_radius", 1.4e-10, 0.2e-10); // atomic radius, m
    near(26, "thermal_conductivity", 0.80, 0.01); // thermal conductivity, W/(cm·K)
    near(26, "resistivity", 10, 0.5); // resistivity, µΩ·cm
    near(26, "electronegativity", 1.83, 0.01);
    near(92, "density", 19.05, 0.05);
    near(92, "melting_point", 1406, 5);
    EXPECT_EQ(field(26, "oxide_valence"), "2,3"); // valences in oxides
    // Element 107 has hardly any measured property.
    for (const char* control : { "density", "molar_volume", "boiling_point", "thermal_conductivity", "resistivity" })
        EXPECT_EQ(field(107, control), "n/a") << control;
    SetCelsius();
    near(1, "boiling_point", 20.28 - 273.15, 0.05);
    SetKelvin();

    // The stable isotopes of iron with their abundances, among its records.
    const ElementInfo iron = ReadElementInfo(kData / "element.bas", 26);
    std::map<std::string, std::string> abundance;
    for (const IsotopeRec& i : ReadIsotopes(kData / "izotop.bas", iron))
        abundance[i.Mass.substr(0, 2)] = i.Abundance;
    EXPECT_EQ(abundance["53"], "5.845%");
    EXPECT_EQ(abundance["55"], "91.754%");
    EXPECT_EQ(abundance["56"], "2.119%");
    EXPECT_EQ(abundance["57"], "0.282%");
    // Uranium-238: a half-life of 4.47 billion years, given in years by the source.
    const ElementInfo uranium = ReadElementInfo(kData / "element.bas", 92);
    std::map<std::string, std::string> halfLife;
    for (const IsotopeRec& i : ReadIsotopes(kData / "izotop.bas", uranium))
        halfLife[i.Mass.substr(0, 3)] = WinToUtf8(i.HalfLife);
    EXPECT_EQ(halfLife["238"], "4.47E9 лет");
    EXPECT_EQ(halfLife["235"], "7.04E8 лет");
}

// Where the sources disagree the handbook's value (CRC Handbook of Chemistry and Physics), and the
// decay of isotopes a chemist looks up; long-lived isotopes before the shortest-lived.
TEST_F(ShippedData, ElementValuesAgreeWithTheHandbooks)
{
    const struct {
        int n;
        double boiling, melting; // K, 0: not checked here
    } temperatures[] = { { 29, 2835, 1357.8 }, { 14, 3538, 1687 }, { 92, 4404, 1405.3 }, { 8, 90.2, 54.36 },
        { 80, 629.88, 234.32 }, { 56, 2170, 1000 } };
    for (const auto& t : temperatures) {
        const ElementInfo e = ReadElementInfo(kData / "element.bas", t.n);
        EXPECT_NEAR(e.BoilingPoint, t.boiling, 0.01 * t.boiling) << t.n;
        EXPECT_NEAR(e.MeltingPoint, t.melting, 0.001 * t.melting) << t.n;
    }
    EXPECT_NEAR(ReadElementInfo(kData / "element.bas", 80).Density, 13.53, 0.01); // liquid mercury, 25 °C
    // A boiling point at or below the melting point is no value.
    for (int n = 1; n <= kElementCount; ++n) {
        const ElementInfo e = ReadElementInfo(kData / "element.bas", n);
        if (e.BoilingPoint > 0 && e.MeltingPoint > 0)
            EXPECT_GT(e.BoilingPoint, e.MeltingPoint) << n;
    }
    const auto isotopes = [](int n) {
        std::map<std::string, std::pair<std::string, std::string>> by; // mass number → half-life, decay
        for (const IsotopeRec& i : ReadIsotopes(kData / "izotop.bas", ReadElementInfo(kData / "element.bas", n)))
            by[std::to_string(std::lround(std::stod(i.Mass)))] = { WinToUtf8(i.HalfLife), WinToUtf8(i.Decay) };
        return by;
    };
    const auto iron = isotopes(26), tin = isotopes(50), uranium = isotopes(92);
    EXPECT_EQ(iron.at("55").second, "ЭЗ"); // electron capture, 2.7 years
    EXPECT_EQ(iron.at("59").second, "b-");
    EXPECT_EQ(iron.at("60"), (std::pair<std::string, std::string> { "2.62E6 лет", "b-" }));
    EXPECT_FALSE(iron.count("48")); // 44 ms: not among the twenty
    EXPECT_EQ(tin.at("123").second, "b-");
    ASSERT_TRUE(tin.count("126")); // about 10⁵ years
    EXPECT_EQ(tin.at("126").second, "b-");
    EXPECT_EQ(uranium.at("239"), (std::pair<std::string, std::string> { "23.45 мин", "b-" }));
}

TEST_F(ShippedData, VapourPressureOfWater)
{
    const Substance* gas = List().FindByName("H2O_1");
    const Substance* liquid = List().FindByName(W("H2O[к]_1"));
    ASSERT_TRUE(gas && liquid);
    EXPECT_EQ(FindGasPartner(List(), *liquid), gas);
    // NASA's polynomials put the normal boiling point at 373.57 K (with the 1 atm standard state);
    // at 298.15 K the pressure is about 3.17 kPa (3.1699 kPa in steam tables).
    const auto T = BoilingTemperature(*gas, *liquid, 1, PressureUnit::Atmosphere);
    ASSERT_TRUE(T);
    EXPECT_NEAR(*T, 373.57, 0.05);
    const VapourReading r = VapourRecalculate(liquid, gas, "298.15", PressureUnit::Pascal, false, '.');
    ASSERT_EQ(r.Kind, VapourReading::State::Value);
    EXPECT_NEAR(std::stod(r.Text), 3169.9, 0.01 * 3169.9);
}

TEST_F(ShippedData, HelpExamplesOfTheCalculatorWork)
{
    std::ifstream in(kData / "help" / "3400.html");
    ASSERT_TRUE(in);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex code("<code>([^<]*)</code>");
    int examples = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), code); it != std::sregex_iterator(); ++it) {
        Expr e(List());
        e.SetText(Utf8ToWin((*it)[1].str()));
        EXPECT_EQ(e.ErrorText, "") << (*it)[1].str() << ": " << WinToUtf8(e.ErrorText);
        e.T = 1000;
        EXPECT_NO_THROW(e.Evaluate()) << (*it)[1].str();
        ++examples;
    }
    EXPECT_GE(examples, 4);
    // Every page the contents page links to exists, and every topic page is linked from it.
    std::ifstream indexFile(kData / "help" / "index.html");
    const std::string index((std::istreambuf_iterator<char>(indexFile)), std::istreambuf_iterator<char>());
    const std::regex link("href=\"([^\"]+)\"");
    std::set<std::string> linked;
    for (auto it = std::sregex_iterator(index.begin(), index.end(), link); it != std::sregex_iterator(); ++it) {
        linked.insert((*it)[1].str());
        EXPECT_TRUE(std::filesystem::exists(kData / "help" / (*it)[1].str())) << (*it)[1].str();
    }
    for (const auto& entry : std::filesystem::directory_iterator(kData / "help"))
        if (entry.path().filename() != "index.html")
            EXPECT_TRUE(linked.contains(entry.path().filename().string())) << entry.path().filename();
}

namespace {

// The last change of phase of a condensed substance (its melting), or 0 without one.
int MeltingTransition(const Substance& s)
{
    for (int i = s.PolyCount - 1; i >= 1; --i)
        if (s.Poly(i + 1).Phase != s.Poly(i).Phase)
            return i;
    return 0;
}

// Ф of a polynomial from its coefficients, written out here apart from the program's own routine.
long double PhiOf(const PolyRec& p, long double T)
{
    const long double w = T / 10000;
    long double f[7];
    for (int k = 0; k < 7; ++k)
        f[k] = p.f[static_cast<std::size_t>(k)];
    return f[0] + f[1] * std::log(w) + f[2] / (w * w) + f[3] / w + f[4] * w + f[5] * w * w + f[6] * w * w * w;
}

} // namespace

TEST_F(ShippedData, EutecticsOfRealPairsAgreeWithAnIndependentSolution)
{
    const struct {
        const char *a, *b;
        double Te, x; // x of the second substance; −1: computed here only
    } cases[] = {
        { "CaO[к]_1", "MgO[к]_1", 2498.15, 0.5183 }, // the pair a secant search once put at 700 K
        { "NaCl[к]_1", "KCl[к]_1", 861.74, 0.5372 },
        { "KCl[к]_1", "LiCl[к]_1", -1, -1 },
        { "LiF[к]_1", "NaF[к]_1", -1, -1 },
        { "Ag[к]_1", "Ni[к]_1", -1, -1 },
        // Tin's two polynomials cross a hair above its stored melting point: the root lies there.
        { "Sn[к]_1", "Al2O3[к]_1", -1, -1 },
        { "Al2O3[к]_1", "Sn[к]_1", -1, -1 },
    };
    constexpr long double R = 8.31441L;
    for (const auto& c : cases) {
        const Substance &a = Get(c.a), &b = Get(c.b);
        const int ka = MeltingTransition(a), kb = MeltingTransition(b);
        ASSERT_GT(ka, 0) << c.a;
        ASSERT_GT(kb, 0) << c.b;
        const auto K = [R](const Substance& s, int k, long double T) {
            return std::exp((PhiOf(s.Poly(k + 1), T) - PhiOf(s.Poly(k), T)) / R);
        };
        // Independently: from a kelvin above the lower melting point down in 0.01 K steps to the
        // first sign change of 1 − K1 − K2, then halving.
        long double lo = std::min(a.Poly(ka).Tmax, b.Poly(kb).Tmax) + 1;
        while (1 - K(a, ka, lo) - K(b, kb, lo) < 0 && lo > 300)
            lo -= 0.01L;
        long double hi = lo + 0.01L;
        for (int i = 0; i < 100; ++i) {
            const long double m = (lo + hi) / 2;
            (1 - K(a, ka, m) - K(b, kb, m) > 0 ? lo : hi) = m;
        }
        const PhaseJob job
            = MakeJob(MakeComponent(a, ka), MakeComponent(b, kb), false, PhaseKind::Eutectic, 600, 700, 0);
        const EutecticSearch found = FindEutectic(job);
        ASSERT_TRUE(found.Te) << c.a << " " << c.b << ": " << WinToUtf8(found.Reason);
        EXPECT_NEAR(static_cast<double>(*found.Te), static_cast<double>(lo), 1e-3) << c.a << " " << c.b;
        if (c.Te > 0) {
            EXPECT_NEAR(static_cast<double>(*found.Te), c.Te, 0.01) << c.a;
            EXPECT_NEAR(static_cast<double>(K(b, kb, *found.Te)), c.x, 1e-4) << c.a;
        }
    }
}

TEST_F(ShippedData, EveryEutecticAndCigarOfShippedPairsHoldsItsEquations)
{
    // Every pair of condensed substances that melt above 400 K.
    std::vector<PhaseComponent> melting;
    for (std::size_t k = 0; k < List().Count(); ++k) {
        const Substance& s = List().At(k);
        if (s.IsGas())
            continue;
        if (const int t = MeltingTransition(s); t > 0 && s.Poly(t).Tmax > 400)
            melting.push_back(MakeComponent(s, t));
    }
    ASSERT_GT(melting.size(), 100u);
    struct Points : PhaseSink {
        std::vector<std::pair<long double, long double>> p;
        void AddPoint1(long double x, long double T) override { p.emplace_back(x, T); }
        void AddPoint2(long double x, long double T) override { p.emplace_back(x, T); }
        void ShowSeries(bool) override {}
        void SetAxisRange(long double, long double) override {}
        void ClearSeries() override { p.clear(); }
    };
    int found = 0, empty = 0;
    for (std::size_t i = 0; i < melting.size(); ++i)
        for (std::size_t j = i + 1; j < melting.size(); ++j) {
            PhaseJob job = MakeJob(melting[i], melting[j], false, PhaseKind::Eutectic, 600, 700, 0);
            const EutecticSearch e = FindEutectic(job);
            const long double hi = std::min(melting[i].TTrans, melting[j].TTrans);
            const long double lo = std::max(melting[i].LowerPhaseTmin, melting[j].LowerPhaseTmin);
            const std::string pair = WinToUtf8(melting[i].Name) + " " + WinToUtf8(melting[j].Name);
            // The same answer whichever substance comes first.
            const EutecticSearch swapped
                = FindEutectic(MakeJob(melting[j], melting[i], false, PhaseKind::Eutectic, 600, 700, 0));
            ASSERT_EQ(e.Te.has_value(), swapped.Te.has_value()) << pair;
            if (e.Te) {
                ++found;
                ASSERT_NEAR(static_cast<double>(*e.Te), static_cast<double>(*swapped.Te), 1e-6) << pair; // rounding of the sum
                ASSERT_LE(std::fabs(static_cast<double>(EutecticResidual(job, *e.Te))), 1e-9) << pair;
                ASSERT_LT(*e.Te, hi + 1) << pair; // a hair above where two polynomials cross late
                ASSERT_GE(*e.Te, lo) << pair;
                Points one, other;
                PhaseJob j1 = job, j2 = MakeJob(melting[j], melting[i], false, PhaseKind::Eutectic, 600, 700, 0);
                Eutectic(j1, one);
                Eutectic(j2, other);
                ASSERT_EQ(one.p.empty(), other.p.empty()) << pair;
            } else {
                ++empty;
                ASSERT_FALSE(e.Reason.empty()) << pair;
                // Negative below the lower transition, the residual stays negative on a coarse grid
                // of the range: no root was missed.
                if (lo < hi) {
                    bool top = false;
                    try {
                        top = EutecticResidual(job, hi) < 0;
                    } catch (const std::exception&) {
                    }
                    for (int k = 1; top && k <= 100; ++k) {
                        try {
                            const long double r = EutecticResidual(job, hi - (hi - lo) * k / 100);
                            ASSERT_FALSE(std::isfinite(r) && r >= 0) << pair << " at " << static_cast<double>(hi - (hi - lo) * k / 100);
                        } catch (const std::exception&) {
                        }
                    }
                }
            }
            // Whatever is drawn stays within 0..1 (a eutectic every tenth pair, an ideal cigar the rest,
            // to keep the run short).
            Points drawn;
            job.Kind = (i + j) % 10 == 0 ? PhaseKind::Eutectic : PhaseKind::Cigar;
            if (job.Kind == PhaseKind::Eutectic)
                Eutectic(job, drawn);
            else {
                StopSignal stop;
                IdealCigar(job, drawn, stop);
            }
            for (const auto& [x, T] : drawn.p)
                ASSERT_TRUE(x >= 0 && x <= 1 && std::isfinite(static_cast<double>(T))) << pair << " x " << static_cast<double>(x);
        }
    std::printf("%zu substances melting above 400 K: %d eutectics found, %d pairs without one\n", melting.size(), found,
        empty);
}
