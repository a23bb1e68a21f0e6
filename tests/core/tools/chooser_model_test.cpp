/*
 * Tests the chooser model. ChooserRows lists the substances of a SubstanceList that pass an
 * optional filter, giving each a marked-up name, a state word, a database caption and its list
 * position. ChooserPolynomialRows lists each polynomial's number and temperature range.
 * ChooserResultText builds the text for a chosen substance and polynomial. The shared list holds a
 * two-polynomial gas, a three-polynomial condensed substance and a gas with no polynomials, with
 * DbIndex 1, 0 and 2.
 */
#include "tools/chooser_model.h"

#include "fixture_db.h"
#include "foundation/codepage.h"

#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;

namespace {

// Built once; the DbIndex values 1, 0 and 2 give the three captions checked below.
SubstanceList& List()
{
    static SubstanceList list;
    if (list.Count() == 0) {
        auto water = std::make_unique<GasSubstance>();
        water->Name = "H2O_1";
        water->DbIndex = 1;
        water->PolyCount = 2;
        water->Poly(1) = ConstantCpPoly(298.15f, 1000, 33.6, 298.15, -241826, 188.83);
        water->Poly(2) = ConstantCpPoly(1000, 6000, 41.3, 1000, -218244, 229.3);
        list.Add(std::move(water));
        auto ice = std::make_unique<CondSubstance>();
        ice->Name = W("H2O[к]_0");
        ice->DbIndex = 0;
        ice->PolyCount = 3;
        for (int i = 1; i <= 3; ++i)
            ice->Poly(i) = ConstantCpPoly(100.0f * i, 100.0f * i + 100, 40, 300, -290000, 60);
        list.Add(std::move(ice));
        auto empty = std::make_unique<GasSubstance>();
        empty->Name = "X_2";
        empty->DbIndex = 2;
        list.Add(std::move(empty));
    }
    return list;
}

} // namespace

TEST(Chooser, RowsOfTheSubstancesThatPassTheFilter)
{
    // A null filter keeps every substance.
    const auto all = ChooserRows(List(), nullptr);
    ASSERT_EQ(all.size(), 3u);
    // Digits of the formula become blue subscripts, and the text after the underscore is blue.
    EXPECT_EQ(all[0].Name, "H<SUB><FONT color=\"clblue\">2</SUB></FONT>O_<FONT color=\"clblue\">1</FONT>");
    EXPECT_EQ(WinToUtf8(all[0].State), "газ");
    EXPECT_EQ(WinToUtf8(all[0].Caption), "Основная");
    EXPECT_EQ(WinToUtf8(all[1].State), "конд");
    EXPECT_EQ(WinToUtf8(all[1].Caption), "Пользовательская");
    EXPECT_EQ(WinToUtf8(all[2].Caption), "Дополнительная");
    // The filter keeps list positions: the row says which substance it is.
    const auto condensed = ChooserRows(List(), [](const Substance& s) { return !s.IsGas(); });
    ASSERT_EQ(condensed.size(), 1u);
    // Index is the position in the whole list, here the ice at position 1.
    EXPECT_EQ(condensed[0].Index, 1u);
    EXPECT_TRUE(ChooserRows(List(), [](const Substance&) { return false; }).empty());
}

TEST(Chooser, PolynomialRowsAndResultText)
{
    const auto rows = ChooserPolynomialRows(List().At(1), ',');
    ASSERT_EQ(rows.size(), 3u);
    // The polynomial number is right-aligned to width 2, and the temperatures have one decimal.
    EXPECT_EQ(rows[0], (std::array<std::string, 3> { " 1", "100,0", "200,0" }));
    EXPECT_EQ(rows[2], (std::array<std::string, 3> { " 3", "300,0", "400,0" }));
    EXPECT_EQ(ChooserPolynomialRows(List().At(0), '.')[0][1], "298.1"); // 298.15 is stored a little below
    // A substance with no polynomials gives no rows.
    EXPECT_TRUE(ChooserPolynomialRows(List().At(2), '.').empty());
    const struct {
        std::size_t substance;
        int poly;
        const char* text;
    } cases[] = { { 0, 0, "H2O_1" }, { 0, 2, "H2O_1.2" }, { 0, 3, "H2O_1" }, { 0, -1, "H2O_1" }, { 1, 3, "H2O[к]_0.3" },
        { 2, 1, "X_2" } };
    for (const auto& c : cases)
        EXPECT_EQ(WinToUtf8(ChooserResultText(List().At(c.substance), c.poly)), c.text) << c.substance << "." << c.poly;
}
