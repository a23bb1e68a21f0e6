#include "substance_info/edit_model.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/units.h"

#include <cmath>
#include "foundation/numtext.h"

#include <gtest/gtest.h>
#include <vector>

using namespace termika;
using namespace termika::testing;

namespace {

struct EditTest : ::testing::Test {
    GasSubstance s;
    EditTest()
    {
        s.PolyCount = 2;
        s.Poly(1) = ConstantCpPoly(298.15f, 1000, 33.6, 298.15, -241826, 188.83);
        s.Poly(2) = PolyRec { 1000, 3000, { 250.1f, 35.3f, -0.0213f, -24.7f, 8.13f, -1.537f, 0.4411f }, 0 };
    }
    ~EditTest() override { ApplyEnergyUnit(false); }
};

std::string Message(const std::exception& e) { return WinToUtf8(e.what()); }

} // namespace

TEST(EditNumbers, StrictConversion)
{
    EXPECT_EQ(StrictNumber("1,5", "f1"), 1.5f);
    EXPECT_EQ(StrictNumber(" 2.5 ", "f1"), 2.5f);
    EXPECT_EQ(StrictNumber("-1E-3", "f1"), -0.001); // unrounded: energies are divided before rounding
    const struct {
        const char* text;
        const char* message;
    } bad[] = { { "abc", "f5: не число" }, { "", "f5: не число" }, { "1,2.3", "f5: не число" }, { "1E39", "f5: вне диапазона" },
        // no digit before the exponent: the plain conversion alone would take these for 0
        { ",", "f5: не число" }, { ".", "f5: не число" }, { "E5", "f5: не число" }, { "-,", "f5: не число" },
        // beyond every real, yet a number: out of range
        { "1E5000", "f5: вне диапазона" }, { "-1,5E400", "f5: вне диапазона" }, { "1E", "f5: не число" } };
    const std::string digits400 = "1" + std::string(399, '0');
    for (const std::string& huge : { digits400, "-" + digits400 + ",5" }) {
        try {
            StrictNumber(huge, "f5");
            ADD_FAILURE() << huge;
        } catch (const Error& e) {
            EXPECT_EQ(Message(e), "f5: вне диапазона");
        }
    }
    for (const auto& b : bad) {
        try {
            StrictNumber(b.text, "f5");
            ADD_FAILURE() << b.text;
        } catch (const Error& e) {
            EXPECT_EQ(Message(e), b.message) << b.text;
        }
    }
}

TEST_F(EditTest, AnUnchangedRowKeepsEveryStoredBit)
{
    for (bool calorie : { false, true }) {
        ApplyEnergyUnit(calorie);
        const PolyRec before1 = s.Poly(1), before2 = s.Poly(2);
        const auto phi = PhiRowTexts(s, 2, ',');
        ApplyPhiRow(s, 2, phi, phi);
        const auto cp = CpRowTexts(s, 1, ',');
        const auto [h, S] = StandardTexts(s, 1, ',');
        ApplyCpRow(s, 1, cp, cp, h, S, h, S);
        EXPECT_EQ(s.Poly(2), before2) << calorie;
        EXPECT_EQ(s.Poly(1), before1) << calorie;
    }
}

TEST_F(EditTest, ThePhiRow)
{
    ApplyEnergyUnit(true);
    const auto shown = PhiRowTexts(s, 2, ',');
    auto typed = shown;
    typed[3] = "10"; // f2 in calories
    const PolyRec before = s.Poly(2);
    ApplyPhiRow(s, 2, typed, shown);
    EXPECT_FLOAT_EQ(s.Poly(2).f[1], static_cast<float>(10 * 4.1855L));
    for (std::size_t k : { 0u, 2u, 3u, 4u, 5u, 6u })
        EXPECT_EQ(s.Poly(2).f[k], before.f[k]) << k;
    // In calories the row shows each coefficient divided by 4.1855.
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(StrToReal(shown[2 + k]), before.f[k] / 4.1855, 1e-6 * std::fabs(before.f[k] / 4.1855) + 1e-12) << k;
    // A row copied into another slot stores the same joules, not 4.1855 times more.
    const auto second = PhiRowTexts(s, 2, ',');
    ApplyPhiRow(s, 1, second, PhiRowTexts(s, 1, ','));
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(s.Poly(1).f[k], s.Poly(2).f[k], 1e-6 * std::fabs(s.Poly(2).f[k])) << k;
    // Within single precision in calories but not once in joules: refused, never +inf.
    auto huge = PhiRowTexts(s, 2, ',');
    huge[4] = "3E38";
    const PolyRec kept2 = s.Poly(2);
    try {
        ApplyPhiRow(s, 2, huge, PhiRowTexts(s, 2, ','));
        ADD_FAILURE() << "stored";
    } catch (const Error& e) {
        EXPECT_EQ(Message(e), "f3: вне диапазона");
    }
    EXPECT_EQ(s.Poly(2), kept2);
    // Refused rows store nothing, and name their field.
    const struct {
        std::size_t field;
        const char* text;
        const char* message;
    } bad[] = { { 0, "0", "Tmin: температура должна быть больше 0 K" }, { 1, "500", "Tmax: должна быть больше Tmin" },
        { 6, "x", "f5: не число" }, { 8, "1E39", "f7: вне диапазона" } };
    for (const auto& b : bad) {
        auto t = shown;
        t[3] = "99"; // a good change in the same row is not stored either
        t[b.field] = b.text;
        const PolyRec kept = s.Poly(2);
        try {
            ApplyPhiRow(s, 2, t, shown);
            ADD_FAILURE() << b.text;
        } catch (const Error& e) {
            EXPECT_EQ(Message(e), b.message);
        }
        EXPECT_EQ(s.Poly(2), kept);
    }
}

TEST_F(EditTest, TheCpRowGivesTheTypedStandardValues)
{
    for (bool calorie : { false, true }) {
        ApplyEnergyUnit(calorie);
        const double E = calorie ? 1 / 4.1855 : 1;
        const auto shown = CpRowTexts(s, 1, '.');
        const auto [h, S] = StandardTexts(s, 1, '.');
        // Cp = 30 + 20·w (in the unit of the moment), ΔH°298 = −100 k-units, S°298 = 150.
        std::array<std::string, 7> typed = { "298.1", "1000.0", "30", "20", "0", "0", "0" };
        ApplyCpRow(s, 1, typed, shown, "-100", "150", h, S);
        const double w0 = 0.029815, w = 0.05;
        EXPECT_NEAR(s.CalcCp(1, w), 30 + 20 * w, 1e-5) << calorie;
        EXPECT_NEAR(s.CalcH(1, w0), -100000, 0.02) << calorie; // float precision of f4
        EXPECT_NEAR(s.CalcS(1, w0), 150, 2e-5) << calorie;
        EXPECT_NEAR(s.Poly(1).f[1], 30 / E, 1e-4);
        // A ΔH°298 of 0 gives an enthalpy of 0 at 298.15 K, as for an element.
        const auto again = CpRowTexts(s, 1, '.');
        const auto [h2, S2] = StandardTexts(s, 1, '.');
        ApplyCpRow(s, 1, again, again, "0", S2, h2, S2);
        EXPECT_NEAR(s.CalcH(1, w0), 0, 0.02);
        EXPECT_NEAR(s.CalcS(1, w0), 150, 2e-5); // left as shown: exactly as it was
    }
    // An empty standard value is refused, not taken as 0.
    const auto shown = CpRowTexts(s, 1, '.');
    const auto [h, S] = StandardTexts(s, 1, '.');
    const PolyRec kept = s.Poly(1);
    EXPECT_THROW(ApplyCpRow(s, 1, shown, shown, "", S, h, S), Error);
    EXPECT_EQ(s.Poly(1), kept);
}

TEST_F(EditTest, TheCpFormMapsToTheCoefficientsBothWays)
{
    for (bool calorie : { false, true }) {
        ApplyEnergyUnit(calorie);
        const long double E = calorie ? 1 / 4.1855L : 1;
        // Cp = a + b·w + C'/w² + C4·w² + C5·w³, each coefficient in the unit of the moment.
        const double a = 30, b = 20, C = -4, C4 = 6, C5 = 12;
        const std::array<std::string, 7> typed = { "298.15", "1000", "30", "20", "-4", "6", "12" };
        ApplyCpRow(s, 1, typed, {}, "-100", "150", "", "");
        const PolyRec& p = s.Poly(1);
        EXPECT_FLOAT_EQ(p.f[1], static_cast<float>(a / E)) << calorie;
        EXPECT_FLOAT_EQ(p.f[4], static_cast<float>(b / (2 * E))) << calorie;
        EXPECT_FLOAT_EQ(p.f[2], static_cast<float>(C / (2 * E))) << calorie;
        EXPECT_FLOAT_EQ(p.f[5], static_cast<float>(C4 / (6 * E))) << calorie;
        EXPECT_FLOAT_EQ(p.f[6], static_cast<float>(C5 / (12 * E))) << calorie;
        // Within single precision of the stored coefficients (C'/w² is thousands at these w).
        for (double w : { 0.03, 0.05, 0.1 }) {
            const double cp = a + b * w + C / (w * w) + C4 * w * w + C5 * w * w * w;
            EXPECT_NEAR(s.CalcCp(1, w), cp, 1e-7 * std::fabs(cp) + 1e-5) << calorie << w;
        }
        EXPECT_NEAR(s.CalcH(1, 0.029815), -100000, 0.1) << calorie;
        EXPECT_NEAR(s.CalcS(1, 0.029815), 150, 2e-4) << calorie;
        // And back: the grid texts of the Cp form, with 4 digits as after a Ф-page save.
        const auto texts = CpRowTexts(s, 1, '.', 4);
        EXPECT_EQ((std::vector<std::string>(texts.begin() + 2, texts.end())),
            (std::vector<std::string> { "30", "20", "-4", "6", "12" }))
            << calorie;
    }
}

TEST_F(EditTest, ARowNotFilledFromThePolynomialHasNoUnchangedFields)
{
    // With nothing shown, an emptied field is refused instead of keeping the stored value.
    const PolyRec kept2 = s.Poly(2), kept1 = s.Poly(1);
    auto phi = PhiRowTexts(s, 2, ',');
    phi[4] = "";
    try {
        ApplyPhiRow(s, 2, phi, {});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(Message(e), "f3: не число");
    }
    EXPECT_EQ(s.Poly(2), kept2);
    // A Cp row typed without "Редактировать полином": empty ΔH°298 and S°298 are refused, not kept.
    const auto cp = CpRowTexts(s, 1, '.');
    EXPECT_THROW(ApplyCpRow(s, 1, cp, {}, "", "", "", ""), Error);
    EXPECT_THROW(ApplyCpRow(s, 1, cp, {}, "-241.8", "", "", ""), Error);
    EXPECT_EQ(s.Poly(1), kept1);
}
