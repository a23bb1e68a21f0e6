#include "coefficients/nasa9.h"

#include "nasa_text.h"
#include "foundation/codepage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace termika::import;
using termika::testing::NasaFile;
using termika::testing::NasaText;

TEST(Nasa9, ReadsRecordsInEitherLineEnding)
{
    const std::vector<NasaText> species = {
        { "H2O", { { "H", 2 }, { "O", 1 } }, 0,
            { { 200, 1000, { -3.9e4, 575.5, 0.93, 0.0072, -7.3e-6, 4.9e-9, -1.4e-12 }, -3.3e4, 17.2 },
                { 1000, 6000, { 1.0e6, -2.4e3, 4.6, 2.3e-4, -1.4e-8, -1.6e-12, 3.3e-16 }, -1.4e4, -8.0 } } },
        { "ALCL3(cr)", { { "AL", 1 }, { "CL", 3 } }, 1, { { 200, 465.7, { 0, 0, 10.5, 0, 0, 0, 0 }, -8.6e4, -52 } } },
        { "JP-4", { { "C", 1 }, { "H", 1.9423 } }, 1, {} },
    };
    for (bool crlf : { true, false }) {
        std::istringstream in(NasaFile(species, crlf));
        const auto read = ReadNasa9(in);
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read[0].name, "H2O");
        EXPECT_EQ(read[0].phase, 0);
        ASSERT_EQ(read[0].intervals.size(), 2u);
        EXPECT_EQ(read[0].intervals[1].tMax, 6000);
        EXPECT_DOUBLE_EQ(static_cast<double>(read[0].intervals[0].a[1]), 575.5);
        EXPECT_DOUBLE_EQ(static_cast<double>(read[0].intervals[1].b2), -8.0);
        EXPECT_EQ(read[1].formula, (std::vector<std::pair<std::string, double>> { { "AL", 1 }, { "CL", 3 } }));
        EXPECT_EQ(read[1].phase, 1);
        EXPECT_TRUE(read[2].intervals.empty());
        EXPECT_NEAR(read[2].formula[1].second, 1.94, 1e-9); // F6.2
    }
}

TEST(Nasa9, MalformedFilesAreRefusedWithTheLine)
{
    std::istringstream none("no data here\n");
    EXPECT_THROW(ReadNasa9(none), std::runtime_error);
    std::string text = NasaFile({ { "O2", { { "O", 2 } }, 0, { { 200, 1000, { 0, 0, 3.5, 0, 0, 0, 0 }, 0, 0 } } } });
    text.resize(text.find("\n", text.find("7 -2.0")) + 1); // the interval's first line only
    std::istringstream cut(text);
    try {
        ReadNasa9(cut);
        FAIL();
    } catch (const Nasa9Error& e) {
        // Lines 1-3 are the header, 4-5 the record, 6 the interval's first line.
        EXPECT_EQ(e.Line, 6);
        EXPECT_EQ(termika::WinToUtf8(e.what()), "Строка 6: интервал оборван: у него три строки");
    }
    // The 2021 revision left some intervals with a lower limit above the upper one.
    std::istringstream raised(NasaFile({ { "Br2(cr)", { { "BR", 2 } }, 1, { { 300, 265.9, { 0, 0, 9, 0, 0, 0, 0 }, 0, 0 } } } }));
    const auto br = ReadNasa9(raised);
    EXPECT_EQ(br[0].intervals[0].tMin, 200);
    EXPECT_FALSE(br[0].note.empty());
    EXPECT_TRUE(br[0].problem.empty());
}

TEST(Nasa9, RecordsWithoutTheHeaderAndUnreadableFieldsInRussian)
{
    const NasaText o2 { "O2", { { "O", 2 } }, 0, { { 200, 1000, { 0, 0, 3.5, 0, 0, 0, 0 }, -1000, 5 } } };
    const NasaText n2 { "N2", { { "N", 2 } }, 0, { { 200, 1000, { 0, 0, 3.5, 0, 0, 0, 0 }, -1000, 4 } } };
    std::string text = NasaFile({ o2, n2 }, false);
    // Records cut out of a file: without the comment, `thermo` and the line of limits.
    const std::string records = text.substr(text.find("O2 "));
    std::istringstream in(records);
    const auto read = ReadNasa9(in);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].name, "N2");
    EXPECT_DOUBLE_EQ(static_cast<double>(read[1].intervals[0].b2), 4.0);

    // A phase that is no whole number and a coefficient that is no number: that record's
    // problem, in Russian, with its line; the next record is read.
    struct Case {
        const char* what;
        std::size_t line, column; // 0-based line of `records`, 0-based column
        const char* replacement;
        const char* problem;
    };
    const Case cases[] = {
        { "phase", 1, 50, "x", "строка 2: фаза: не целое число \"x" },
        { "coefficient", 3, 3, "Q", "интервал в строке 3: не число: \"" },
        { "coefficient beyond long double", 3, 0, " 1.0D+9999      ", "интервал в строке 3: не число: \"1.0D+9999\"" },
    };
    for (const Case& c : cases) {
        std::string bad = records;
        std::size_t at = 0;
        for (std::size_t k = 0; k < c.line; ++k)
            at = bad.find('\n', at) + 1;
        bad.replace(at + c.column, std::string(c.replacement).size(), c.replacement);
        std::istringstream badIn(bad);
        const auto species = ReadNasa9(badIn);
        ASSERT_EQ(species.size(), 2u) << c.what;
        EXPECT_EQ(termika::WinToUtf8(species[0].problem).rfind(c.problem, 0), 0u)
            << c.what << ": " << termika::WinToUtf8(species[0].problem);
        EXPECT_TRUE(species[1].problem.empty()) << c.what;
    }
}

TEST(Nasa9, FunctionsOfAConstantHeatCapacity)
{
    // Cp = 3.5 R: H = 3.5 R T + R b1 and S = R (3.5 ln T + b2).
    NasaInterval iv;
    iv.a = { 0, 0, 3.5, 0, 0, 0, 0 };
    iv.b1 = -1000;
    iv.b2 = 2;
    const long double R = kNasaR;
    for (long double T : { 300.0L, 1500.0L }) {
        EXPECT_NEAR(static_cast<double>(iv.Cp(T)), static_cast<double>(3.5L * R), 1e-12);
        EXPECT_NEAR(static_cast<double>(iv.H(T)), static_cast<double>(3.5L * R * T - 1000 * R), 1e-9);
        EXPECT_NEAR(static_cast<double>(iv.S(T)), static_cast<double>(R * (3.5L * std::log(T) + 2)), 1e-12);
    }
}

TEST(Nasa9, FunctionsAreConsistentForEveryTerm)
{
    NasaInterval iv;
    iv.a = { -3.9e4, 575.5, 0.93, 0.0072, -7.3e-6, 4.9e-9, -1.4e-12 };
    iv.b1 = -3.3e4;
    iv.b2 = 17.2;
    for (long double T : { 250.0L, 600.0L, 950.0L }) {
        const long double dT = 1e-3L;
        EXPECT_NEAR(static_cast<double>(iv.Cp(T)), static_cast<double>((iv.H(T + dT) - iv.H(T - dT)) / (2 * dT)), 1e-6);
        EXPECT_NEAR(static_cast<double>(iv.Cp(T) / T), static_cast<double>((iv.S(T + dT) - iv.S(T - dT)) / (2 * dT)), 1e-8);
        EXPECT_NEAR(static_cast<double>(iv.G(T)), static_cast<double>(iv.H(T) - T * iv.S(T)), 1e-9);
    }
}

TEST(Nasa9, FortranNumbers)
{
    EXPECT_EQ(ParseFortranReal(" 1.500000000D+03"), 1500.0L);
    EXPECT_EQ(ParseFortranReal("-2.5E-01"), -0.25L);
    EXPECT_EQ(ParseFortranReal("    "), 0.0L);
    for (const char* bad : { "1.5X", "nan", "inf", "0x10", "1E+99999" })
        EXPECT_THROW(ParseFortranReal(bad), termika::Error) << bad;
}
