// Runs termika-cli as a user would, on databases the tests write.

#include "fixture_db.h"
#include "version.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <array>
#include <sstream>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace termika;
using namespace termika::testing;

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct CliTest : ::testing::Test {
    TempDir dir;
    TempDir home;

    void SetUp() override { WriteDatabase(dir.Path(), 1, DemoSubstances()); }

    Result Run(const std::string& args, const std::string& env = "", const std::string& input = "")
    {
        const std::string errFile = (home / "stderr.txt").string();
        const std::string inFile = (home / "stdin.txt").string();
        std::ofstream(inFile) << input;
        const std::string cmd = "env -i HOME='" + home.Path().string() + "' LC_ALL=C.UTF-8 " + env + " '" TERMIKA_CLI
            "' " + args + " 2>'" + errFile + "' <'" + inFile + "'";
        Result r;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        std::size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream e(errFile);
        r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
        return r;
    }

    std::string DataDir() const { return "--data-dir '" + dir.Path().string() + "'"; }

    // The three files of the user's database, for a check that a refusal changed no byte.
    std::string UserDatabaseBytes() const
    {
        const std::filesystem::path user = home / ".local" / "share" / "termika";
        std::string all;
        for (const char* f : { "file_1u.bas", "file_2u.bas", "file_3u.bas" }) {
            std::ifstream in(user / f, std::ios::binary);
            all += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) + "|";
        }
        return all;
    }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST_F(CliTest, SearchListsPreviewRowsThenSubstances)
{
    const Result r = Run("search H O --db 1 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Найдено записей: 5\nномер\tформула\tбаза\n1\tH2O\tОсновная\n2\tH2O(к)\tОсновная\n"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "Загружено веществ: 5 (температуры в K)\nимя\tсостояние\tбаза\tполиномов\tTmin–Tmax, K\n"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "H2O_1\tгаз\tОсновная\t2\t298.1–3000.0\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "H2O[к]_1\tконд\tОсновная\t2\t200.0–373.1\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "Fe")) << r.out;
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CliTest, CelsiusAndTheLocaleSeparator)
{
    const Result r = Run("search H --db 1 --celsius " + DataDir(), "LC_NUMERIC=ru_RU.UTF-8");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "H2_1\tгаз\tОсновная\t1\t")) << r.out;
    // 298.15 K is 0 °C less 0.0000 something, 3000 K is 2726.85 °C.
    EXPECT_TRUE(Has(r.out, "–2726")) << r.out;
    EXPECT_TRUE(Has(r.out, "(температуры в °C)")) << r.out;
}

TEST_F(CliTest, InfoShowsNamesPolynomialsAndStandardValues)
{
    const Result r = Run("info H2O_1 --elements H,O --db 1 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* part : { "Вещество:\tH2O_1\n", "Английское название:\tWater\n", "Русское название:\tВода\n",
             "Агрегатное состояние:\tгазообразное\n", "Молекулярная масса:\t18.015 а.е.м\n", // 2 × 1.008 + 15.999, to 0.001 g/mol
             "Диаметр молекулы:\t2.605 Å\n", "Характеристическая Т:\t572.4 K\n", "\n1\t\t298.1\t1000.0\t",
             "\n2\t\t1000.0\t3000.0\t", "используется полином №1:\n", "ΔH°298:\t-241.8 кДж/моль\n",
             "S°298:\t188.8 Дж/моль/К\n", "Cp:\t33.6 Дж/моль/К\n", "ΔG°298:\t-2.981E5 Дж/моль\n",
             "-G/(RT):\t120.3\n" })
        EXPECT_TRUE(Has(r.out, part)) << part << "\n" << r.out;
}

TEST_F(CliTest, InfoOfACondensedSubstanceInCalories)
{
    const Result r = Run("info 'Fe[к]_1' --elements Fe --db 1 --calorie " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* part : { "Агрегатное состояние:\tконденсированное\n", "Химическая формула:\tFe\n",
             "Плотность:\t7.877 г/см^3\n", "Молекулярная масса:\t55.847 а.е.м\n", "\n1\tA\t298.1\t1184.0\t", "\n2\tB\t1184.0\t1809.0\t",
             "\n3\tL\t1809.0\t3000.0\t", "ΔH°298:\t0 ккал/моль\n", "Cp:\t7.407 кал/моль/К\n" })
        EXPECT_TRUE(Has(r.out, part)) << part << "\n" << r.out;
}

TEST_F(CliTest, ErrorsGoToStderrWithANonZeroExit)
{
    const struct {
        const char* args;
        int code;
        const char* message;
    } cases[] = {
        { "search H O --db 2", 1, "termika-cli: Ошибка при обращении к файлу " },
        { "search Fe O --db 1 --db 1", 0, "" },
        { "search Xx --db 1", 2, "неизвестный элемент Xx" },
        { "info H2O_9 --elements H,O --db 1", 1, "Вещество H2O_9 не найдено" },
        { "search Na --db 1", 1, "Для указанных элементов информация в базе данных не найдена" },
        { "frobnicate", 2, "неизвестная команда frobnicate" },
        { "search H --db 7", 2, "номер базы должен быть от 0 до 3" },
        { "info H2O_1 --db 1", 2, "info требует --elements" },
    };
    for (const auto& c : cases) {
        const Result r = Run(std::string(c.args) + " " + DataDir());
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << c.args << "\n" << r.err;
        if (c.code != 0)
            EXPECT_TRUE(r.out.empty()) << c.args << "\n" << r.out;
    }
}

TEST_F(CliTest, DamagedDatabaseShowsTheCauseFirst)
{
    std::filesystem::remove(dir / "file_2a.bas");
    const Result r = Run("search H --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    const auto cause = r.err.find("termika-cli: Не могу открыть файл ");
    const auto search = r.err.find("termika-cli: Ошибка при обращении к файлу ");
    ASSERT_NE(cause, std::string::npos) << r.err;
    ASSERT_NE(search, std::string::npos) << r.err;
    EXPECT_LT(cause, search);
}

TEST_F(CliTest, RecordSizeComesFromTheSettingsFile)
{
    // With a wrong record size from termika.ini the polynomials are misread: the range changes.
    std::filesystem::create_directories(home / ".config/termika");
    std::ofstream(home / ".config/termika/termika.ini") << "[database]\nrec3size=40\n";
    const Result r = Run("search H --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "rec3size = 40")) << r.err;
}

TEST_F(CliTest, EvalPrintsSevenDigitsAndMarksExtrapolation)
{
    Result r = Run("eval 'H2O_1.Cp*T' '2+3' 'H2O_1.Cp' --elements H,O --db 1 --T 3500 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The demo vapour has Cp 41.3 above 1000 K: 41.3 × 3500 = 144550.
    EXPECT_EQ(r.out, "144550\t(вне интервалов полиномов)\n5\n41.3\t(вне интервалов полиномов)\n");
    r = Run("eval 'H2O_1.S' --elements H,O --db 1 " + DataDir());
    EXPECT_EQ(r.out, "188.83\n") << "298.15 K by default";
    r = Run("eval 'T' --T 25 --celsius " + DataDir());
    EXPECT_EQ(r.out, "298.15\n");
}

TEST_F(CliTest, EvalTableHasOneTabBetweenFieldsAndMarksExtrapolation)
{
    // The demo vapour's polynomials cover 298.15–3000 K: 200 K and 3300 K lie outside.
    const Result r = Run("eval 'H2O_1.Cp' '1/(T-600)' --elements H,O --db 1 --T-from 300 --T-to 900 --T-step 300 "
        + DataDir());
    EXPECT_EQ(r.exitCode, 1) << "a cell failed, every row printed";
    EXPECT_EQ(r.out, "T, K\tH2O_1.Cp\t1/(T-600)\n"
                     "300.000\t33.6\t-0.003333333\n"
                     "600.000\t33.6\tошибка\n"
                     "900.000\t33.6\t0.003333333\n");
    const Result out = Run("eval 'H2O_1.Cp' 'T' --elements H,O --db 1 --T-from 200 --T-to 3300 --T-step 1550 " + DataDir());
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(out.out, "T, K\tH2O_1.Cp\tT\n"
                       "200.000\t33.6*\t200\n"
                       "1750.000\t41.3\t1750\n"
                       "3300.000\t41.3*\t3300\n");
}

TEST_F(CliTest, EveryTableHasOneTabBetweenFieldsAHeaderWithUnitsAndMarks)
{
    // The demo ranges (fixture_db.cpp): vapour 298.15–3000 K, liquid water 200–373.15 K, H2O2
    // 298.15–1500 K. A row is marked where some value of it left those ranges.
    const struct {
        const char* args;
        const char* header;
        std::vector<std::string> marked; // the first fields of the rows with a "*"
    } cases[] = {
        { "eval 'H2O_1.S' 'T' --elements H,O --T-from 200 --T-to 400 --T-step 100", "T, K\tH2O_1.S\tT", { "200.000" } },
        { "vapour 'H2O[к]_1' --elements H,O --T-from 300 --T-to 450 --T-step 50 --unit atm",
            "T, K\tP(H2O), атм", { "400.000", "450.000" } },
        { "vapour 'H2O[к]_1' --elements H,O --all-forms --T-from 300 --T-to 450 --T-step 50 --unit mmhg",
            "T, K\tP(H2O), мм.рт.ст", { "400.000", "450.000" } },
        { "reaction 'H2 + O2 = H2O2' --elements H,O --T-from 400 --T-to 1600 --T-step 600 --celsius",
            "T, °C\tΔCp, Дж/(моль·K)\tΔH, Дж/моль\tΔS, Дж/(моль·K)\tΔG, Дж/моль\tlgK", { "1600" } },
        { "reaction 'H2 + O2 = H2O2' --elements H,O --T-from 400 --T-to 1600 --T-step 600 --calorie",
            "T, K\tΔCp, кал/(моль·K)\tΔH, кал/моль\tΔS, кал/(моль·K)\tΔG, кал/моль\tlgK", { "1600" } },
        { "equilibrium --elements H,O --atoms H:2,O:2 --species H2_1,O2_1,H2O_1,H2O2_1 --extrapolate "
          "--T-from 1000 --T-to 2000 --T-step 1000",
            "T, K\tH2_1, моль\tO2_1, моль\tH2O_1, моль\tH2O2_1, моль", { "2000" } },
    };
    for (const auto& c : cases) {
        const Result r = Run(std::string(c.args) + " --db 1 " + DataDir());
        ASSERT_EQ(r.exitCode, 0) << c.args << "\n" << r.err;
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line) && !line.starts_with("T, ")) {
        }
        EXPECT_EQ(line, c.header) << c.args;
        const auto fields = std::count(line.begin(), line.end(), '\t');
        std::vector<std::string> marked;
        while (std::getline(lines, line) && !line.starts_with("#")) {
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), fields) << c.args << "\n" << line;
            EXPECT_FALSE(Has(line, "\t\t")) << c.args << "\n" << line;
            if (Has(line, "*"))
                marked.push_back(line.substr(0, line.find('\t')));
        }
        EXPECT_EQ(marked, c.marked) << c.args << "\n" << r.out;
    }
}

TEST_F(CliTest, TableRowsRunFromTheFirstTemperatureToTheLastInclusive)
{
    // 0.3 / 0.1 is 2.9999999999999996 in doubles: the last row is still there. A range of one
    // temperature is one row.
    const struct {
        const char* args;
        std::vector<std::string> rows; // the first field of each row
    } cases[] = {
        { "eval T --T-from 300 --T-to 300.3 --T-step 0.1", { "300.000", "300.100", "300.200", "300.300" } },
        { "eval T --T-from 500 --T-to 500 --T-step 100", { "500.000" } },
        { "vapour 'H2O[к]_1' --elements H,O --T-from 300 --T-to 300.3 --T-step 0.1",
            { "300.000", "300.100", "300.200", "300.300" } },
        { "reaction 'H2 + O2 = H2O' --elements H,O --T-from 500 --T-to 500 --T-step 1", { "500" } },
        { "reaction 'H2 + O2 = H2O' --elements H,O --T-from 26.85 --T-to 27.15 --T-step 0.1 --celsius",
            { "26.85", "26.95", "27.05", "27.15" } },
        { "equilibrium --elements H,O --atoms H:2,O:1 --T-from 1000 --T-to 1000.3 --T-step 0.1",
            { "1000", "1000.1", "1000.2", "1000.3" } },
        { "equilibrium --elements H,O --atoms H:2,O:1 --T-from 1000 --T-to 1000 --T-step 5", { "1000" } },
    };
    for (const auto& c : cases) {
        const Result r = Run(std::string(c.args) + " --db 1 " + DataDir());
        ASSERT_EQ(r.exitCode, 0) << c.args << "\n" << r.err;
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line) && !line.starts_with("T, ")) {
        }
        std::vector<std::string> rows;
        while (std::getline(lines, line) && !line.starts_with("#"))
            rows.push_back(line.substr(0, line.find('\t')));
        EXPECT_EQ(rows, c.rows) << c.args << "\n" << r.out;
    }
}

TEST_F(CliTest, EvalErrorsShowTheMessageAndWhere)
{
    Result r = Run("eval 'H2X.Cp+1' --elements H,O --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: Неизвестное вещество\n  H2X.Cp+1\n     ^\n");
    r = Run("eval 'LN(0)' " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: Попытка вычислить логарифм неположительного числа\n");
    r = Run("eval '1' --T-from 300 " + DataDir());
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(CliTest, EvalTakesTextsOfAtMost255Characters)
{
    const std::string deepest = std::string(127, '(') + "2" + std::string(127, ')');
    Result r = Run("eval '" + deepest + "' " + DataDir());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    for (const std::string& text : { "(" + deepest + ")", std::string(70000, '(') }) {
        r = Run("eval '" + text + "' " + DataDir());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.starts_with("termika-cli: Выражение длиннее 255 символов (")) << r.err.substr(0, 200);
        EXPECT_EQ(r.out, "");
    }
    // Characters are counted as the program's code page holds them: 200 times "Ф" is 400 bytes of
    // UTF-8 but 200 characters, so it reaches the compiler.
    std::string cyrillic;
    for (int k = 0; k < 200; ++k)
        cyrillic += "Ф";
    r = Run("eval '" + cyrillic + "' " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "termika-cli: Неизвестная константа");
}

TEST_F(CliTest, VapourIsTheExpressionOfItsPair)
{
    // The same pressure as eval of the expression the window sends, in each unit.
    const struct {
        const char* options;
        const char* expression;
    } cases[] = {
        { "--unit atm", "EXP((H2O_1.Ф-H2O[к]_1.Ф)/R)" },
        { "", "101325*EXP((H2O_1.Ф-H2O[к]_1.Ф)/R)" },
        { "--unit mmhg --log", "((H2O_1.Ф-H2O[к]_1.Ф)/R+LN(760))/LN(10)" },
        { "--unit atm --log --calorie --celsius", "(H2O_1.Ф-H2O[к]_1.Ф)/R/LN(10)" },
    };
    for (const auto& c : cases) {
        const std::string where = std::string(c.options).find("celsius") != std::string::npos ? " --T 76.85 " : " --T 350 ";
        const Result v = Run("vapour 'H2O[к]_1' --elements H,O " + std::string(c.options) + where + DataDir());
        ASSERT_EQ(v.exitCode, 0) << v.err;
        const std::string units = std::string(c.options).find("calorie") != std::string::npos ? " --calorie --celsius" : "";
        const Result e = Run("eval '" + std::string(c.expression) + "' --elements H,O" + units + where + DataDir());
        ASSERT_EQ(e.exitCode, 0) << e.err;
        EXPECT_EQ(v.out, "пар: H2O_1\n" + e.out) << c.options;
    }
    // A table in the table-file layout, named as a graph line would be.
    const Result t = Run("vapour 'H2O[к]_1' --elements H,O --unit atm --T-from 300 --T-to 400 --T-step 50 " + DataDir());
    ASSERT_EQ(t.exitCode, 0) << t.err;
    EXPECT_TRUE(t.out.starts_with("пар: H2O_1\nT, K\tP(H2O), атм\n300.000\t")) << t.out;
    EXPECT_EQ(std::count(t.out.begin(), t.out.end(), '\n'), 5);
}

TEST_F(CliTest, VapourBoilingPoint)
{
    // The demo water's liquid polynomial ends at 373.15 K: half an atmosphere is reached below.
    const Result b = Run("vapour 'H2O[к]_1' --elements H,O --boiling --unit atm --p 0.5 " + DataDir());
    ASSERT_EQ(b.exitCode, 0) << b.err;
    std::string T = b.out.substr(b.out.find('\n') + 1);
    T.pop_back(); // the line end
    // At that temperature the pressure is half an atmosphere.
    const Result p = Run("eval 'EXP((H2O_1.Ф-H2O[к]_1.Ф)/R)' --elements H,O --T " + T + " " + DataDir());
    EXPECT_NEAR(std::stod(p.out), 0.5, 1e-6) << T;
    const Result quarter = Run("vapour 'H2O[к]_1' --elements H,O --boiling --unit mmhg --p 190 " + DataDir());
    ASSERT_EQ(quarter.exitCode, 0);
    EXPECT_LT(std::stod(quarter.out.substr(quarter.out.find('\n') + 1)), std::stod(T));
    // Out of reach within the common range of the polynomials: a clear error.
    const Result none = Run("vapour 'H2O[к]_1' --elements H,O --boiling " + DataDir());
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "termika-cli: Давление 101325 не достигается в общем интервале полиномов 298.1...373.1\n");
}

TEST_F(CliTest, VapourErrors)
{
    Result r = Run("vapour 'Fe[к]_1' --elements Fe " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: Среди найденных веществ нет газа того же состава, что Fe[к]_1\n");
    r = Run("vapour H2O_1 --elements H,O " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: Вещество H2O_1 не конденсированное\n");
    r = Run("vapour 'H2O[к]_1' --elements H,O --unit psi " + DataDir());
    EXPECT_EQ(r.exitCode, 2);
    r = Run("vapour 'H2O[к]_1' " + DataDir());
    EXPECT_EQ(r.exitCode, 2);
}

namespace {

// The lines of a phase diagram's output: header lines, and the points of each series.
struct PhaseOutput {
    std::vector<std::string> header;
    std::vector<std::pair<double, double>> series[2];
    explicit PhaseOutput(const std::string& out)
    {
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.starts_with("#") || line.starts_with("серия")) {
                header.push_back(line);
                continue;
            }
            std::istringstream f(line);
            int s;
            double x, T;
            f >> s >> x >> T;
            series[s - 1].push_back({ x, T });
        }
    }
};

std::string Shipped() { return "--data-dir '" TERMIKA_SOURCE_DATA_DIR "'"; }

} // namespace

TEST_F(CliTest, PhaseDiagramsOnTheShippedData)
{
    // NaCl–KCl: a eutectic with the eutectic line and a V-shaped liquidus of 202 points.
    Result r = Run("phase 'NaCl[к]_1' 1 'KCl[к]_1' 1 --elements Na,K,Cl --kind eutectic " + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const PhaseOutput e(r.out);
    ASSERT_GE(e.header.size(), 6u);
    EXPECT_EQ(e.header[0], "# Эвтектика\tсовершенные растворы");
    EXPECT_EQ(e.header[1], "# NaCl[к]_1\t1-2\t1074");
    EXPECT_EQ(e.header[2], "# KCl[к]_1\t1-2\t1044");
    EXPECT_TRUE(e.header[4].starts_with("# Te\t")) << e.header[4];
    EXPECT_EQ(e.header.back(), "серия\tx\tT, K");
    ASSERT_EQ(e.series[0].size(), 2u);
    ASSERT_EQ(e.series[1].size(), 202u);
    const double Te = e.series[0][0].second;
    EXPECT_GT(Te, 700);
    EXPECT_LT(Te, 1044);
    // The lowest point of the liquidus is the eutectic, at the composition of the Te line.
    double lowest = 1e9, xAtLowest = -1;
    for (const auto& [x, T] : e.series[1])
        if (T < lowest) {
            lowest = T;
            xAtLowest = x;
        }
    EXPECT_NEAR(lowest, Te, 1e-3);
    std::istringstream teLine(e.header[4].substr(5));
    double teT, teX;
    teLine >> teT >> teX;
    EXPECT_NEAR(teX, xAtLowest, 1e-4);
    // Si–Ge: a cigar from (0, 1690) to (1, 1211.4), the lower phase richer in silicon.
    r = Run("phase 'Si[к]_1' 2 'Ge[к]_1' 2 --elements Si,Ge " + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const PhaseOutput c(r.out);
    EXPECT_EQ(c.header[0], "# Сигара\tсовершенные растворы");
    for (const auto& s : c.series) {
        ASSERT_GT(s.size(), 100u);
        EXPECT_EQ(s.front(), (std::pair<double, double> { 0, 1690 }));
        EXPECT_EQ(s.back(), (std::pair<double, double> { 1, 1211.4 }));
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end())); // stored in order of composition
    }
    // Temperatures follow --celsius.
    r = Run("phase 'Si[к]_1' 2 'Ge[к]_1' 2 --elements Si,Ge --celsius " + Shipped());
    EXPECT_TRUE(Has(r.out, "# Si[к]_1\t2-3\t1416.85\n")) << r.out.substr(0, 200);
    EXPECT_TRUE(Has(r.out, "\n1\t0\t1416.85\n"));
    // The quasi-regular model with every constant 0 runs through the same curve.
    r = Run("phase 'Si[к]_1' 2 'Ge[к]_1' 2 --elements Si,Ge --model quasi --const1 0,0,0,0 " + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("# Сигара\tквазирегулярные растворы\n"));
    EXPECT_GT(PhaseOutput(r.out).series[1].size(), 200u);
}

TEST_F(CliTest, PhaseMargulesModelAndItsFit)
{
    // NaCl–KCl with a regular solid of W = 2R·778.15 K (the solvus top): the minimum near 930 K.
    Result r = Run("phase 'NaCl[к]_1' 1 'KCl[к]_1' 1 --elements Na,K,Cl --model margules --const1 0,0,12939.5,0 "
                   "--const2 0,0,12939.5,0 "
        + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const PhaseOutput cigar(r.out);
    EXPECT_EQ(cigar.header[0], "# Сигара\tМаргулес");
    double Tmin = 0, xMin = 0;
    for (const std::string& h : cigar.header)
        if (h.starts_with("# минимум\t"))
            std::sscanf(h.c_str() + std::string("# минимум\t").size(), "%lf %lf", &Tmin, &xMin);
    EXPECT_NEAR(Tmin, 931.7, 0.5) << r.out.substr(0, 300);
    EXPECT_NEAR(xMin, 0.536, 0.005);

    // KCl–LiCl: the liquid constant fitted to the measured eutectic temperature, printed first.
    const std::filesystem::path points = home / "kcl-licl.txt";
    std::ofstream(points) << "# measured eutectic\n625 э\n";
    r = Run("phase 'KCl[к]_1' 1 'LiCl[к]_1' 1 --elements K,Li,Cl --kind eutectic --model margules --fit '"
        + points.string() + "' " + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const PhaseOutput e(r.out);
    ASSERT_GE(e.header.size(), 7u);
    EXPECT_TRUE(e.header[0].starts_with("# A1\t-153")) << e.header[0];
    EXPECT_TRUE(e.header[0].ends_with("\t± -")) << "one point, one constant: no error to give";
    EXPECT_TRUE(e.header[1].starts_with("# невязка, K\t")) << e.header[1];
    EXPECT_EQ(e.header[2], "# Эвтектика\tМаргулес");
    EXPECT_TRUE(r.out.find("# эвтектика\t625\t0.57") != std::string::npos) << r.out.substr(0, 400);

    const struct {
        std::string args;
        int code;
        const char* message;
    } bad[] = {
        { "--fit '" + points.string() + "'", 2, "--fit и --fit-params только с --model margules" },
        { "--model margules --fit-params A1", 2, "--fit-params только вместе с --fit" },
        { "--model margules --fit '" + points.string() + "' --fit-params C1", 2, "--fit-params: A1, B1, A2, B2 и separate" },
        { "--model margules --fit '" + (home / "none.txt").string() + "'", 1, "Не могу открыть файл" },
    };
    for (const auto& c : bad) {
        r = Run("phase 'KCl[к]_1' 1 'LiCl[к]_1' 1 --elements K,Li,Cl --kind eutectic " + c.args + " " + Shipped());
        EXPECT_EQ(r.exitCode, c.code) << c.args;
        EXPECT_TRUE(Has(r.err, c.message)) << c.args << "\n" << r.err;
    }
    std::ofstream(points) << "625 э\n700 0,3\n";
    r = Run("phase 'KCl[к]_1' 1 'LiCl[к]_1' 1 --elements K,Li,Cl --kind eutectic --model margules --fit '"
        + points.string() + "' " + Shipped());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "Строка 2: кривая должна быть ж, тв или э, а не \"0,3\"")) << r.err;
}

TEST_F(CliTest, PhaseEmptyResultsAndErrors)
{
    Result r = Run("phase 'Si[к]_1' 2 'Si[к]_1' 2 --elements Si " + Shipped());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Has(r.out, "# пусто: одно и то же вещество дважды\n")) << r.out;
    r = Run("phase 'Si[к]_1' 3 'Ge[к]_1' 2 --elements Si,Ge " + Shipped());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: У вещества Si[к]_1 нет перехода 3-4\n");
    r = Run("phase 'Si[к]_1' 1 'Ge[к]_1' 2 --elements Si,Ge " + Shipped()); // a transition within one phase
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Has(r.err, "предупреждение: у Si[к]_1 полиномы 1 и 2 одной фазы (A)")) << r.err;
    for (const char* bad : { "phase 'Si[к]_1' 2 'Ge[к]_1' --elements Si,Ge", "phase 'Si[к]_1' x 'Ge[к]_1' 2 --elements Si,Ge",
             "phase 'Si[к]_1' 2 'Ge[к]_1' 2 --elements Si,Ge --kind lens",
             "phase 'Si[к]_1' 2 'Ge[к]_1' 2 --elements Si,Ge --const2 1,2,3" }) {
        r = Run(std::string(bad) + " " + Shipped());
        EXPECT_EQ(r.exitCode, 2) << bad;
    }
}

TEST_F(CliTest, TheSameFaultGivesTheSameAnswerInEveryCommand)
{
    const std::string shipped = " --data-dir " + std::string(TERMIKA_SOURCE_DATA_DIR);
    // An unknown element: exit 2, the same words, one line of usage for the command.
    for (const char* command : { "search Xx", "info H2O_1 --elements H,Xx", "eval T --elements Xx", "element Xx",
             "vapour 'H2O[к]_1' --elements H,Xx", "phase A 1 B 1 --elements Xx" }) {
        const Result r = Run(std::string(command) + shipped);
        EXPECT_EQ(r.exitCode, 2) << command;
        EXPECT_TRUE(Has(r.err, "termika-cli: неизвестный элемент Xx")) << command << ": " << r.err;
        const std::string name = std::string(command).substr(0, std::string(command).find(' '));
        EXPECT_TRUE(Has(r.err, "\nИспользование: termika-cli " + name + " ")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err; // message, usage line, --help
    }
    // A substance that is not there is a fault of the data: exit 1, no usage.
    const Result missing = Run("info Xy_1 --elements H,O" + shipped);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(Has(missing.err, "Использование"));
    // --help prints the whole usage on stdout.
    const Result help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* name : { "search", "info", "eval", "vapour", "phase", "add", "element" })
        EXPECT_TRUE(Has(help.out, std::string("termika-cli ") + name + " ")) << name;
    // No element at all is a fault of the command line too.
    const Result none = Run("search" + shipped);
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(Has(none.err, "search ждёт символы элементов")) << none.err;
    // A data folder that is not there.
    const Result noDir = Run("search H --data-dir /no/such/folder");
    EXPECT_EQ(noDir.exitCode, 2);
    EXPECT_TRUE(Has(noDir.err, "нет каталога /no/such/folder")) << noDir.err;
}

TEST_F(CliTest, ControlBytesOfNamesAndPathsAreShownEscaped)
{
    // An escape sequence in a path reaches the terminal as text, never as a command to it.
    const Result r = Run(std::string("search H --data-dir '/no/\x1b[31mred'"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_TRUE(Has(r.err, "\\x1B[31mred")) << r.err;
    // The same in the echo of an expression that does not compile, the caret under the fault.
    const Result e = Run(std::string("eval '1+\x1b[31m' --data-dir ") + TERMIKA_SOURCE_DATA_DIR);
    EXPECT_EQ(e.exitCode, 1);
    EXPECT_EQ(e.err.find('\x1b'), std::string::npos) << e.err;
    EXPECT_TRUE(Has(e.err, "\n  1+\\x1B[31m\n")) << e.err;
}

TEST_F(CliTest, AFailedWriteSaysWhatBecameImpossibleThenWhy)
{
    ASSERT_EQ(Run("add O3 --state gas --poly 298.15,1000,1,0,0,0,0,0,0 " + DataDir()).exitCode, 0);
    const std::filesystem::path user = home / ".local" / "share" / "termika";
    // A folder in place of the polynomial file: it cannot be opened for writing.
    std::filesystem::remove(user / "file_3u.bas");
    std::filesystem::create_directory(user / "file_3u.bas");
    const Result r = Run("add N2O --state gas --poly 298.15,1000,1,0,0,0,0,0,0 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: Работа с базой данных невозможна\ntermika-cli: Не могу открыть файл "
            + (user / "file_3u.bas").string() + ": Это каталог, а не файл\n");
}

TEST_F(CliTest, AddWritesTheUsersDatabase)
{
    Result r = Run("add Fe2O3 --state cond --name-en Hematite --poly 298.15,1000,100,120,0.5,-82,10,0,0 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The name, then the files written: the user's database, the data folder holding none of its own.
    const std::filesystem::path user = home / ".local" / "share" / "termika";
    const std::string written = "# записано: " + (user / "file_1u.bas").string() + ", " + (user / "file_2u.bas").string()
        + ", " + (user / "file_3u.bas").string() + "\n";
    EXPECT_EQ(r.out, "Fe2O3_0\n" + written);
    // Without a polynomial a substance has no functions: refused as the editing window refuses it.
    r = Run("add NaCl --state cond " + DataDir());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Has(r.err, "add требует хотя бы один --poly")) << r.err;
    r = Run("add NaCl --state cond --poly 298.15,1000,100,120,0.5,-82,10,0,0 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "NaCl_0\n" + written);
    // Found by their own elements, with the mass of their formula.
    r = Run("info Fe2O3_0 --elements Fe,O " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Молекулярная масса:\t159.691 а.е.м")) << r.out; // 2 × 55.847 + 3 × 15.999
    EXPECT_TRUE(Has(r.out, "Английское название:\tHematite"));
    r = Run("search Na Cl --db 0 " + DataDir());
    EXPECT_TRUE(Has(r.out, "NaCl_0\tконд\tПользовательская")) << r.out;
    r = Run("search Fe --db 0 " + DataDir());
    EXPECT_FALSE(Has(r.out, "Fe2O3_0")) << r.out; // oxygen was not chosen
}

TEST_F(CliTest, RemoveUndoesAnAddAndKeepsTheOthers)
{
    const std::string poly = " --state cond --poly 298.15,1000,100,120,0.5,-82,10,0,0 ";
    for (const char* formula : { "NaCl", "Fe2O3", "KCl" })
        ASSERT_EQ(Run(std::string("add ") + formula + poly + DataDir()).exitCode, 0) << formula;
    const Result before = Run("info KCl_0 --elements K,Cl " + DataDir());
    Result r = Run("remove Fe2O3_0 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Fe2O3_0\n# записано: " + (home / ".local/share/termika/file_1u.bas").string() + "\n");
    EXPECT_FALSE(Has(Run("search Fe O --db 0 " + DataDir()).out, "Fe2O3_0"));
    // The others read as before, and a new substance of the same name can come back.
    EXPECT_EQ(Run("info KCl_0 --elements K,Cl " + DataDir()).out, before.out);
    EXPECT_TRUE(Has(Run("search Na Cl --db 0 " + DataDir()).out, "NaCl_0\tконд")) << "NaCl_0 kept";
    ASSERT_EQ(Run("add Fe2O3" + poly + DataDir()).exitCode, 0);
    EXPECT_TRUE(Has(Run("search Fe O --db 0 " + DataDir()).out, "Fe2O3_0\tконд"));
    // What is not a substance of database 0 is refused, and nothing changes.
    const std::string bytes = UserDatabaseBytes();
    const struct {
        const char* args;
        int code;
        const char* message;
    } refusals[] = {
        { "remove CaO_0", 1, "termika-cli: Вещества CaO_0 нет в пользовательской базе данных\n" },
        { "remove H2O_1", 1, "termika-cli: Вещества H2O_1 нет в пользовательской базе данных\n" },
        { "remove", 2, "termika-cli: remove ждёт одно имя вещества базы 0 (например Fe2O3_0)\n" },
    };
    for (const auto& c : refusals) {
        r = Run(std::string(c.args) + " " + DataDir());
        EXPECT_EQ(r.exitCode, c.code) << c.args;
        EXPECT_TRUE(r.err.starts_with(c.message)) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(UserDatabaseBytes(), bytes);
}

TEST_F(CliTest, AWriteWhereDatabaseZeroCannotBeMadeSaysWhy)
{
    // HOME is a file: the user's database folder cannot be made under it. The cause is the
    // folder, not a missing file.
    const std::filesystem::path file = home / "plain-file";
    std::ofstream(file) << "x";
    for (const std::string& args : { std::string("add Ar --state gas --poly 298.15,1000,1,0,0,0,0,0,0"),
             "import '" + std::string(TERMIKA_TEST_DATA_DIR) + "/gri30_thermo.dat'" }) {
        const Result r = Run(args + " " + DataDir(), "HOME='" + file.string() + "'");
        EXPECT_EQ(r.exitCode, 1) << args;
        EXPECT_TRUE(Has(r.err, "termika-cli: Не могу создать каталог " + (file / ".local/share/termika").string()
                        + ": Часть пути - не каталог\n"))
            << args << "\n" << r.err;
        EXPECT_FALSE(Has(r.err, "Нет такого файла")) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(CliTest, AddRefusalsChangeNoByte)
{
    ASSERT_EQ(Run("add H2O --state gas --poly 298.15,1000,100,120,0.5,-82,10,0,0 " + DataDir()).exitCode, 0);
    const auto bytes = [this] { return UserDatabaseBytes(); };
    const std::string before = bytes();
    const struct {
        const char* args;
        int code;
        const char* message; // "" when only the exit code matters
    } cases[] = {
        { "add H2O --state gas --poly 298.15,1000,1,0,0,0,0,0,0", 1,
            "termika-cli: Вещество H2O_0 уже есть в пользовательской базе данных\n" },
        // A fault in the formula is one of the command line, as an unknown element is everywhere.
        { "add Xy --state gas --poly 298.15,1000,1,0,0,0,0,0,0", 2, "termika-cli: Неизвестный элемент Xy в формуле\n" },
        { "add 'Н2О' --state gas --poly 298.15,1000,1,0,0,0,0,0,0", 2,
            "termika-cli: Недопустимый символ \"Н\" в формуле\n" },
        { "add Na+ --state gas --poly 298.15,1000,1,0,0,0,0,0,0", 2,
            "termika-cli: Недопустимый символ \"+\" в формуле\n" },
        { "add O3 --state gas --poly 300,200,0,0,0,0,0,0,0", 1,
            "termika-cli: Полином 1: Tmax должна быть больше Tmin\n" },
        { "add O3 --state gas --poly 300,1000,0,0,0,0,0,0,0 --poly 900,950,0,0,0,0,0,0,0", 1,
            "termika-cli: Полином 2: Tmax должна быть больше Tmax предыдущего полинома\n" },
        { "add O3 --state gas --poly 0,1000,0,0,0,0,0,0,0", 1,
            "termika-cli: Полином 1: Tmin должна быть больше 0 K\n" },
        { "add O3 --state gas --poly 300,1000,1E39,0,0,0,0,0,0", 2, "" },
        { "add O3 --state gas --calorie --poly 300,1000,3E38,0,0,0,0,0,0", 2, "" }, // beyond single precision in joules
        { "add O3", 2, "" }, { "add O3 --state gas --density 2", 2, "" },
        { "add O3 --state gas", 2, "" }, // no polynomial
    };
    for (const auto& c : cases) {
        const Result r = Run(std::string(c.args) + " " + DataDir());
        EXPECT_EQ(r.exitCode, c.code) << c.args;
        if (*c.message) // the message line (a usage error adds the usage below it)
            EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message) << c.args;
        EXPECT_EQ(bytes(), before) << c.args;
    }
}

TEST_F(CliTest, ElementPrintsTheWindowsFieldsThenTheIsotopes)
{
    const std::string shipped = " --data-dir '" TERMIKA_SOURCE_DATA_DIR "'";
    const Result bySymbol = Run("element Fe" + shipped);
    ASSERT_EQ(bySymbol.exitCode, 0) << bySymbol.err;
    EXPECT_EQ(Run("element 26" + shipped).out, bySymbol.out);
    const std::string& out = bySymbol.out;
    EXPECT_EQ(out.rfind("Символ\tFe\nНазвание\tЖелезо\n", 0), 0u) << out;
    EXPECT_TRUE(Has(out, "\nПлотность\t7.874 г/см3\n")) << out;
    EXPECT_TRUE(Has(out, "\nТеплопроводность\t0.800 Вт/(см*К)\n")) << out;
    EXPECT_TRUE(Has(out, "\nТемпература Дебая\tn/a\n")) << out; // no unit after n/a
    EXPECT_TRUE(Has(out, "\nИзотопы:\n")) << out;
    EXPECT_TRUE(Has(out, "\n56\t55.934937\t91.754%\tстабилен\tнет\n")) << out;
    // Temperatures in the unit asked for.
    EXPECT_TRUE(Has(Run("element H --celsius" + shipped).out, "\nТ кипения\t-252.870 °C\n"));

    for (const char* bad : { "Xx", "0", "110", "fe" }) {
        const Result r = Run(std::string("element ") + bad + shipped);
        EXPECT_EQ(r.exitCode, 2) << bad; // a fault of the command line, as in every command
        EXPECT_TRUE(Has(r.err, std::string("неизвестный элемент ") + bad)) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // Element files that cannot be read: a clear error.
    const Result missing = Run("element Fe " + DataDir());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Has(missing.err, "element.bas")) << missing.err;
}

TEST_F(CliTest, ReactionPrintsTheBalancedEquationAndItsFunctions)
{
    Result r = Run("reaction H2 + O2 = H2O --elements H,O --db 1 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string equation, header, row, rest;
    std::getline(lines, equation);
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_EQ(equation, "реакция:\t2H2_1 + O2_1 = 2H2O_1");
    EXPECT_EQ(header, "T, K\tΔCp, Дж/(моль·K)\tΔH, Дж/моль\tΔS, Дж/(моль·K)\tΔG, Дж/моль\tlgK");
    EXPECT_FALSE(std::getline(lines, rest)) << "no K = 1 inside 298–3000 K: " << rest;
    // The demo substances' constant heat capacities, by hand.
    const double dCp = 2 * 33.6 - 2 * 28.84 - 29.38, dH = -2 * 241826.0, dS = 2 * 188.83 - 2 * 130.68 - 205.15;
    const double dG = dH - 298.15 * dS, lgK = -dG / (8.314510 * 298.15 * std::log(10.0)); // the gas constant the data were fitted with
    double v[6];
    ASSERT_EQ(std::sscanf(row.c_str(), "%lf\t%lf\t%lf\t%lf\t%lf\t%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 6)
        << row;
    const double expected[6] = { 298.15, dCp, dH, dS, dG, lgK };
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(v[k], expected[k], 1e-5 * std::fabs(expected[k])) << k;
    EXPECT_TRUE(row.starts_with("298.15\t")) << row;

    // Calories and °C; below the vapour's first polynomial every value is marked.
    r = Run("reaction '2H2 + O2 -> 2H2O' --elements H,O --db 1 --calorie --celsius --T -100 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\n-100\t")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '*'), 5) << r.out;
    double calH = 0;
    ASSERT_EQ(std::sscanf(r.out.substr(r.out.rfind("\n-100\t") + 1).c_str(), "%*s\t%*s\t%lf", &calH), 1);
    EXPECT_NEAR(calH, (dH + dCp * (173.15 - 298.15)) / 4.1855, 1.0);
}

TEST_F(CliTest, ReactionTableAndTheTemperatureWhereKIsOne)
{
    // ΔH = −136100, ΔS = −103.13 at 298.15 K and ΔCp = −15.12: ΔG = 0 where the closed form is.
    Result r
        = Run("reaction 'H2 + O2 = H2O2' --elements H,O --db 1 --T-from 400 --T-to 1500 --T-step 550 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\n400\t") && Has(r.out, "\n950\t") && Has(r.out, "\n1500\t")) << r.out;
    const auto at = r.out.find("# K=1\t");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string root = r.out.substr(at + 6, r.out.find('\n', at) - at - 6);
    // At the printed temperature ΔG is zero to its seven digits.
    const auto closedForm = [](double T) {
        const double dCp = 43.1 - 28.84 - 29.38;
        return -136100 + dCp * (T - 298.15) - T * (-103.13 + dCp * std::log(T / 298.15));
    };
    double lo = 400, hi = 1500;
    while (hi - lo > 1e-6)
        (closedForm(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
    EXPECT_NEAR(std::stod(root), lo, 2e-3) << r.out;
    // Under --celsius the same temperature, in degrees Celsius.
    const Result celsius = Run(
        "reaction 'H2 + O2 = H2O2' --elements H,O --db 1 --celsius --T-from 126.85 --T-to 1226.85 --T-step 550 "
        + DataDir());
    ASSERT_NE(celsius.out.find("# K=1\t"), std::string::npos) << celsius.out;
    EXPECT_NEAR(std::stod(celsius.out.substr(celsius.out.find("# K=1\t") + 6)), lo - 273.15, 2e-3) << celsius.out;
    r = Run("reaction 'H2 + O2 = H2O2' --elements H,O --db 1 --T " + root + " " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    double v[6];
    const std::string row = r.out.substr(r.out.find('\n', r.out.find("lgK")) + 1);
    ASSERT_EQ(std::sscanf(row.c_str(), "%lf\t%lf\t%lf\t%lf\t%lf\t%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 6);
    EXPECT_NEAR(v[4], 0, 0.1) << row; // the root printed to seven digits, ΔS = −124
}

TEST_F(CliTest, ReactionFaultsExitWithTheReason)
{
    Result r = Run("reaction 'H2 + O2 = 1H2O' --elements H,O --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: Не сбалансирован O: слева 2, справа 1\n");
    EXPECT_EQ(r.out, "");
    r = Run("reaction 'H2 + Xy = H2O' --elements H,O --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: Неизвестное вещество Xy (нет среди найденных веществ)\n  H2 + Xy = H2O\n       ^\n");
    r = Run("reaction 'H2 + O2 = H2O + H2O2' --elements H,O --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Has(r.err, "не определяются однозначно")) << r.err;
    r = Run("reaction 'H2 + O2 = H2O' --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 2) << "--elements is required";
    for (const char* range : { "--T 0", "--T -300 --celsius", "--T-from 0 --T-to 300 --T-step 100" }) {
        r = Run(std::string("reaction 'H2 + O2 = H2O' --elements H,O --db 1 ") + range + " " + DataDir());
        EXPECT_EQ(r.exitCode, 2) << range;
        EXPECT_TRUE(Has(r.err, "Температура должна быть выше абсолютного нуля")) << r.err;
    }
    // A tab is echoed as a blank, so that the caret stands under the fault.
    r = Run("reaction \"$(printf 'H2\\t+ Xy = H2O')\" --elements H,O --db 1 " + DataDir());
    EXPECT_EQ(r.err, "termika-cli: Неизвестное вещество Xy (нет среди найденных веществ)\n  H2 + Xy = H2O\n       ^\n");
}

namespace {

// The amounts of an equilibrium's rows by name.
std::map<std::string, std::pair<double, std::string>> EquilibriumRows(const std::string& out)
{
    std::map<std::string, std::pair<double, std::string>> rows;
    std::istringstream lines(out.substr(out.find("вещество\tмоль\tдоля\n") + std::string("вещество\tмоль\tдоля\n").size()));
    std::string line;
    while (std::getline(lines, line) && line[0] != '#') {
        const auto a = line.find('\t'), b = line.find('\t', a + 1);
        rows[line.substr(0, a)] = { std::stod(line.substr(a + 1, b - a - 1)), line.substr(b + 1) };
    }
    return rows;
}

} // namespace

// lg K of 2H2O = 2H2 + O2 at T [K] from the reaction command (its own tests check it by hand).
double LgKOfWaterSplitting(CliTest& t, double T)
{
    const Result k = t.Run("reaction '2H2O = 2H2 + O2' --elements H,O --db 1 --T " + std::to_string(T) + " " + t.DataDir());
    EXPECT_EQ(k.exitCode, 0) << k.err;
    const std::string row = k.out.substr(k.out.find('\n', k.out.find("lgK")) + 1);
    double v[6] = {};
    EXPECT_EQ(std::sscanf(row.c_str(), "%lf\t%lf\t%lf\t%lf\t%lf\t%lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 6)
        << row;
    return v[5];
}

// 2 lg x(H2) + lg x(O2) − 2 lg x(H2O) + lg p [atm], which equals lg K at equilibrium.
double LgQuotient(const std::map<std::string, std::pair<double, std::string>>& rows, double atm)
{
    const double xw = std::stod(rows.at("H2O_1").second), xh = std::stod(rows.at("H2_1").second),
                 xo = std::stod(rows.at("O2_1").second);
    return 2 * std::log10(xh) + std::log10(xo) - 2 * std::log10(xw) + std::log10(atm);
}

TEST_F(CliTest, EquilibriumAgreesWithTheReactionsConstant)
{
    // Water vapour at 2500 K and half an atmosphere in each unit (1 atm = 101325 Pa = 1.01325 bar =
    // 760 mmHg): 2H2O ⇌ 2H2 + O2 with the reaction command's lg K.
    const double lgK = LgKOfWaterSplitting(*this, 2500);
    const struct {
        const char* pressure;
        const char* printed;
    } cases[] = {
        { "--p 50662.5 --unit pa", "# p\t50662.5 pa\n" },
        { "--p 0.506625 --unit bar", "# p\t0.506625 bar\n" },
        { "--p 380 --unit mmhg", "# p\t380 mmhg\n" },
        { "--p 0.5", "# p\t0.5 atm\n" },
    };
    for (const auto& c : cases) {
        const Result r = Run("equilibrium --elements H,O --atoms H:2,O:1 --T 2500 " + std::string(c.pressure) + " --db 1 "
            + DataDir());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.out.starts_with(std::string("# T\t2500\n") + c.printed)) << r.out;
        const auto rows = EquilibriumRows(r.out);
        ASSERT_TRUE(rows.count("H2O_1") && rows.count("H2_1") && rows.count("O2_1")) << r.out;
        EXPECT_GT(rows.at("H2O_1").first, rows.at("H2_1").first) << "largest first";
        EXPECT_LT(r.out.find("H2O_1\t"), r.out.find("H2_1\t"));
        // The balance: H 2, O 1.
        double h = 0, o = 0;
        for (const auto& [name, row] : rows) {
            const double n = row.first;
            if (name == "H2O_1")
                h += 2 * n, o += n;
            else if (name == "H2_1")
                h += 2 * n;
            else if (name == "O2_1")
                o += 2 * n;
            else if (name == "H2O2_1")
                h += 2 * n, o += 2 * n;
        }
        EXPECT_NEAR(h, 2, 1e-6);
        EXPECT_NEAR(o, 1, 1e-6);
        EXPECT_TRUE(Has(r.out, "# невязка\t")) << r.out;
        EXPECT_NEAR(LgQuotient(rows, 0.5), lgK, 1e-5) << c.pressure;
    }
}

TEST_F(CliTest, EquilibriumAdiabaticStateIsAtThePressureGiven)
{
    // The adiabatic state at 10 atm: at its temperature the mole fractions obey lg K with lg 10.
    const Result r
        = Run("equilibrium --elements H,O --mix H2_1:2,O2_1:1,H2O_1:4 --adiabatic --p 10 --db 1 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\n# p\t10 atm\n")) << r.out;
    const double T = std::stod(r.out.substr(4));
    const auto rows = EquilibriumRows(r.out);
    ASSERT_TRUE(rows.count("H2O_1") && rows.count("H2_1") && rows.count("O2_1")) << r.out;
    EXPECT_NEAR(LgQuotient(rows, 10), LgKOfWaterSplitting(*this, T), 1e-4) << r.out;
    // Less dissociation under pressure: hotter than at 1 atm.
    const Result atm1 = Run("equilibrium --elements H,O --mix H2_1:2,O2_1:1,H2O_1:4 --adiabatic --db 1 " + DataDir());
    ASSERT_EQ(atm1.exitCode, 0) << atm1.err;
    EXPECT_GT(T, std::stod(atm1.out.substr(4)) + 1) << atm1.out;
}

TEST_F(CliTest, EquilibriumMinFractionIsRelativeToTheTotal)
{
    // Water at 2500 K: O2 is about 2 % of all moles, H2 about 4 %. A 3 % cut hides O2 alone,
    // whatever the scale of the amounts.
    for (const char* atoms : { "H:2,O:1", "H:2000,O:1000", "H:0.002,O:0.001" }) {
        const Result r = Run(std::string("equilibrium --elements H,O --atoms ") + atoms
            + " --T 2500 --min-fraction 0.03 --db 1 " + DataDir());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto rows = EquilibriumRows(r.out);
        EXPECT_TRUE(rows.count("H2O_1") && rows.count("H2_1")) << atoms << "\n" << r.out;
        EXPECT_FALSE(rows.count("O2_1")) << atoms << "\n" << r.out;
    }
}

TEST_F(CliTest, EquilibriumOverARangeAndInABatch)
{
    // Ice melts and water boils in the demo data: the condensed phase leaves above 373 K.
    Result r = Run("equilibrium --elements H,O --mix 'H2O[к]_1:1' --T-from 300 --T-to 400 --T-step 50 --min-fraction 1e-6 --db 1 "
        + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, row300, row350, row400;
    std::getline(lines, header);
    std::getline(lines, row300);
    std::getline(lines, row350);
    std::getline(lines, row400);
    EXPECT_TRUE(header.starts_with("T, K\t")) << r.out;
    EXPECT_TRUE(Has(header, "\tH2O[к]_1, моль") && Has(header, "\tH2O_1, моль")) << header;
    EXPECT_TRUE(row300.starts_with("300\t") && row400.starts_with("400\t")) << r.out;
    const auto cell = [](const std::string& line, std::size_t column) {
        std::istringstream fields(line);
        std::string field;
        for (std::size_t k = 0; k <= column; ++k)
            std::getline(fields, field, '\t');
        return field;
    };
    std::size_t liquid = 0;
    for (std::size_t k = 1; k < 10; ++k)
        if (cell(header, k) == "H2O[к]_1, моль")
            liquid = k;
    ASSERT_GT(liquid, 0u) << header;
    EXPECT_NEAR(std::stod(cell(row300, liquid)), 1, 0.05) << r.out; // liquid under 1 atm
    EXPECT_EQ(cell(row400, liquid), "0") << r.out; // vapour only above the boiling point
    // Every row is printed; one failed row makes the exit status 1.
    r = Run("equilibrium --elements H,O --batch --T 2500 --db 1 " + DataDir(), "", "H:2,O:1\nH:4,O:1\nH:2,Q:1\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(r.out.starts_with("состав\t")) << r.out;
    EXPECT_TRUE(Has(r.out, "\nH:2,O:1\t") && Has(r.out, "\nH:4,O:1\t")) << r.out;
    EXPECT_TRUE(Has(r.out, "\nH:2,Q:1\tошибка: неизвестный элемент Q\n")) << r.out;
    r = Run("equilibrium --elements H,O --batch --T 2500 --db 1 " + DataDir(), "", "H:2,O:1\r\n\nH:4,O:1");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
    // A sweep follows the same rule: 150 K is below every polynomial of the candidates.
    r = Run("equilibrium --elements H,O --atoms H:2,O:1 --T-from 150 --T-to 2500 --T-step 2350 --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(Has(r.out, "\n150\tошибка: ")) << r.out;
    EXPECT_TRUE(Has(r.out, "\n2500\t")) << r.out;
}

TEST_F(CliTest, EquilibriumBatchReadsWholeLinesAndRefusesNoInput)
{
    const std::string batch = "equilibrium --elements H,O --batch --T 2500 --db 1 " + DataDir();
    // A line of 6000 bytes is one composition: H:2,O:1 with blanks between its items.
    const std::string longLine = "H:2," + std::string(6000, ' ') + "O:1";
    const Result plain = Run(batch, "", "H:2,O:1\n");
    const Result whole = Run(batch, "", longLine + "\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 2) << "one header, one row";
    const std::string plainCells = plain.out.substr(plain.out.find("\nH:2,O:1\t") + 8);
    EXPECT_EQ(whole.out.substr(whole.out.find(longLine + "\t") + longLine.size()), plainCells);
    // No composition at all, or a directory for standard input: a clear refusal, stdout empty.
    for (const char* input : { "", "\n\r\n\n" }) {
        const Result r = Run(batch, "", input);
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_TRUE(Has(r.err, "--batch: на стандартном вводе нет ни одного состава")) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    std::filesystem::remove(home / "stdin.txt");
    std::filesystem::create_directories(home / "stdin.txt"); // Run reads standard input from this path
    const Result dir = Run(batch);
    EXPECT_EQ(dir.exitCode, 2) << dir.out;
    EXPECT_TRUE(Has(dir.err, "стандартный ввод — каталог")) << dir.err;
    EXPECT_TRUE(dir.out.empty()) << dir.out;
}

TEST_F(CliTest, ListsTakeSemicolonsSoThatNumbersMayHaveADecimalComma)
{
    // Each pair gives the same answer: the ',' list with decimal points, the ';' list with commas.
    const struct {
        std::string points, commas, input;
    } cases[] = {
        { "equilibrium --elements H,O --mix H2_1:2.5,O2_1:1.25 --T 2500",
            "equilibrium --elements 'H;O' --mix 'H2_1:2,5;O2_1:1,25' --T 2500", "" },
        { "equilibrium --elements H,O --atoms H:2,O:1 --species H2_1,O2_1,H2O_1 --T 2500",
            "equilibrium --elements H,O --atoms 'H:2;O:1' --species 'H2_1;O2_1;H2O_1' --T 2500", "" },
        { "equilibrium --elements H,O --batch --T 2500", "equilibrium --elements H,O --batch --T 2500", "H:2,O:1\n" },
        { "equilibrium --elements H,O --batch --T 2500", "equilibrium --elements H,O --batch --T 2500",
            "H:2;O:1\n" },
    };
    for (const auto& c : cases) {
        const Result points = Run(c.points + " --db 1 " + DataDir(), "", c.input.empty() ? "" : "H:2,O:1\n");
        const Result commas = Run(c.commas + " --db 1 " + DataDir(), "", c.input);
        ASSERT_EQ(points.exitCode, 0) << c.points << "\n" << points.err;
        ASSERT_EQ(commas.exitCode, 0) << c.commas << "\n" << commas.err;
        std::string expected = points.out;
        if (!c.input.empty()) // the row is keyed by the line as typed
            expected.replace(expected.find("H:2,O:1"), 7, c.input.substr(0, 7));
        EXPECT_EQ(commas.out, expected) << c.commas;
    }
    // The polynomial of --poly typed with decimal commas is the one typed with points.
    ASSERT_EQ(Run("add NaCl --state cond --poly 298.15,1000,100,120,0.5,-82,10,0,0 " + DataDir()).exitCode, 0);
    const Result r = Run("add KCl --state cond --poly '298,15;1000;100;120;0,5;-82;10;0;0' " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto poly = [this](const char* name, const char* elements) {
        const std::string out = Run(std::string("info ") + name + " --elements " + elements + " " + DataDir()).out;
        const auto at = out.find("\n1\t");
        return at == std::string::npos ? std::string("none") : out.substr(at, out.find('\n', at + 1) - at);
    };
    EXPECT_EQ(poly("KCl_0", "K,Cl"), poly("NaCl_0", "Na,Cl"));
}

TEST_F(CliTest, EquilibriumFaults)
{
    const struct {
        const char* args;
        int exitCode;
        const char* message;
    } cases[] = {
        { "--elements H,O --T 1000", 2, "нужно одно из: --mix, --atoms или --batch" },
        { "--elements H,O --atoms H:2,O:-1", 2, "количество не может быть отрицательным" },
        { "--elements H,O --atoms H:2,O:1 --p 0", 2, "давление должно быть положительным" },
        { "--elements H,O --atoms H:2,O:1 --unit psi", 2, "единица давления" },
        { "--elements H,O --atoms H:2,O:1 --adiabatic", 2, "--adiabatic считает от смеси веществ --mix" },
        { "--elements H --atoms H:2,O:1", 1, "Нет вещества-кандидата с элементом O" },
        { "--elements H,O --atoms H:1,O:1 --species H2O_1", 1, "Состав нельзя составить из веществ-кандидатов" },
        { "--elements H,O --mix Xy_1:1", 1, "Вещество Xy_1 не найдено" },
    };
    for (const auto& c : cases) {
        const Result r = Run(std::string("equilibrium ") + c.args + " --db 1 " + DataDir());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << c.args << "\n" << r.err;
    }
}

TEST_F(CliTest, EquilibriumAdiabaticAndThePressurePrinted)
{
    // Hydrogen burnt in oxygen with steam from 298.15 K: thousands of kelvins, the pressure as computed.
    Result r = Run("equilibrium --elements H,O --mix H2_1:2,O2_1:1,H2O_1:4 --adiabatic --unit pa --db 1 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.out.starts_with("# T\t")) << r.out;
    const double T = std::stod(r.out.substr(4));
    EXPECT_GT(T, 1500);
    EXPECT_LT(T, 3000);
    EXPECT_TRUE(Has(r.out, "\n# p\t101325 pa\n")) << r.out;
    EXPECT_TRUE(EquilibriumRows(r.out).count("H2O_1")) << r.out;
    // Undiluted it would burn above the demo data's 3000 K.
    r = Run("equilibrium --elements H,O --mix H2_1:2,O2_1:1 --adiabatic --db 1 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "termika-cli: Адиабатическая температура вне интервала 200…3000 K\n");
}

TEST_F(CliTest, ImportFitsReportsAndWritesCoefficientFiles)
{
    const std::string gri = std::string(" '") + TERMIKA_TEST_DATA_DIR + "/gri30_thermo.dat' ";
    Result r = Run("import" + gri + "--dry-run " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> rows;
    for (std::string l; std::getline(lines, l);)
        rows.push_back(l);
    ASSERT_EQ(rows.size(), 55u) << r.out;
    // name, formula, state, range, worst Cp error in %, worst G error in J/mol, within the target
    EXPECT_EQ(rows.front(),
        "имя\tформула\tсостояние\tинтервал, K\tмакс. ΔCp, %\tмакс. ΔG, Дж/моль\tв пределах цели");
    EXPECT_TRUE(Has(r.out, "\nCH4_0\tCH4\tгаз\t200–3500\t0.0")) << r.out;
    // Every GRI species is fitted within 0.1 % in Cp and 5 J/mol in G.
    for (std::size_t i = 1; i + 1 < rows.size(); ++i)
        EXPECT_TRUE(rows[i].ends_with("\tда")) << rows[i];
    EXPECT_TRUE(Has(r.out, "\nCH2[s]_0\tCH2(s)\tгаз\t")) << r.out;
    EXPECT_EQ(rows.back(), "# без записи (--dry-run): записано было бы 53, пропущено 0");
    EXPECT_FALSE(Has(Run("search C H --db 0 " + DataDir()).out, "CH4_0"));

    r = Run("import" + gri + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "# записано 53, пропущено 0\n")) << r.out;
    r = Run("eval 'CH4_0.Cp' --elements C,H --T 1000 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NEAR(std::stod(r.out), 73.617, 0.07); // the file's own Cp at 1000 K, within 0.1 %

    // Imported again: skipped by default, numbered on request.
    r = Run("import" + gri + DataDir());
    EXPECT_TRUE(Has(r.out, "# пропущено CH4_0: такое имя уже есть в пользовательской базе данных\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "# записано 0, пропущено 53\n")) << r.out;
    r = Run("import" + gri + "--clash suffix " + DataDir());
    EXPECT_TRUE(Has(r.out, "# записано 53, пропущено 0\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "\nCH4[2]_0\tCH4(2)\tгаз\t200–3500\t")) << r.out; // the name stored
    EXPECT_TRUE(Has(Run("search C H --db 0 " + DataDir()).out, "CH4[2]_0")) ;
}

TEST_F(CliTest, ImportOfAMalformedFileWritesNothing)
{
    ASSERT_EQ(Run("add H2O --state gas --poly 298.15,1000,100,120,0.5,-82,10,0,0 " + DataDir()).exitCode, 0);
    const auto bytes = [this] { return UserDatabaseBytes(); };
    const std::string before = bytes();
    std::ifstream in(std::string(TERMIKA_TEST_DATA_DIR) + "/gri30_thermo.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.resize(text.find("END")); // the last block is whole, the END line missing
    const std::filesystem::path bad = home / "bad.dat";
    std::ofstream(bad) << text;
    const struct {
        std::string args;
        int code;
        const char* message;
    } cases[] = {
        { "import '" + bad.string() + "'", 1, "termika-cli: Строка 213: нет строки END в конце данных\n" },
        { "import '" + bad.string() + "' --format shomate", 1, "termika-cli: Строка 1, столбец 29: строка вещества" },
        { "import '" + (home / "none.dat").string() + "'", 1, "termika-cli: Не могу открыть файл" },
        { "import '" + bad.string() + "' --format nasa8", 2, "формат: nasa7, nasa9 или shomate, а не nasa8" },
        { "import '" + bad.string() + "' --clash rename", 2, "--clash: skip или suffix" },
        { "import", 2, "import ждёт один файл" },
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args + " " + DataDir());
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    EXPECT_EQ(bytes(), before);
}

// One rule for every command: 0 success; 1 a fault of the data or the computation (stderr, no
// usage); 2 a fault of the command line (the message, the command's usage line, where to read
// more). A failure never leaves a partial result on stdout.
TEST_F(CliTest, ExitStatusesAndMessagesFollowOneRuleInEveryCommand)
{
    const struct {
        const char* args;
        int code;
        const char* message;
    } cases[] = {
        // Usage: an unknown option, a missing value, a malformed value, a temperature at or below 0 K.
        { "search H --bogus", 2, "неизвестный параметр --bogus" },
        { "info H2O_1 --elements H,O --T 300", 2, "неизвестный параметр --T" }, // info takes no temperature
        { "eval T --T", 2, "после --T нужно значение" },
        { "eval T --T abc", 2, "не число после --T: abc" },
        { "eval T --T 0", 2, "Температура должна быть выше абсолютного нуля (--T)" },
        { "eval T --T -300 --celsius", 2, "Температура должна быть выше абсолютного нуля (--T)" },
        { "vapour 'H2O[к]_1' --elements H,O --T -5", 2, "Температура должна быть выше абсолютного нуля (--T)" },
        { "vapour 'H2O[к]_1' --elements H,O --unit psi", 2, "единица давления: atm, pa, bar или mmhg, а не psi" },
        // -273.15 °C is 0 K though its sum lands a rounding error above it.
        { "eval T --T -273.15 --celsius", 2, "Температура должна быть выше абсолютного нуля (--T)" },
        { "reaction 'H2 + O2 = H2O' --elements H,O --T-from -273.15 --T-to 5 --T-step 1 --celsius", 2,
            "Температура должна быть выше абсолютного нуля (--T-from)" },
        // No pressure at or below zero is ever reached: a fault of the command line.
        { "vapour 'H2O[к]_1' --elements H,O --boiling --p 0", 2, "давление должно быть положительным" },
        { "vapour 'S[к]_1' --elements S --all-forms --boiling --unit atm --p -1", 2, "давление должно быть положительным" },
        { "phase 'Si[к]_1' 2 'Ge[к]_1' 2 --elements Si,Ge --model lens", 2, "модель: ideal, quasi или margules" },
        { "reaction 'H2 + O2 = H2O' --elements H,O --T-from 0 --T-to 5 --T-step 1", 2,
            "Температура должна быть выше абсолютного нуля (--T-from)" },
        { "equilibrium --elements H,O --mix H2_1:2 --adiabatic --T0 0", 2,
            "Температура должна быть выше абсолютного нуля (--T0)" },
        { "equilibrium --elements H,O --mix H2_1:x", 2, "--mix: не число в H2_1:x" },
        { "add O3 --state plasma --poly 298.15,1000,1,0,0,0,0,0,0", 2, "add требует --state gas или --state cond" },
        { "import", 2, "import ждёт один файл" },
        { "add Xx2 --state gas --poly 298.15,1000,1,0,0,0,0,0,0", 2, "Неизвестный элемент Xx в формуле" },
        { "eval T --T-from 300 --T-to 400 --T-step x", 2, "не число после --T-step: x" },
        { "element Fe --elements Fe", 2, "неизвестный параметр --elements" },
        { "eval -H2O_1.G --elements H,O", 2,
            "неизвестный параметр -H2O_1.G (аргумент, начинающийся с -, пишут после --)" },
        // Faults found after a first line was ready: still nothing on stdout.
        { "vapour 'H2O[к]_1' --elements H,O --T-from 300", 2,
            "для таблицы нужны --T-from, --T-to и --T-step (без --T)" },
        { "vapour 'H2O[к]_1' --elements H,O --T 300 --T-from 300 --T-to 400 --T-step 10", 2, "для таблицы нужны" },
        { "eval 1 '1/(T-300)' --T 300", 1, "" },
        // A command's name among another's arguments is an argument.
        { "search H O element Fe", 2, "неизвестный элемент element" },
        { "import search --dry-run", 1, "" },
        // Usage: an unknown element symbol, wherever it is given.
        { "search H Xx", 2, "неизвестный элемент Xx" },
        { "reaction 'H2 = H2' --elements H,Xx", 2, "неизвестный элемент Xx" },
        { "equilibrium --elements H,Xx --mix H2_1:1", 2, "неизвестный элемент Xx" },
        { "equilibrium --elements H --atoms Xx:1", 2, "неизвестный элемент Xx" },
        // Data: a substance that is not among those found.
        { "info Xy_1 --elements H,O", 1, "Вещество Xy_1 не найдено среди веществ из указанных элементов" },
        { "eval Xy_1.Cp --elements H,O", 1, "Неизвестное вещество" },
        { "vapour Xy_1 --elements H,O", 1, "Вещество Xy_1 не найдено среди веществ из указанных элементов" },
        { "phase Xy_1 1 'H2O[к]_1' 1 --elements H,O", 1,
            "Вещество Xy_1 не найдено среди веществ из указанных элементов" },
        { "reaction 'Xy = H2' --elements H", 1, "Неизвестное вещество Xy" },
        { "equilibrium --elements H,O --mix Xy:1", 1, "Вещество Xy не найдено среди веществ из указанных элементов" },
        { "import /no/such/file.dat --dry-run", 1, "" },
        // Data: a temperature no polynomial covers, where the command needs one.
        { "equilibrium --elements H,O --mix H2_1:2,O2_1:1 --T 50000", 1,
            "Нет вещества-кандидата с элементом H, чьи полиномы охватывают эту температуру" },
        { "vapour 'H2O[к]_1' --elements H,O --boiling --p 1e30", 1,
            "Давление 1E30 не достигается в общем интервале полиномов 200.0...600.0" },
    };
    for (const auto& c : cases) {
        const Result r = Run(std::string(c.args) + " " + Shipped());
        SCOPED_TRACE(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_TRUE(Has(r.err, std::string("termika-cli: ") + c.message)) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        const std::string command = std::string(c.args).substr(0, std::string(c.args).find(' '));
        EXPECT_EQ(Has(r.err, "Использование: termika-cli " + command + " "), c.code == 2) << r.err;
        EXPECT_EQ(Has(r.err, "Подробнее: termika-cli " + command + " --help\n"), c.code == 2) << r.err;
    }
    // A value outside the polynomials, where the command can give one, is printed with its mark.
    const Result beyond = Run("eval H2O_1.Cp --elements H,O --T 50000 " + Shipped());
    EXPECT_EQ(beyond.exitCode, 0) << beyond.err;
    EXPECT_TRUE(Has(beyond.out, "\t(вне интервалов полиномов)\n")) << beyond.out;
}

TEST_F(CliTest, VersionHelpOfEachCommandAndTheCommandLineConventions)
{
    const Result version = Run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "termika-cli " TERMIKA_VERSION "\n");
    // Each command's help: its own usage and description and the common options, nothing of the others.
    for (const char* command :
        { "search", "info", "eval", "vapour", "phase", "reaction", "equilibrium", "add", "import", "element" }) {
        SCOPED_TRACE(command);
        for (const std::string& args :
            { std::string(command) + " --help", std::string(command) + " -h", std::string("help ") + command }) {
            const Result r = Run(args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(Has(r.out, std::string("Использование:\n  termika-cli ") + command + " ")) << r.out;
            EXPECT_TRUE(Has(r.out, std::string("\n  ") + command + " ")) << r.out; // the command's text
            EXPECT_TRUE(Has(r.out, "  --data-dir КАТАЛОГ")) << r.out;
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n') < 40, true) << r.out;
        }
    }
    // Options go after the command; the program alone takes only --help and --version.
    Result r = Run("--db 1 search H " + DataDir());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Has(r.err, "неизвестный параметр --db (сначала команда, затем её параметры)")) << r.err;
    r = Run("");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Has(r.err, "termika-cli: не указана команда\n")) << r.err;
    // An argument that starts with '-' comes after "--"; "--name=value" and a repeated option work.
    r = Run("eval --elements H,O --T=500 --T 300 " + Shipped() + " -- -H2O_1.G");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Result plain = Run("eval '0-H2O_1.G' --elements H,O --T 300 " + Shipped());
    EXPECT_EQ(r.out, plain.out);
    r = Run("help frob");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Has(r.err, "termika-cli: неизвестная команда frob\n")) << r.err;
    r = Run("eval 1 element --elements H " + Shipped()); // an expression, not the element command
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(Has(r.err, "termika-cli: Неизвестная константа\n  element\n")) << r.err;
    // The reaction's arrow may stand alone, and a free text may start with "--".
    r = Run("reaction CH4 + O2 '->' CO2 + H2O --elements C,H,O " + Shipped());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "CH4_1 + 2O2_1 = CO2_1 + 2H2O_1")) << r.out;
    r = Run("add Ar --state gas --name-ru '--аргон--' --poly 298.15,1000,1,0,0,0,0,0,0 " + DataDir());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // --names: the loaded substances alone, one a line, as the shell's completion reads them.
    r = Run("search H O --db 1 --names " + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has("\n" + r.out, "\nH2O_1\n")) << r.out;
    EXPECT_TRUE(Has("\n" + r.out, "\nH2O[к]_1\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "\t")) << r.out;
}

// --all-forms: the forms on the first line, the total, each form's share after a single --T, a
// form beyond its polynomials left out and said so; without other forms, the answer of before.
TEST_F(CliTest, VapourPressureUnitsAgree)
{
    const std::string water = "vapour 'H2O[к]_1' --elements H,O ";
    const auto value = [](const Result& r) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return std::stod(r.out.substr(r.out.find('\n') + 1));
    };
    // 1 atm = 1.01325 bar = 760 mmHg = 101325 Pa exactly.
    const double atm = value(Run(water + "--T 450 --unit atm " + Shipped()));
    EXPECT_NEAR(value(Run(water + "--T 450 --unit bar " + Shipped())), atm * 1.01325, 1e-6 * atm);
    EXPECT_NEAR(value(Run(water + "--T 450 --unit mmhg " + Shipped())), atm * 760, 1e-6 * atm * 760);
    EXPECT_NEAR(value(Run(water + "--T 450 --unit bar --log " + Shipped())), std::log10(atm * 1.01325), 1e-6);
    EXPECT_NEAR(value(Run(water + "--T 450 --unit bar --all-forms " + Shipped())), atm * 1.01325, 1e-6 * atm);
    const Result table = Run(water + "--T-from 450 --T-to 450 --T-step 1 --unit bar " + Shipped());
    EXPECT_TRUE(table.out.starts_with("пар: H2O_1\nT, K\tP(H2O), бар\n450.000\t")) << table.out;
    // The boiling point without --p is where the pressure is one atmosphere, in every unit.
    const std::string atmBoiling = Run(water + "--boiling --unit atm " + Shipped()).out;
    EXPECT_NEAR(value(Run(water + "--boiling --unit atm " + Shipped())), 373.57, 0.01); // the shipped water
    for (const char* unit : { "pa", "mmhg", "bar" })
        EXPECT_EQ(Run(water + "--boiling --unit " + unit + " " + Shipped()).out, atmBoiling) << unit;
    EXPECT_EQ(Run(water + "--boiling --unit bar --p 1.01325 " + Shipped()).out, atmBoiling);
    EXPECT_EQ(Run(water + "--boiling --unit mmhg --p 760 " + Shipped()).out, atmBoiling);
}

TEST_F(CliTest, VapourOverEveryGaseousForm)
{
    Result r = Run("vapour 'S[к]_1' --elements S --all-forms --T 717.8 --unit atm " + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "пар: S_1, S2_1, S3_1, S4_1, S5_1, S6_1, S7_1, S8_1");
    std::getline(lines, line);
    const double total = std::stod(line);
    EXPECT_NEAR(total, 0.92, 0.05);
    double sum = 0;
    int forms = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.rfind("# S", 0), 0u) << line;
        sum += std::stod(line.substr(line.find('\t') + 1));
        ++forms;
    }
    EXPECT_EQ(forms, 8);
    EXPECT_NEAR(sum, total, 1e-6 * total);
    // The boiling point over all forms, and a table with the same first line and no form lines.
    r = Run("vapour 'S[к]_1' --elements S --all-forms --boiling " + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const double boiling = std::stod(r.out.substr(r.out.find('\n') + 1));
    EXPECT_NEAR(boiling, 720, 5);
    r = Run("vapour 'S[к]_1' --elements S --all-forms --T-from 700 --T-to 720 --T-step 10 --unit atm " + Shipped());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\nT, K\tP(S), атм\n700.000\t")) << r.out;
    EXPECT_FALSE(Has(r.out, "# S")) << r.out;
    // Water has no other form: the same answer as without the option.
    for (const char* tail : { "--boiling", "--T 350", "--T-from 300 --T-to 400 --T-step 50 --log" }) {
        const Result all = Run(std::string("vapour 'H2O[к]_1' --elements H,O --all-forms ") + tail + " " + Shipped());
        const Result one = Run(std::string("vapour 'H2O[к]_1' --elements H,O ") + tail + " " + Shipped());
        ASSERT_EQ(all.exitCode, 0) << all.err;
        // The lines after "пар:", but for the form's own line after a single --T.
        const std::string values = all.out.substr(all.out.find('\n'), all.out.find("\n# ") - all.out.find('\n') + 1);
        EXPECT_EQ(values, one.out.substr(one.out.find('\n'))) << tail;
    }

    // A dimer known only up to 400 K over a condensed substance known to 1000 K.
    const auto poly = [](float tmax, double cp, double h, double s) {
        return std::vector<PolyRec> { ConstantCpPoly(298.15f, tmax, cp, 298.15, h, s) };
    };
    WriteDatabase(dir.Path(), 1,
        { { "Zn(к)", { { 30, 1 } }, kStateCondensed, "", "", 0, 0, poly(1000, 25, 0, 40) },
            { "Zn", { { 30, 1 } }, kStateGas, "", "", 0, 0, poly(1000, 25, 130000, 160) },
            { "Zn2", { { 30, 2 } }, kStateGas, "", "", 0, 0, poly(400, 50, 150000, 220) } });
    r = Run("vapour 'Zn[к]_1' --elements Zn --all-forms --T 500 " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "пар: Zn_1, Zn2_1\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "\t(вне интервалов полиномов)\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "# Zn2_1\tвне интервала полиномов\n")) << r.out;
    const Result monomer = Run("vapour 'Zn[к]_1' --elements Zn --T 500 " + DataDir());
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, r.out.find('\t') - r.out.find('\n') - 1),
        monomer.out.substr(monomer.out.find('\n') + 1, monomer.out.size() - monomer.out.find('\n') - 2)); // Zn alone
    // Nowhere a form's polynomials reach: a fault of the data, nothing printed.
    r = Run("vapour 'Zn[к]_1' --elements Zn --all-forms --T 2000 " + DataDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(Has(r.err, "Ни у одной формы пара нет полинома при 2000.0")) << r.err;
}

TEST_F(CliTest, TheEnginesFaultsAreSaidInRussian)
{
    struct Case {
        const char* expression;
        const char* message;
    } cases[] {
        { "1/0", "termika-cli: Деление на ноль\n" },
        { "0/0", "termika-cli: Недопустимая операция с плавающей точкой\n" },
        { "EXP(100000)", "termika-cli: Переполнение: результат слишком велик\n" },
        // A whole number of the language is 32 bits: the message says how to write a larger one.
        { "2147483648", "termika-cli: Целое число 2147483648 больше 2147483647: запишите его с порядком, "
                        "2.147483648E9\n" },
        { "30000000000+1", "termika-cli: Целое число 30000000000 больше 2147483647: запишите его с порядком, 3E10\n" },
    };
    for (const Case& c : cases) {
        const Result r = Run(std::string("eval '") + c.expression + "' " + DataDir());
        EXPECT_EQ(r.exitCode, 1) << c.expression;
        EXPECT_TRUE(r.out.empty()) << c.expression;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message) << c.expression << "\n" << r.err;
        EXPECT_FALSE(Has(r.err, "Floating") || Has(r.err, "valid integer")) << r.err;
    }
}

TEST_F(CliTest, AnEquilibriumOnExtrapolatedDataSaysSo)
{
    // H2O2 of the fixture ends at 1500 K: at 2000 K it takes part only with --extrapolate, and
    // then the answer's temperature is marked and a last line says why.
    const std::string args = "equilibrium --elements H,O --atoms H:2,O:2 --species H2_1,O2_1,H2O_1,H2O2_1 --T 2000 ";
    Result r = Run(args + "--extrapolate " + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("# T\t2000*\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with("# ответ опирается на данные вне интервала полиномов (*)\n")) << r.out;
    r = Run(args + DataDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("# T\t2000\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "*")) << r.out;
    EXPECT_TRUE(Has(r.out, "# без полиномов при T\tH2O2_1\n")) << r.out;
}

TEST_F(CliTest, AMissingDataFolderOfTheEnvironmentIsSaid)
{
    const Result r = Run("search H O", "TERMIKA_DATA_DIR=/nonexistent/termika-data");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.err, "termika-cli: Нет каталога TERMIKA_DATA_DIR: /nonexistent/termika-data\n");
}

TEST_F(CliTest, WithoutHomeNothingIsMadeInTheCurrentFolder)
{
    // An empty HOME: the account's home folder is taken from the password database, never ".".
    std::filesystem::remove_all(".local");
    const Result r = Run("search H O --db 1 " + DataDir(), "HOME=");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(".local"));
}
