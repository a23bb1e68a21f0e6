// Coefficient files into the user's database: the readers, the fits against the files' own
// functions (computed here from the coefficients, independently of the readers), and the writing.

#include "coefficients/user_import.h"

#include "../../tools/nasa_text.h"
#include "database/formula.h"
#include "database/new_substance.h"
#include "database/search.h"
#include "database/substance.h"
#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"

#include <cmath>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace termika;
using namespace termika::import;
using namespace termika::testing;

namespace {

// Folder of the data files that the tests read. Its value comes from the build.
const std::filesystem::path kData = TERMIKA_TEST_DATA_DIR;
// These are the NASA-7 coefficients in the dimensionless form: Cp/R, H/RT and S/R. Every value
// that Nasa7Block returns is multiplied by this constant.
constexpr double kR = 8.31451; // the gas constant of the CHEMKIN files
const double kBarToAtm = kR * std::log(1.01325);

// Reads the whole file as bytes, so CR LF and any leading marks stay as they are. A missing file
// yields an empty string rather than an error.
std::string Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A species' block of a NASA-7 file read the plain way: Cp, H, S (1 bar) from its 14 numbers.
struct Nasa7Block {
    double tLow = 0, tCommon = 0, tHigh = 0;
    double upper[7] {}, lower[7] {};

    // The lower set serves below tCommon. At exactly tCommon the upper set is used. Temperatures
    // outside tLow..tHigh are not checked, so the polynomials are simply extrapolated.
    const double* At(double T) const { return T < tCommon ? lower : upper; }
    // Cp = R(a0 + a1T + a2T² + a3T³ + a4T⁴), in J/(mol·K).
    double Cp(double T) const
    {
        const double* a = At(T);
        return kR * (a[0] + a[1] * T + a[2] * T * T + a[3] * T * T * T + a[4] * T * T * T * T);
    }
    // H = RT(a0 + a1T/2 + a2T²/3 + a3T³/4 + a4T⁴/5 + a5/T), in J/mol. The a5/T term times T is the
    // constant a5·R, which carries the enthalpy of formation.
    double H(double T) const
    {
        const double* a = At(T);
        return kR * T
            * (a[0] + a[1] * T / 2 + a[2] * T * T / 3 + a[3] * T * T * T / 4 + a[4] * T * T * T * T / 5 + a[5] / T);
    }
    // S = R(a0 ln T + a1T + a2T²/2 + a3T³/3 + a4T⁴/4 + a6), at 1 bar. The test subtracts kBarToAtm
    // when it compares with the database's gases.
    double S(double T) const
    {
        const double* a = At(T);
        return kR * (a[0] * std::log(T) + a[1] * T + a[2] * T * T / 2 + a[3] * T * T * T / 3 + a[4] * T * T * T * T / 4 + a[6]);
    }
};

// Finds a species' first line by its name and the block marker '1' in column 80. It parses that
// block with fixed columns, independently of the readers under test.
Nasa7Block BlockOf(const std::string& file, const std::string& species)
{
    std::istringstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // i + 3 < size guarantees that the three coefficient lines after the name line exist.
    for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
        // The name is everything before the first space. With no space, find gives npos and the
        // whole line is compared.
        if (lines[i].size() < 80 || lines[i][79] != '1' || lines[i].substr(0, lines[i].find(' ')) != species)
            continue;
        Nasa7Block b;
        // Columns 46–55 give tLow, 56–65 give tHigh and 66–73 give tCommon, which are 0-based
        // offsets 45, 55 and 65.
        b.tLow = std::stod(lines[i].substr(45, 10));
        b.tHigh = std::stod(lines[i].substr(55, 10));
        b.tCommon = std::stod(lines[i].substr(65, 8));
        double c[14];
        for (int k = 0; k < 14; ++k)
            c[k] = std::stod(lines[i + 1 + k / 5].substr(static_cast<std::size_t>(15 * (k % 5)), 15));
        for (int k = 0; k < 7; ++k) {
            b.upper[k] = c[k];
            b.lower[k] = c[k + 7];
        }
        return b;
    }
    // An absent species fails the current test but still returns a zero block, so the caller's
    // comparisons then fail visibly rather than crash.
    ADD_FAILURE() << species << " not in the file";
    return {};
}

// Database 0 in a fresh folder; the substances of a plan written to it and loaded back.
struct Imported {
    TempDir dir;
    DatabaseSet set { dir.Path() };
    SubstanceList list;

    // Database 0 must exist before WriteImport or Load can use it.
    Imported() { CreateEmptyDatabase(set, 0); }

    ImportOutcome Write(const ImportPlan& plan, NameClash clash = NameClash::Skip)
    {
        // Every plan item is selected. Items with a problem are still expected to come back in
        // skipped rather than be written.
        return WriteImport(set, plan, std::vector<bool>(plan.items.size(), true), clash);
    }
    // Reloads database 0 from disk on each call, so the substance returned is what was actually
    // stored, not the plan's copy. The reference points into list.
    const Substance& Load(const std::string& name)
    {
        DatabaseMask only;
        only.set(0);
        LoadWholeDatabase(dir.Path(), only, list);
        // Stored names are in the Windows codepage, so the UTF-8 test name is converted before the
        // lookup.
        const Substance* s = list.FindByName(Utf8ToWin(name));
        EXPECT_NE(s, nullptr) << name;
        return *s;
    }
};

// Calls one of Substance's property functions with the polynomial chosen for T. It passes the
// temperature divided by 10000, the scaled argument these functions take; for example, 300 K
// becomes 0.03.
double At(const Substance& s, double (Substance::*f)(int, double) const, double T)
{
    return (s.*f)(s.PolyIndex(T), T / 10000);
}

} // namespace

TEST(Nasa7Reader, ReadsEverySpeciesOfGriMech)
{
    std::ifstream in(kData / "gri30_thermo.dat");
    const auto species = ReadNasa7(in);
    // The GRI file holds 53 species, so every block must be read, including the last.
    ASSERT_EQ(species.size(), 53u);
    std::map<std::string, const NasaSpecies*> byName;
    for (const auto& s : species)
        byName[s.name] = &s;
    // These four cover a species with its own common temperature (HCNO), an element name longer
    // than one letter (AR), and an element order other than C, H, O (CH2CHO).
    ASSERT_TRUE(byName.count("CH4") && byName.count("HCNO") && byName.count("AR") && byName.count("CH2CHO"));
    // A species' own Tcommon (HCNO 1382 K) splits its intervals; the default is the file's 1000 K.
    EXPECT_EQ(byName["HCNO"]->intervals[0].tMax, 1382);
    EXPECT_EQ(byName["CH4"]->intervals[0].tMax, 1000);
    EXPECT_EQ(byName["CH4"]->intervals[1].tMax, 3500);
    // Elements in any order and case, the old exponent style read alike.
    const auto& f = byName["CH2CHO"]->formula;
    // CH2CHO is C2H3O, so three elements. The asserted order (O first, C last) is the order of the
    // file's element fields.
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], (std::pair<std::string, double>("O", 1)));
    EXPECT_EQ(f[2], (std::pair<std::string, double>("C", 2)));
    EXPECT_EQ(byName["AR"]->formula[0].first, "AR");
    // CH2CHO upper a1 is written 0.05975670E+02.
    EXPECT_NEAR(static_cast<double>(byName["CH2CHO"]->intervals[1].a[2]), 5.97567, 1e-12);
}

TEST(Nasa7Reader, HeaderGivesDefaultTemperatures)
{
    // Blanking 28 columns from offset 45 empties CH4's tLow, tHigh and tCommon fields (10 + 10 + 8
    // columns). The reader must then fall back to the header line prepended below.
    std::string file = Slurp(kData / "gri30_thermo.dat");
    // A block without temperatures takes the header's.
    const auto at = file.find("CH4 ");
    ASSERT_NE(at, std::string::npos);
    file.replace(at + 45, 28, std::string(28, ' '));
    // The header's three numbers, 250, 1200 and 5000, differ from every CH4 value in the file, so
    // the assertions can only pass if the header was used.
    std::istringstream in("THERMO ALL\n   250.000  1200.000  5000.000\n" + file);
    const auto species = ReadNasa7(in);
    for (const auto& s : species)
        if (s.name == "CH4") {
            EXPECT_EQ(s.intervals[0].tMin, 250);
            EXPECT_EQ(s.intervals[0].tMax, 1200);
            EXPECT_EQ(s.intervals[1].tMax, 5000);
        }
}

TEST(Nasa7Reader, FindsTheBlocksInTheLayoutsTheyComeIn)
{
    const std::string gri = Slurp(kData / "gri30_thermo.dat");
    // The file's first four characters become ENDO. A reader that took any line starting with END
    // as the end marker would stop at once and read no species.
    std::string endo = gri; // a species whose name begins with END is no END line
    endo.replace(0, 4, "ENDO");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        { "the THERMO section of a whole mechanism",
            "ELEMENTS\nO H C N AR\nEND\nSPECIES\nH2 O2\nEND\nTHERMO\n   300.000  1000.000  5000.000\n" + gri
                + "REACTIONS\nH2+O2=2OH 1.7E13 0.0 47780.\nEND\n" },
        { "a byte order mark", "\xEF\xBB\xBF" + gri },
        { "CR LF line ends",
            [&] {
                // Turns every LF into CR LF while leaving the content otherwise byte for byte the
                // same as the plain file.
                std::string t;
                for (char c : gri)
                    t += c == '\n' ? std::string("\r\n") : std::string(1, c);
                return t;
            }() },
        { "ENDO", endo },
    };
    // Each layout must be detected as NASA-7 and must yield all 53 species in order. CH2CHO, the
    // file's last species, shows that nothing after the wrapping text cut the reading short.
    for (const auto& c : cases) {
        EXPECT_EQ(DetectFormat(c.text), CoefficientFormat::Nasa7) << c.what;
        std::istringstream in(c.text);
        const auto species = ReadNasa7(in);
        EXPECT_EQ(species.size(), 53u) << c.what;
        EXPECT_EQ(species.back().name, "CH2CHO") << c.what;
    }
}

TEST(Nasa7Reader, MalformedFilesNameLineAndColumn)
{
    const std::string good = Slurp(kData / "gri30_thermo.dat");
    // Line 6 is line 2 of O2's block.
    const auto lineStart = [&](int n) {
        // Returns the byte offset of 1-based line n by skipping n − 1 newlines. lineStart(1) is 0.
        std::size_t p = 0;
        for (int k = 1; k < n; ++k)
            p = good.find('\n', p) + 1;
        return p;
    };
    struct Case {
        const char* what;
        std::string text;
        int line, column;
        const char* message;
    };
    std::string shortLine = good;
    // Erasing 35 characters from column 41 leaves 45 columns. The expected column 46 is the first
    // one missing.
    shortLine.erase(lineStart(6) + 40, 35); // 80 → 45 columns
    std::string letter = good;
    // Offset 22 is column 23, inside the 15-column field that spans columns 16–30.
    letter[lineStart(7) + 22] = 'X'; // inside the second number of line 7
    // Keeps only the text before the first END, so the data run out without the closing line.
    std::string noEnd = good.substr(0, good.find("END"));
    std::string unknown = good;
    // Replaces the two characters at columns 25–26, which the expected message reads as an element
    // symbol, with a symbol no element has.
    unknown.replace(lineStart(5) + 24, 2, "Xx");
    std::string phase = good;
    // Column 45 carries the phase letter. Q is outside G, L, S and C.
    phase[lineStart(9) + 44] = 'Q';
    std::string cut = good.substr(0, lineStart(11)); // H's block ends after two lines
    std::string huge = good;
    // 1E+400 overflows a double, so the reader must report a range error for the field rather than
    // store infinity.
    huge.replace(lineStart(7), 15, "1.0000000E+400 "); // beyond double
    // A fault of one block leaves that species with its problem; the other 52 are read.
    const Case speciesFaults[] = {
        { "short line", shortLine, 6, 46, "Строка 6, столбец 46: строка 2 блока вещества короче 75 знаков" },
        { "letter in a number", letter, 7, 17,
            "Строка 7, столбец 17: не число: коэффициент верхнего интервала \"5.4532X129E+00\"" },
        { "unknown element", unknown, 5, 25, "Строка 5, столбец 25: неизвестный элемент Xx" },
        { "phase letter", phase, 9, 45, "Строка 9, столбец 45: фаза должна быть G, L, S или C, а не \"Q\"" },
        { "number beyond double", huge, 7, 1,
            "Строка 7, столбец 1: число вне диапазона: коэффициент верхнего интервала" },
    };
    // A fault inside one block must not stop the file. All 53 species come back, exactly one
    // carries a problem, and that species keeps no intervals.
    for (const Case& c : speciesFaults) {
        std::istringstream in(c.text);
        const auto species = ReadNasa7(in);
        ASSERT_EQ(species.size(), 53u) << c.what;
        int faulty = 0;
        for (const auto& s : species) {
            if (s.problem.empty())
                continue;
            ++faulty;
            EXPECT_EQ(WinToUtf8(s.problem), c.message) << c.what;
            EXPECT_TRUE(s.intervals.empty()) << c.what;
        }
        EXPECT_EQ(faulty, 1) << c.what;
    }
    // A file cut short is refused whole.
    const Case fileFaults[] = {
        { "missing END", noEnd, 213, 0, "Строка 213: нет строки END в конце данных" },
        { "block cut short", cut, 11, 0, "Строка 11: блок вещества оборван: нет строки 3 (и строки END)" },
    };
    // Faults of the file's structure throw instead. Column 0 in these cases means the message
    // names only a line.
    for (const Case& c : fileFaults) {
        std::istringstream in(c.text);
        try {
            ReadNasa7(in);
            ADD_FAILURE() << c.what << ": read";
        } catch (const CoefficientFileError& e) {
            EXPECT_EQ(e.Line, c.line) << c.what;
            EXPECT_EQ(e.Column, c.column) << c.what;
            EXPECT_EQ(WinToUtf8(e.what()), c.message) << c.what;
        }
    }
}

TEST(CoefficientFormats, AreRecognisedFromTheText)
{
    EXPECT_EQ(DetectFormat(Slurp(kData / "gri30_thermo.dat")), CoefficientFormat::Nasa7);
    EXPECT_EQ(DetectFormat("THERMO\n300 1000 5000\nEND\n"), CoefficientFormat::Nasa7);
    EXPECT_EQ(DetectFormat(Slurp(kData / "shomate_nist.txt")), CoefficientFormat::Shomate);
    EXPECT_EQ(DetectFormat("! a header\nthermo\n    200.000  1000.000  6000.000  20000.000   9/09/04\n"),
        CoefficientFormat::Nasa9);
    EXPECT_EQ(DetectFormat("w H2O gas # water\n500 1700 1 0 0 0 0 0 0 0 # first range\n"), CoefficientFormat::Shomate);
    // A tab-separated table matches no format, and the result is nullopt rather than a guess.
    EXPECT_EQ(DetectFormat("T, K\tCp\n300\t29.1\n"), std::nullopt);
    // NASA-9 records cut out of a file, without its `thermo` header.
    using termika::testing::NasaFile;
    // O2 with a constant Cp/R of 3.5, over one interval of 200–1000 K.
    const std::string nasa9 = NasaFile({ { "O2", { { "O", 2 } }, 0, { { 200, 1000, { 0, 0, 3.5, 0, 0, 0, 0 }, 0, 0 } } } });
    // Cutting the text at the species name drops the header. Detection must then rest on the
    // records alone.
    EXPECT_EQ(DetectFormat(nasa9.substr(nasa9.find("O2 "))), CoefficientFormat::Nasa9);
}

TEST(CoefficientImport, GriSpeciesReproduceTheFileWithinTheTargets)
{
    const std::string text = Slurp(kData / "gri30_thermo.dat");
    std::istringstream in(text);
    // The empty second argument is the set of names already taken, so no item is marked as a
    // clash.
    const ImportPlan plan = PlanImport(ReadNasa7(in), {});
    ASSERT_EQ(plan.items.size(), 53u);
    for (const auto& c : plan.items) {
        EXPECT_TRUE(c.problem.empty()) << c.fileName << ": " << WinToUtf8(c.problem);
        // On failure, the worst relative Cp error and the worst G error are printed to show how
        // far the fit missed.
        EXPECT_TRUE(c.withinTarget) << c.fileName << " Cp " << c.worst.cpRel << " G " << c.worst.g;
    }
    Imported db;
    const ImportOutcome out = db.Write(plan);
    EXPECT_EQ(out.written.size(), 53u);
    EXPECT_TRUE(out.skipped.empty());

    // Three species are compared against the file's own polynomials, recomputed here by BlockOf
    // rather than taken from the reader. The _0 suffix names database 0.
    for (const char* name : { "CH4", "H2O", "OH" }) {
        const Nasa7Block b = BlockOf(text, name);
        const Substance& s = db.Load(std::string(name) + "_0");
        EXPECT_TRUE(s.IsGas());
        double worstCp = 0, worstH = 0, worstS = 0, worstG = 0;
        // The scan covers 300 to 3000 K in 25 K steps, 109 points, which span both intervals and
        // the common temperature.
        for (double T = 300; T <= 3000; T += 25) {
            // The file's entropy is at 1 bar and the stored gas is compared at 1 atm, so the file
            // value is shifted down by about 0.109 J/(mol·K).
            const double sAtm = b.S(T) - kBarToAtm;
            worstCp = std::max(worstCp, std::fabs(At(s, &Substance::CalcCp, T) / b.Cp(T) - 1));
            worstH = std::max(worstH, std::fabs(At(s, &Substance::CalcH, T) - b.H(T)));
            worstS = std::max(worstS, std::fabs(At(s, &Substance::CalcS, T) - sAtm));
            // G is formed from the file's H and the shifted S, so this check exercises the same
            // standard state as the S check.
            worstG = std::max(worstG, std::fabs(At(s, &Substance::CalcG, T) - (b.H(T) - T * sAtm)));
        }
        EXPECT_LT(worstCp, 1e-3) << name;
        EXPECT_LT(worstG, 5.0) << name;
        EXPECT_LT(worstH, 5.0) << name;
        EXPECT_LT(worstS, 5e-3) << name;
    }
    // Names in capitals keep their chemistry: argon, and NCO without cobalt.
    EXPECT_EQ(db.Load("Ar_0").Comp[0], 18);
    // 8 is oxygen's atomic number. The expected value would not be met if the capital CO in NCO
    // had been taken as cobalt.
    EXPECT_EQ(db.Load("NCO_0").Comp[4], 8);
    // Singlet methylene's tag is no sulfur.
    const Substance& ch2s = db.Load("CH2[s]_0");
    // A zero here means no third element was stored. Per the comment above, the s of CH2(s) is a
    // tag, not sulfur. CH2(s) appears in the database as CH2[s].
    EXPECT_EQ(ch2s.Comp[4], 0);
    EXPECT_EQ(ch2s.Comp[1], 2);
    EXPECT_EQ(WinToUtf8(db.Load("CH4_0").RusName), "Метан");
}

TEST(CoefficientImport, GriMethaneAgreesWithTheShippedDatabase)
{
    std::istringstream in(Slurp(kData / "gri30_thermo.dat"));
    ImportPlan plan = PlanImport(ReadNasa7(in), {});
    Imported db;
    db.Write(plan);
    const Substance& gri = db.Load("CH4_0");
    const double griH = At(gri, &Substance::CalcH, 298.15);

    SubstanceList shipped;
    DatabaseMask one;
    one.set(1);
    // Database 1 is loaded from the source tree's data folder, independently of the test database.
    LoadWholeDatabase(TERMIKA_SOURCE_DATA_DIR, one, shipped);
    const Substance* ch4 = shipped.FindByName("CH4_1");
    ASSERT_NE(ch4, nullptr);
    // The check allows 100 J/mol against the database's methane, a different data source. It
    // allows 5 J/mol against the GRI file itself.
    EXPECT_NEAR(griH, At(*ch4, &Substance::CalcH, 298.15), 100.0);
    EXPECT_NEAR(griH, BlockOf(Slurp(kData / "gri30_thermo.dat"), "CH4").H(298.15), 5.0); // the file's own ΔfH
}

TEST(CoefficientImport, ShomateWaterMatchesNistTables)
{
    std::ifstream in(kData / "shomate_nist.txt");
    // The Shomate file holds four species. Item 3 is the condensed Al2O3.
    const auto species = ReadShomate(in);
    ASSERT_EQ(species.size(), 4u);
    const ImportPlan plan = PlanImport(species, {});
    for (const auto& c : plan.items) {
        EXPECT_TRUE(c.problem.empty()) << c.fileName;
        EXPECT_TRUE(c.withinTarget) << c.fileName << " Cp " << c.worst.cpRel << " G " << c.worst.g;
    }
    // A formula of the form X(к) is stored under the name Al2O3[к]_0, as Load below shows. The
    // parentheses become brackets in the name.
    EXPECT_EQ(WinToUtf8(plan.items[3].formula), "Al2O3(к)");
    EXPECT_TRUE(plan.items[3].condensed);

    Imported db;
    db.Write(plan);
    const Substance& water = db.Load("H2O_0");
    // NIST WebBook table of water gas (JANAF): Cp, S° [J/(mol·K)], H° − H°298 [kJ/mol]; ΔfH −241.826.
    struct Row {
        double T, cp, s, dh;
    };
    // At 500 K the enthalpy expected is (−241.826 + 6.925) × 1000 = −234901 J/mol. The enthalpy of
    // formation plus the tabulated increase gives the stored absolute value.
    for (const Row& r : { Row { 500, 35.22, 206.53, 6.925 }, Row { 1500, 47.07, 250.62, 48.151 } }) {
        EXPECT_NEAR(At(water, &Substance::CalcCp, r.T), r.cp, 0.1) << r.T;
        // The tables give S at 1 bar, so the stored 1-atm gas entropy is shifted back up before
        // the comparison.
        EXPECT_NEAR(At(water, &Substance::CalcS, r.T) + kBarToAtm, r.s, 0.01) << r.T;
        EXPECT_NEAR(At(water, &Substance::CalcH, r.T), (-241.826 + r.dh) * 1000, 5.0) << r.T;
    }
    const Substance& corundum = db.Load("Al2O3[к]_0");
    EXPECT_FALSE(corundum.IsGas());
    EXPECT_NEAR(At(corundum, &Substance::CalcH, 298.15), -1675690, 50.0);
    // A condensed phase's entropy does not depend on pressure here, so the tabulated value is
    // compared directly.
    EXPECT_NEAR(At(corundum, &Substance::CalcS, 298.15), 50.83, 0.01); // no 1 atm shift for a solid
}

TEST(ShomateReader, MalformedFilesNameLineAndColumn)
{
    struct Case {
        const char* what;
        const char* text;
        int line, column;
        const char* message;
    };
    const Case cases[] = {
        { "letter in a number", "w H2O gas\n500 1700 30.09 6.83x 6.79 -2.53 0.08 -250.9 223.4 -241.8\n", 2, 16,
            "не число" },
        { "nine numbers", "w H2O gas\n500 1700 30.09 6.83 6.79 -2.53 0.08 -250.9 223.4\n", 2, 0, "десять" },
        { "unknown element", "x XqO gas\n500 1700 1 0 0 0 0 0 0 0\n", 1, 3, "формула" },
        { "unknown phase", "w H2O plasma\n500 1700 1 0 0 0 0 0 0 0\n", 1, 7, "фаза" },
        { "no range", "w H2O gas\nn N2 gas\n100 500 1 0 0 0 0 0 0 0\n", 1, 0, "диапазона" },
        { "ranges out of order", "w H2O gas\n500 1700 1 0 0 0 0 0 0 0\n300 500 1 0 0 0 0 0 0 0\n", 3, 1,
            "возрастанию" },
        { "a gap between ranges", "w H2O gas\n500 1700 1 0 0 0 0 0 0 0\n1800 2000 1 0 0 0 0 0 0 0\n", 3, 1,
            "друг за другом" },
        { "a number beyond double", "w H2O gas\n500 1700 1E+400 0 0 0 0 0 0 0\n", 2, 10, "не число" },
    };
    // Unlike the NASA-7 reader, every Shomate fault tested throws. The message is only checked to
    // contain a key word, and column 0 again means a fault of a whole line or record.
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        try {
            ReadShomate(in);
            ADD_FAILURE() << c.what << ": read";
        } catch (const CoefficientFileError& e) {
            EXPECT_EQ(e.Line, c.line) << c.what;
            EXPECT_EQ(e.Column, c.column) << c.what;
            EXPECT_NE(WinToUtf8(e.what()).find(c.message), std::string::npos) << c.what << ": " << WinToUtf8(e.what());
        }
    }
}

TEST(CoefficientImport, NameClashesAreSkippedOrNumbered)
{
    std::istringstream in(Slurp(kData / "shomate_nist.txt"));
    const auto species = ReadShomate(in);
    Imported db;
    db.Write(PlanImport(species, {}));
    // Lists the names now in database 0. Planning with them marks every species as taken.
    const auto taken = NamesInDatabase(db.set, 0);
    const ImportPlan again = PlanImport(species, taken);
    for (const auto& c : again.items)
        EXPECT_TRUE(c.nameTaken) << c.fileName;

    // With Skip, nothing is written and all four clashes are reported.
    const ImportOutcome skipped = db.Write(again, NameClash::Skip);
    EXPECT_TRUE(skipped.written.empty());
    EXPECT_EQ(skipped.skipped.size(), 4u);
    // With Suffix, the first free number is 2. A qualified name gets its number inside the
    // brackets (Al2O3[к2]), not after them.
    const ImportOutcome numbered = db.Write(again, NameClash::Suffix);
    ASSERT_EQ(numbered.written.size(), 4u);
    EXPECT_EQ(WinToUtf8(numbered.written[0]), "H2O[2]_0");
    EXPECT_EQ(WinToUtf8(numbered.written[3]), "Al2O3[к2]_0");
    // A third write finds [2] taken too and moves on to [3].
    EXPECT_EQ(WinToUtf8(db.Write(again, NameClash::Suffix).written[0]), "H2O[3]_0");
    // The numbered copies must keep their composition, which a number in the name could otherwise
    // corrupt.
    EXPECT_EQ(db.Load("H2O[2]_0").Comp[1], 2);
    EXPECT_EQ(db.Load("Al2O3[к2]_0").Comp[0], 8);
}

TEST(CoefficientImport, UnstorableSpeciesAreReportedNotWritten)
{
    // An ion and a record of the electron: read, planned with a reason, never written.
    std::string file = Slurp(kData / "gri30_thermo.dat");
    // Builds an ion's name line with an electron count of −1. The line is followed by OH's three
    // coefficient lines: the text after OH's name line, 3 × 81 characters, which assumes 80-column
    // lines with LF ends.
    const std::string ionBlock = "OH+               L 7/88O   1H   1E  -1     G   200.000  3500.000  1000.000    1\n"
        + file.substr(file.find('\n', file.find("OH ")) + 1, 3 * 81);
    // Placed before everything else in the file, the ion becomes item 0 of the plan.
    file.insert(0, ionBlock);
    std::istringstream in(file);
    const ImportPlan plan = PlanImport(ReadNasa7(in), {});
    ASSERT_EQ(plan.items.size(), 54u);
    EXPECT_EQ(plan.items[0].fileName, "OH+");
    EXPECT_FALSE(plan.items[0].problem.empty());
    Imported db;
    // The ion carries a problem, so it is skipped. All 53 GRI species are still written.
    const ImportOutcome out = db.Write(plan);
    EXPECT_EQ(out.written.size(), 53u);
    ASSERT_EQ(out.skipped.size(), 1u);
}

TEST(CoefficientImport, FitsAlikeInCalories)
{
    // The program answers in the unit chosen; the fit must not take calories for joules.
    std::istringstream in(Slurp(kData / "shomate_nist.txt"));
    const auto species = ReadShomate(in);
    const ImportPlan joules = PlanImport(species, {});
    // Switches the program's energy unit to calories for the second plan. It is switched back at
    // once, before any assertion can return early and leave later tests in calories.
    ApplyEnergyUnit(true);
    const ImportPlan calories = PlanImport(species, {});
    ApplyEnergyUnit(false);
    ASSERT_EQ(calories.items.size(), joules.items.size());
    for (std::size_t i = 0; i < joules.items.size(); ++i) {
        EXPECT_TRUE(calories.items[i].withinTarget) << calories.items[i].fileName;
        // The stored polynomials must match exactly, so the unit setting may change only what is
        // shown, not the fit.
        EXPECT_EQ(calories.items[i].substance.polys, joules.items[i].substance.polys) << calories.items[i].fileName;
    }
}

TEST(CoefficientImport, NumberedNamesKeepTheComposition)
{
    const struct {
        const char* formula;
        int number;
        const char* numbered; // "" when it does not fit
    } cases[] = {
        { "CH4", 2, "CH4(2)" }, { "Al2O3(к)", 2, "Al2O3(к2)" }, { "CH2(s)", 3, "CH2(s3)" },
        { "C4H10(n_butane)", 12, "C4H10(n_butane12)" },
        { "C6H6(benzene_lqdx)", 2, "C6H6(benzene_lqd2)" }, // the tag makes room
        { "CH3CH2CH2CH2CH2OH", 2, "" }, // the formula is never cut
    };
    // Each case is converted to the Windows codepage and back. The expected results show the
    // number placed inside the qualifier, with the tag shortened when needed (lqdx to lqd) to make
    // room. A bare formula with no room gives an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(WinToUtf8(NumberedFormula(W(c.formula), c.number)), c.numbered) << c.formula;

    // Written twice with numbers: a formula with no room for one is skipped, not stored cut short.
    std::istringstream in("pentanol CH3CH2CH2CH2CH2OH gas\n500 1700 30.092 6.832514 6.793435 -2.53448 0.082139 "
                          "-250.881 223.3967 -241.8264\n");
    const ImportPlan plan = PlanImport(ReadShomate(in), {});
    Imported db;
    // The first write uses the bare name, which is free.
    ASSERT_EQ(db.Write(plan, NameClash::Suffix).written.size(), 1u);
    // The second write needs a number that does not fit. The species is skipped with a reason
    // rather than stored under a cut-short formula.
    const ImportOutcome again = db.Write(plan, NameClash::Suffix);
    EXPECT_TRUE(again.written.empty());
    ASSERT_EQ(again.items.size(), 1u);
    EXPECT_NE(WinToUtf8(again.items[0].why).find("номер не помещается"), std::string::npos);
    // The stored mass must be that of C5H12O. This shows that the long formula was parsed whole
    // and not truncated.
    EXPECT_EQ(db.Load("CH3CH2CH2CH2CH2OH_0").Mass, CompositionMass(ParseFormula("C5H12O")));
}

TEST(CoefficientImport, StopKeepsWhatWasFitted)
{
    std::istringstream in(Slurp(kData / "gri30_thermo.dat"));
    const auto species = ReadNasa7(in);
    // The progress callback gets the count done and the total, and returning false asks to stop.
    // With done < 5, the plan stops once five species are fitted and keeps those five.
    const ImportPlan plan = PlanImport(species, {}, [](std::size_t done, std::size_t) { return done < 5; });
    EXPECT_TRUE(plan.stopped);
    EXPECT_EQ(plan.items.size(), 5u);
}

TEST(CoefficientImport, Nasa9RecordsThroughTheSameImport)
{
    using termika::testing::NasaFile;
    using termika::testing::NasaText;
    // Cp = 5R and 30R, constant.
    const NasaText::Interval gas { 200, 6000, { 0, 0, 5, 0, 0, 0, 0 }, -48000, 2 };
    const NasaText::Interval liquid { 216.37, 400, { 0, 0, 30, 0, 0, 0, 0 }, -32000, -130 };
    const std::string text = NasaFile({
        { "CO2", { { "C", 1 }, { "O", 2 } }, 0, { gas } },
        { "CO2+", { { "C", 1 }, { "O", 2 }, { "E", -1 } }, 0, { gas } },
        { "C8H18(L),n-octa", { { "C", 8 }, { "H", 18 } }, 1, { liquid } },
    });
    std::istringstream in(text);
    ASSERT_EQ(DetectFormat(text), CoefficientFormat::Nasa9);
    const ImportPlan plan = PlanImport(ReadCoefficients(in, CoefficientFormat::Nasa9), {});
    ASSERT_EQ(plan.items.size(), 3u);
    EXPECT_TRUE(plan.items[0].problem.empty());
    EXPECT_TRUE(plan.items[0].withinTarget);
    // An electron term in the composition gives CO2+ a charge, and its problem names it.
    EXPECT_NE(WinToUtf8(plan.items[1].problem).find("заряд"), std::string::npos);
    // The isomer tag and the condensed state in one qualifier, so the formula still gives C8H18.
    EXPECT_EQ(WinToUtf8(plan.items[2].formula), "C8H18(к_n_octa)");
    EXPECT_TRUE(plan.items[2].problem.empty()) << WinToUtf8(plan.items[2].problem);

    Imported db;
    // Only CO2 and octane are written. The ion stays in the plan with its problem.
    EXPECT_EQ(db.Write(plan).written.size(), 2u);
    const Substance& octane = db.Load("C8H18[к_n_octa]_0");
    // Composition entries 0 and 1 hold 1 and 18. Hydrogen's count of 18 must survive the combined
    // qualifier.
    EXPECT_EQ(octane.Comp[0], 1);
    EXPECT_EQ(octane.Comp[1], 18);
    // Cp must be 30R at 300 K for the liquid and 5R at 1000 K for the gas, within a few hundredths
    // of J/(mol·K).
    EXPECT_NEAR(At(octane, &Substance::CalcCp, 300), 30 * 8.314510, 0.03);
    EXPECT_NEAR(At(db.Load("CO2_0"), &Substance::CalcCp, 1000), 5 * 8.314510, 0.01);

    // A record the reader cannot follow names its line.
    std::string bad = text;
    // Puts an x in the second character of the line after CO2's name line. That field holds the
    // interval count.
    bad[bad.find('\n', bad.find("CO2 ")) + 2] = 'x'; // the interval count of CO2's second line
    std::istringstream badIn(bad);
    try {
        ReadCoefficients(badIn, CoefficientFormat::Nasa9);
        ADD_FAILURE() << "read";
    } catch (const CoefficientFileError& e) {
        EXPECT_EQ(e.Line, 5) << WinToUtf8(e.what());
    }
}

namespace {

// Reads a text held in memory as if it were a file of the given format.
std::vector<NasaSpecies> ReadText(const std::string& text, CoefficientFormat format)
{
    std::istringstream in(text);
    return ReadCoefficients(in, format);
}

// Looks items up by their name in the file. The pointer is only valid while the plan lives. A
// missing name fails the test and returns nullptr.
const ImportCandidate* Item(const ImportPlan& plan, const std::string& fileName)
{
    for (const auto& c : plan.items)
        if (c.fileName == fileName)
            return &c;
    ADD_FAILURE() << fileName << " not in the plan";
    return nullptr;
}

} // namespace

TEST(Nasa7Reader, CompilationLayoutIsReadRecordByRecord)
{
    // Free text and CAS numbers between the records, the molar mass in columns 69-78, phase C, a
    // record of one range below the default common temperature, D and a fractional count.
    std::ifstream in(kData / "nasa7_compilation_layout.dat");
    const auto species = ReadNasa7(in);
    // Records are keyed by label, since several of them share a chemical name such as CHNO or H2O.
    std::map<std::string, const NasaSpecies*> byLabel;
    for (const auto& s : species)
        byLabel[s.label] = &s;
    ASSERT_EQ(species.size(), 10u);
    const NasaSpecies& ch4 = *byLabel.at("CH4 methane");
    EXPECT_EQ(ch4.name, "CH4");
    // The molar mass is read from columns 69–78.
    EXPECT_DOUBLE_EQ(ch4.molarMass, 16.04246);
    ASSERT_EQ(ch4.intervals.size(), 2u);
    // The default 1000 K must be used, not the molar mass, which sits in the columns other files
    // use for tCommon.
    EXPECT_EQ(ch4.intervals[0].tMax, 1000); // the default, not the molar mass
    EXPECT_EQ(ch4.formula, (std::vector<std::pair<std::string, double>> { { "C", 1 }, { "H", 4 } }));
    const NasaSpecies& liquid = *byLabel.at("H2O(L) water liq");
    EXPECT_EQ(liquid.phase, 1);
    // A record with one range produces one interval with its own bounds.
    ASSERT_EQ(liquid.intervals.size(), 1u);
    EXPECT_NEAR(liquid.intervals[0].tMin, 273.15, 1e-9);
    EXPECT_NEAR(liquid.intervals[0].tMax, 373.15, 1e-9);
    // A record with its own common temperature in the usual columns keeps it.
    EXPECT_EQ(byLabel.at("CHNO fulminic acid")->intervals[0].tMax, 1382);
    EXPECT_TRUE(byLabel.at("CHNO fulminic acid")->problem.empty());
    EXPECT_NE(WinToUtf8(byLabel.at("D2 deuterium")->problem).find("дейтерий"), std::string::npos);
    EXPECT_NE(WinToUtf8(byLabel.at("CH1.5 fraction")->problem).find("дробное число атомов 1.5"), std::string::npos);
}

TEST(CoefficientImport, CompilationSpeciesAreFittedAndIsomersKeepTheirNames)
{
    std::ifstream in(kData / "nasa7_compilation_layout.dat");
    const ImportPlan plan = PlanImport(ReadNasa7(in), {});
    ASSERT_EQ(plan.items.size(), 10u);
    // Two records are refused at planning, as the reader already gave them a problem. The other
    // eight must fit within target.
    for (const char* refused : { "D2 deuterium", "CH1.5 fraction" })
        EXPECT_FALSE(Item(plan, refused)->problem.empty()) << refused;
    for (const char* fine : { "CH4 methane", "H2O water gas", "H2O(L) water liq", "CO2 carbon dioxide",
             "CHNO fulminic acid", "CHNO cyanic acid", "CHNO isocyanic aci", "C2H4O acetaldehyd" }) {
        const ImportCandidate* c = Item(plan, fine);
        EXPECT_TRUE(c->problem.empty()) << fine << ": " << WinToUtf8(c->problem);
        EXPECT_TRUE(c->withinTarget) << fine;
    }
    // The isomers share a formula: the later ones point at the first, not at database 0.
    const ImportCandidate& fulminic = *Item(plan, "CHNO fulminic acid");
    const ImportCandidate& cyanic = *Item(plan, "CHNO cyanic acid");
    EXPECT_FALSE(cyanic.nameTaken);
    // sameNameAs holds the index in items of the first species with that formula. The first itself
    // has no clash with database 0.
    EXPECT_EQ(cyanic.sameNameAs, static_cast<int>(&fulminic - plan.items.data()));

    Imported db;
    const ImportOutcome skipped = db.Write(plan, NameClash::Skip);
    // With Skip, 10 species minus 2 refused minus the 2 later isomers leaves 6 written, and each
    // skipped isomer's reason names the first one and its line.
    EXPECT_EQ(skipped.written.size(), 6u);
    const std::size_t at = static_cast<std::size_t>(&cyanic - plan.items.data());
    EXPECT_EQ(WinToUtf8(skipped.items[at].why),
        "имя совпадает с веществом CHNO fulminic acid (строка " + std::to_string(fulminic.line)
            + ") выше в этом же файле");
    // The first isomer gets the bare name, and its label from the file is kept as the English
    // name.
    EXPECT_EQ(WinToUtf8(db.Load("CHNO_0").EngName), "CHNO fulminic acid");
    Imported fresh;
    const ImportOutcome numbered = fresh.Write(plan, NameClash::Suffix);
    // With Suffix in a fresh database, both later isomers are numbered, 2 and 3, in file order, so
    // 8 are written.
    EXPECT_EQ(numbered.written.size(), 8u);
    EXPECT_EQ(WinToUtf8(numbered.items[at].name), "CHNO[2]_0");
    EXPECT_EQ(WinToUtf8(fresh.Load("CHNO[2]_0").EngName), "CHNO cyanic acid");
    EXPECT_EQ(WinToUtf8(fresh.Load("CHNO[3]_0").EngName), "CHNO isocyanic aci");

    // Liquid water of constant Cp = 75.3 J/(mol·K), H298 = −285.83 kJ/mol, S298 = 69.95 J/(mol·K):
    // H = H298 + Cp (T − 298.15), S = S298 + Cp ln(T/298.15), no shift to 1 atm for a liquid.
    const Substance& water = db.Load("H2O[к]_0");
    EXPECT_FALSE(water.IsGas());
    for (double T : { 280.0, 298.15, 350.0, 373.0 }) {
        // At 350 K, for example, H is expected at −285830 + 75.3 × 51.85 ≈ −281926 J/mol. The S
        // tolerance of 5/T corresponds to 5 J/mol in T·S.
        EXPECT_NEAR(At(water, &Substance::CalcCp, T), 75.3, 0.0753) << T;
        EXPECT_NEAR(At(water, &Substance::CalcH, T), -285830 + 75.3 * (T - 298.15), 5.0) << T;
        EXPECT_NEAR(At(water, &Substance::CalcS, T), 69.95 + 75.3 * std::log(T / 298.15), 5.0 / T) << T;
    }
    // Methane of the compilation is GRI's.
    const Nasa7Block b = BlockOf(Slurp(kData / "gri30_thermo.dat"), "CH4");
    const Substance& ch4 = db.Load("CH4_0");
    for (double T : { 300.0, 1000.0, 3000.0 })
        EXPECT_NEAR(At(ch4, &Substance::CalcCp, T), b.Cp(T), 1e-3 * b.Cp(T)) << T;
}

TEST(CoefficientImport, ImplausibleOrExtremeDataRefuseThatSpeciesOnly)
{
    const std::string gri = Slurp(kData / "gri30_thermo.dat");
    const std::string shomate = Slurp(kData / "shomate_nist.txt");
    // The 15 columns of a coefficient of CH4's block: row 1-3 after its first line, field 0-4.
    const auto griWith = [&](int row, int field, const char* number) {
        std::string t = gri;
        std::size_t at = t.find("CH4               L 8/88");
        for (int k = 0; k < row; ++k)
            at = t.find('\n', at) + 1;
        t.replace(at + 15 * static_cast<std::size_t>(field), 15, number);
        return t;
    };
    const auto shomateWith = [&](const char* from, const char* to) {
        std::string t = shomate;
        // Replaces the first occurrence only, which falls in water's first range in this file.
        t.replace(t.find(from), std::string(from).size(), to);
        return t;
    };
    using termika::testing::NasaFile;
    using termika::testing::NasaText;
    const NasaText::Interval fine { 200, 6000, { 0, 0, 3.5, 0, 0, 0, 0 }, -1000, 5 };
    NasaText::Interval extreme = fine;
    // An a[3] of 1E300 overflows Cp at any temperature in the interval, while O2's record stays
    // normal.
    extreme.a[3] = 1e300;
    const std::string nasa9 = NasaFile({ { "O2", { { "O", 2 } }, 0, { fine } }, { "N2", { { "N", 2 } }, 0, { extreme } } });
    const struct {
        const char* what;
        std::string text;
        CoefficientFormat format;
        const char* species; // the refused one, by its name in the file
        const char* reason;
        std::size_t others; // the species written besides
    } cases[] = {
        // Cp/R upper a1 2.57E+99: Cp beyond any substance's.
        { "NASA-7 2.57E+99", griWith(1, 0, " 2.57000000E+99"), CoefficientFormat::Nasa7, "CH4",
            "значения файла вне пределов правдоподобного", 52 },
        // H/R constant 1E+30: H of 8.3E30 J/mol.
        { "NASA-7 1E+30", griWith(2, 0, " 1.00000000E+30"), CoefficientFormat::Nasa7, "CH4",
            "значения файла вне пределов правдоподобного", 52 },
        { "NASA-9 1D300", nasa9, CoefficientFormat::Nasa9, "N2", "значения файла вне пределов правдоподобного", 1 },
        { "Shomate A = 3E301", shomateWith("30.09200", "3E301"), CoefficientFormat::Shomate, "water",
            "значения файла вне пределов правдоподобного", 3 },
        // Cp = A = −50 J/(mol·K) over the whole first range of water.
        { "Shomate Cp −50", shomateWith("30.09200  6.832514  6.793435 -2.534480  0.082139", "-50 0 0 0 0"),
            CoefficientFormat::Shomate, "water", "Cp файла не положительна при T = 500 K: -50 Дж/(моль·К)", 3 },
    };
    for (const auto& c : cases) {
        // For each case, exactly the one named species must be refused with the given reason, and
        // the rest of the file must still be planned.
        const ImportPlan plan = PlanImport(ReadText(c.text, c.format), {});
        const ImportCandidate* refused = Item(plan, c.species);
        ASSERT_NE(refused, nullptr) << c.what;
        EXPECT_NE(WinToUtf8(refused->problem).find(c.reason), std::string::npos)
            << c.what << ": " << WinToUtf8(refused->problem);
        Imported db;
        const std::vector<bool> all(plan.items.size(), true);
        // The dry run decides without writing. Its list of what would be written must equal the
        // real write's list.
        const ImportOutcome dry = DecideImport(db.set, plan, all, NameClash::Skip);
        const ImportOutcome out = db.Write(plan);
        EXPECT_EQ(out.written, dry.written) << c.what;
        EXPECT_EQ(out.written.size(), c.others) << c.what;
        // Database 0 must hold exactly what the outcome reports, in the same order, and nothing
        // from the refused species.
        EXPECT_EQ(NamesInDatabase(db.set, 0), out.written) << c.what;
        ASSERT_EQ(out.skipped.size(), 1u) << c.what;
        // The skip reason given at write time is the same text as the plan's problem.
        EXPECT_EQ(out.skipped[0].second, refused->problem) << c.what;
    }
}

TEST(CoefficientImport, ATextNotInUtf8IsRefusedInThePlan)
{
    // "nitrogen" as «азот» in Windows-1251: the dry run and the write agree, nothing half-written.
    std::string text = Slurp(kData / "shomate_nist.txt");
    // Replaces the word with four bytes in a single-byte Cyrillic codepage. These bytes do not
    // form valid UTF-8, so item 2 must be refused.
    text.replace(text.find("nitrogen"), 8, "\xE0\xE7\xEE\xF2");
    const ImportPlan plan = PlanImport(ReadText(text, CoefficientFormat::Shomate), {});
    ASSERT_EQ(plan.items.size(), 4u);
    EXPECT_NE(WinToUtf8(plan.items[2].problem).find("UTF-8"), std::string::npos) << WinToUtf8(plan.items[2].problem);
    Imported db;
    const std::vector<bool> all(4, true);
    // Suffix is used so that the only reason to skip anything is the encoding.
    const ImportOutcome dry = DecideImport(db.set, plan, all, NameClash::Suffix);
    EXPECT_EQ(dry.written.size(), 3u);
    const ImportOutcome out = db.Write(plan, NameClash::Suffix);
    EXPECT_EQ(out.written, dry.written);
    EXPECT_EQ(NamesInDatabase(db.set, 0), out.written);
}

TEST(CoefficientImport, AWriteThatFailsPartWaySaysWhatWasWritten)
{
    std::istringstream in(Slurp(kData / "gri30_thermo.dat"));
    const ImportPlan plan = PlanImport(ReadNasa7(in), {});
    Imported db;
    // Files may grow to 600 bytes: a few substances fit, then a write fails with EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised back below. 600 bytes lets a few
    // substances in before the next write fails.
    small.rlim_cur = 600;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<ImportWriteError> failure;
    try {
        db.Write(plan);
    } catch (const ImportWriteError& e) {
        failure = e;
    }
    // The limit and the signal handler are restored before any assertion can return, so later
    // tests write normally.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(failure.has_value());
    // What the message and the outcome say was written is what database 0 holds.
    const std::vector<std::string> held = NamesInDatabase(db.set, 0);
    ASSERT_FALSE(held.empty());
    // The names the exception reports as written must match what is in database 0, in order.
    EXPECT_EQ(failure->done.written, held);
    std::string listed;
    for (const auto& n : held)
        listed += (listed.empty() ? "" : ", ") + WinToUtf8(n);
    // The message must list the count and the names in database order, joined by a comma and a
    // space, in UTF-8.
    EXPECT_NE(WinToUtf8(failure->what()).find("до него записано веществ: " + std::to_string(held.size()) + " (" + listed + ")"),
        std::string::npos)
        << WinToUtf8(failure->what());
}

TEST(CoefficientImport, AStopIsHonouredInsideTheFitOfOneSpecies)
{
    // One Shomate species of 320 ranges of constant Cp: far more than nine pieces to merge.
    std::string text = "many N2 gas\n";
    // Ranges run from 300 to 3510 K in 10 K steps with the same coefficients, so the fit has many
    // adjacent pieces to merge.
    for (int k = 0; k < 320; ++k)
        text += std::to_string(300 + 10 * k) + " " + std::to_string(310 + 10 * k) + " 30 0 0 0 0 -9 200 0\n";
    const auto species = ReadText(text, CoefficientFormat::Shomate);
    ASSERT_EQ(species.at(0).intervals.size(), 320u);
    int asked = 0;
    // The fourth argument is the stop query, and it answers true on its third call. The fit must
    // check it between steps within one species and then give up that species.
    const ImportPlan plan = PlanImport(species, {}, {}, [&] { return ++asked >= 3; });
    EXPECT_TRUE(plan.stopped);
    EXPECT_TRUE(plan.items.empty());
    // Exactly three queries show that no fitting continued and asked again after the stop was
    // granted.
    EXPECT_EQ(asked, 3); // no fit after the stop was asked for
}

TEST(CoefficientFiles, OnlyRegularFilesOfSensibleSizeAreRead)
{
    TempDir dir;
    const auto fifo = dir / "pipe.dat";
    // A FIFO with no writer would block an open for reading, so the reader has to refuse it from
    // the file type without opening it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir / "big.dat";
    std::ofstream(big).put('x');
    // Resizing makes the file one byte over the limit without writing that many bytes.
    std::filesystem::resize_file(big, kMaxCoefficientFileBytes + 1);
    const struct {
        std::filesystem::path path;
        const char* message;
    } cases[] = {
        { fifo, "Это не обычный файл" }, // without waiting for a writer
        { "/dev/zero", "Это не обычный файл" },
        { dir.Path(), "Это каталог, а не файл" },
        { dir / "none.dat", "Нет такого файла" },
        { big, "больше 64 МБ" },
    };
    // Every path must throw an Error whose message names the reason. The format argument does not
    // matter, since no path is valid.
    for (const auto& c : cases) {
        try {
            ReadCoefficientFile(c.path, CoefficientFormat::Nasa7);
            ADD_FAILURE() << c.path << ": read";
        } catch (const Error& e) {
            EXPECT_NE(WinToUtf8(e.what()).find(c.message), std::string::npos) << c.path << ": " << WinToUtf8(e.what());
        }
    }
}

TEST(CoefficientImport, ReportLinesHaveTheHeadersColumns)
{
    // One tab between fields, as many fields as the header names; the last says whether the fit
    // meets 0.1 % and 5 J/mol, "-" for a species that cannot be stored.
    std::ifstream in(kData / "nasa7_compilation_layout.dat");
    const ImportPlan plan = PlanImport(ReadNasa7(in), {});
    // Splits on every tab and keeps the text after the last one, so n tabs give n + 1 fields and
    // empty fields are kept.
    const auto fields = [](const std::string& line) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            out.push_back(line.substr(start, tab - start));
        out.push_back(line.substr(start));
        return out;
    };
    const auto header = fields(ImportReportHeader());
    // The header has seven fields, and each line must have as many.
    ASSERT_EQ(header.size(), 7u);
    EXPECT_EQ(header.back(), "в пределах цели");
    const auto methane = fields(ImportReportLine(*Item(plan, "CH4 methane"), ','));
    ASSERT_EQ(methane.size(), header.size());
    EXPECT_EQ(methane[0], "CH4_0");
    // The range shown is the species' whole span, from the lowest to the highest temperature,
    // joined by an en dash.
    EXPECT_EQ(methane[3], "200–3500");
    EXPECT_EQ(methane.back(), "да");
    const auto deuterium = fields(ImportReportLine(*Item(plan, "D2 deuterium"), ','));
    ASSERT_EQ(deuterium.size(), header.size());
    // A refused species still fills every column, with a dash in the last instead of a yes or no.
    EXPECT_EQ(deuterium.back(), "-");
}
