/*
 * Tests the table window's model. TableValueText rounds values to two significant digits, and
 * ReadTableParams and TableTemperatureTexts parse and print the temperature column. TableData
 * holds value columns evaluated from compiled expressions at each temperature; it marks cells that
 * fall outside the substance's range and writes the error text where evaluation fails. Setting new
 * temperatures or digits reprints every column, and FullRows exports values at full precision.
 * Value columns are numbered from 1, because 0 is the temperature column.
 */
#include "plots/table_model.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "plots/table_file.h"

#include <gtest/gtest.h>

using namespace termika;
using namespace termika::testing;

namespace {

// The list is built once and kept static, so every expression compiled in this file refers to the
// same object. A_1 is valid only from 300 to 305 K.
const SubstanceList& List()
{
    static SubstanceList list;
    if (list.Count() == 0) {
        auto gas = std::make_unique<GasSubstance>();
        gas->Name = "A_1";
        gas->PolyCount = 1;
        gas->Poly(1) = ConstantCpPoly(300, 305, 29.39, 300, 0, 200); // inside from 300 to 305 K
        list.Add(std::move(gas));
    }
    return list;
}

// AddColumn takes ownership of the compiled expression returned here.
std::unique_ptr<Expr> Compiled(const char* text)
{
    auto e = std::make_unique<Expr>(List());
    e->SetText(text);
    return e;
}

} // namespace

// 99.5 rounds to 100 and so switches to 1E2, while 99.4 stays 99. 300 needs only one digit and
// prints as 3E2.
TEST(TableValues, TwoSignificantDigits)
{
    const struct {
        long double value;
        const char* text;
    } cases[] = { { 29.39L, "29" }, { 2.5L, "2,5" }, { 0.05L, "0,05" }, { 0.00012L, "0,00012" }, { -123.4L, "-1,2E2" },
        { 300, "3E2" }, { 0.0000123L, "1,2E-5" }, { 0, "0" }, { 99.5L, "1E2" }, { 99.4L, "99" } };
    for (const auto& c : cases)
        EXPECT_EQ(TableValueText(c.value, ','), c.text) << static_cast<double>(c.value);
}

// The parameters are a count, a start and a step; the defaults give ten rows from 300 K in steps
// of 1, each with three decimals. The step "0,1" is read with a decimal comma. A start of 3E38 is
// accepted, while 1E39 in either field is rejected with the shared message.
TEST(TableTemperatures, FromTheDialogsFields)
{
    EXPECT_EQ(TableTemperatureTexts({}, ','),
        (std::vector<std::string> { "300,000", "301,000", "302,000", "303,000", "304,000", "305,000", "306,000", "307,000",
            "308,000", "309,000" }));
    const auto p = ReadTableParams("300", "0,1", 4);
    ASSERT_TRUE(p.Params);
    EXPECT_EQ(TableTemperatureTexts(*p.Params, ','), (std::vector<std::string> { "300,000", "300,100", "300,200", "300,300" }));
    EXPECT_EQ(TableTemperatureTexts({ 2, -50.5f, 25 }, '.'), (std::vector<std::string> { "-50.500", "-25.500" }));
    for (auto [start, step] : { std::pair { "abc", "1" }, std::pair { "300", "" }, std::pair { "1E39", "1" },
             std::pair { "300", "-1E39" } }) {
        const auto bad = ReadTableParams(start, step, 10);
        EXPECT_FALSE(bad.Params) << start << " " << step;
        EXPECT_EQ(WinToUtf8(bad.Error), "Одно из значений содержит ошибку.");
    }
    EXPECT_TRUE(ReadTableParams("3E38", "1", 10).Params);
}

// Ten rows from 300 to 309 K. 1/(T-305) fails at 305 K, where the cell gets the error text and is
// not marked. EXP(T*10) overflows a double but fits the extended result; EXP(T*40) does not. After
// SetTemperatures, references to existing columns stay valid and each column holds the new count
// of cells.
TEST(TableColumns, ValuesMarksAndFailures)
{
    TableData table;
    table.SetTemperatures({ 10, 300, 1 }, ',');
    TableColumn& cp = table.AddColumn("Cp", Compiled("A_1.Cp"), ',');
    EXPECT_EQ(cp.Index, 1);
    EXPECT_EQ(cp.Cells[0].Text, "29");
    EXPECT_FALSE(cp.Cells[5].Marked); // 305 K: inside
    EXPECT_TRUE(cp.Cells[6].Marked); // 306 K: outside, blue
    TableColumn& pole = table.AddColumn("", Compiled("1/(T-305)"), ',');
    EXPECT_EQ(WinToUtf8(pole.Cells[5].Text), "ошибка");
    EXPECT_FALSE(pole.Cells[5].Marked);
    EXPECT_EQ(pole.Cells[6].Text, "1");
    TableColumn& broken = table.AddColumn("x", Compiled("B_1.Cp"), ',');
    EXPECT_EQ(WinToUtf8(broken.Cells[0].Text), "ошибка");
    // A value no double holds, but the extended result does, is shown; one beyond that fails.
    TableColumn& huge = table.AddColumn("e", Compiled("EXP(T*10)"), ',');
    EXPECT_EQ(huge.Cells[0].Text, "7,6E1302"); // e^3000 = 10^1302.88
    TableColumn& over = table.AddColumn("o", Compiled("EXP(T*40)"), ',');
    EXPECT_EQ(WinToUtf8(over.Cells[0].Text), "ошибка");
    // New temperatures recompute every column.
    table.SetTemperatures({ 2, 305, 1 }, '.');
    EXPECT_EQ(cp.Cells.size(), 2u);
    EXPECT_EQ(pole.Cells[1].Text, "1");
    const auto rows = table.Rows();
    EXPECT_EQ(rows[0], (std::vector<std::string> { "T, K", "Cp", "", "x", "e", "o" }));
    EXPECT_EQ(rows[1][0], "305.000");
}

// Rows are 300 and 400 K. Digits start at 2 and SetDigits clamps them to the range 2 to 15; a
// column added later uses the current digits. FullRows ignores Digits and prints 17 significant
// digits with the separator it is given.
TEST(TableColumns, TheChosenDigitsShowInTheCellsAndTheExportsCarryTheFullValue)
{
    TableData table;
    table.SetTemperatures({ 2, 300, 100 }, '.');
    table.AddColumn("t7", Compiled("T/7"), '.');
    table.AddColumn("p", Compiled("1/(T-400)"), '.');
    // 300/7 = 42.857142857142857142…, 400/7 = 57.142857142857142857…
    EXPECT_EQ(table.Rows()[1][1], "43");
    table.SetDigits(6, '.');
    EXPECT_EQ(table.Rows()[1][1], "42.8571");
    EXPECT_EQ(table.Rows()[2][1], "57.1429");
    table.SetDigits(40, '.'); // clamped to 15
    EXPECT_EQ(table.Digits, 15);
    EXPECT_EQ(table.Rows()[1][1], "42.8571428571429");
    // Columns added and temperatures set later keep the digits.
    table.AddColumn("t3", Compiled("T/3"), '.');
    EXPECT_EQ(table.Rows()[1][3], "100");
    table.SetDigits(1, ','); // clamped to 2
    EXPECT_EQ(table.Rows()[1][1], "43");
    const auto full = table.FullRows(',');
    EXPECT_EQ(full[0], (std::vector<std::string> { "T, K", "t7", "p", "t3" }));
    EXPECT_EQ(full[1][1], "42,857142857142857");
    EXPECT_EQ(full[2][1], "57,142857142857143");
    EXPECT_EQ(WinToUtf8(full[2][2]), "ошибка"); // a failure stays a failure
}

// Deleting column 2 moves c and d left and renumbers their Index. Column returns nullptr for 0 and
// for any number past the last column, and DeleteColumn ignores those numbers. Cell 9 (309 K) of
// the Cp column stays marked.
TEST(TableColumns, DeletingAColumnMovesTheLaterOnesLeft)
{
    TableData table;
    table.SetTemperatures({ 10, 300, 1 }, ',');
    for (const char* name : { "a", "b", "c", "d" })
        table.AddColumn(name, Compiled(std::string(name) == "c" ? "A_1.Cp" : "T"), ',');
    table.DeleteColumn(2);
    ASSERT_EQ(table.Columns.size(), 3u);
    EXPECT_EQ(table.Column(2)->Name, "c");
    EXPECT_EQ(table.Column(2)->Index, 2);
    EXPECT_TRUE(table.Column(2)->Cells[9].Marked); // its marks went with it
    EXPECT_EQ(table.Column(3)->Name, "d");
    EXPECT_EQ(table.Column(4), nullptr);
    EXPECT_EQ(table.Column(0), nullptr); // the temperature column is no value column
    table.DeleteColumn(0);
    table.DeleteColumn(7);
    EXPECT_EQ(table.Columns.size(), 3u);
    // Later renames and deletions act on the right objects.
    table.Column(2)->SetName("renamed");
    table.DeleteColumn(1);
    EXPECT_EQ(table.Column(1)->Name, "renamed");
    table.DeleteColumn(1);
    table.DeleteColumn(1);
    // With every value column deleted the table is the temperature column alone.
    EXPECT_EQ(TableText(table.Rows(), '.').substr(0, 19), "T, K\r\n300.000\r\n301.");
}
