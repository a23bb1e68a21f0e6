/*
 * Tests the substance info model through its public functions. ComputeCurves turns a substance's
 * polynomials into plot samples scaled to a 675-unit image, and BuildTable fills string rows with
 * a header row plus one row per temperature. The export functions turn those rows into fixed-width
 * text, clipboard text, parsed cell numbers and an xlsx workbook. The workbook test unpacks the
 * written file with the external unzip tool and searches its XML parts as plain text. The energy
 * unit is global state read by the model, so most tests set it to joules first, and the grid test
 * sets it back at its end.
 */
#include "substance_info/info_model.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/units.h"

#include <algorithm>
#include <cstdio>
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace termika;
using namespace termika::testing;

namespace {

// A gas with one polynomial whose Cp is a constant 29.1 over 300–3000 K, so every Cp sample and
// cell is known in advance.
GasSubstance ConstantCp()
{
    GasSubstance s;
    s.PolyCount = 1;
    s.Poly(1) = ConstantCpPoly(300, 3000, 29.1, 298.15, 0, 200);
    return s;
}

// Runs the command through popen and reads its standard output in 4096-byte chunks until fread
// returns 0. It returns everything read, which here is one member of a zip archive.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

} // namespace

TEST(InfoCurves, AConstantFunctionIsAHorizontalLineInTheMiddle)
{
    ApplyEnergyUnit(false);
    const Curves c = ComputeCurves(ConstantCp());
    EXPECT_EQ(c.Count, 1);
    // Span 0 becomes 2 around lo − 1, then the margins: the value sits at half of 675 units,
    // 337.5, rounded half to even.
    for (int i = 1; i <= kPlotPoints; ++i) {
        ASSERT_EQ(c.At(0, 0, i), 338) << i;
        ASSERT_EQ(c.At(0, 1, i), 338) << i;
    }
    // H rises: its lowest sample sits at 0.25/1.5 of the 675 units, its highest at 1.25/1.5
    // (112.5 and 562.5, rounded half to even).
    EXPECT_EQ(c.At(3, 0, 1), 112);
    EXPECT_EQ(c.At(3, 0, kPlotPoints), 562);
}

// A cubic term large enough to push Cp far outside the image, so the samples of curve 0 must be
// held inside the −10 % to 110 % band.
TEST(InfoCurves, ARunawaySinglePolynomialIsHeldJustBeyondTheImage)
{
    ApplyEnergyUnit(false);
    GasSubstance s;
    s.PolyCount = 2;
    s.Poly(1) = ConstantCpPoly(300, 1000, 30, 298.15, 0, 200);
    s.Poly(1).f[6] = 200; // its Cp grows with w³ far beyond its own interval
    s.Poly(2) = ConstantCpPoly(1000, 3000, 30, 1000, 21055.5, 236);
    const Curves c = ComputeCurves(s);
    // Starting at ±2³⁰ lets the first sample replace both bounds.
    int lo = 1 << 30, hi = -(1 << 30);
    for (int i = 1; i <= kPlotPoints; ++i) {
        lo = std::min(lo, c.At(0, 1, i));
        hi = std::max(hi, c.At(0, 1, i));
    }
    EXPECT_GE(lo, -68); // −10 % of 675, rounded
    EXPECT_LE(hi, 742); // 110 % of 675, rounded
    // Reaching a bound shows the clamp actually acted, rather than the curve merely staying inside
    // the band.
    EXPECT_TRUE(lo == -68 || hi == 742) << "the polynomial does leave the image";
}

// Tmin equal to Tmax gives a zero temperature span, so nothing is plotted and the samples keep
// their zero values.
TEST(InfoCurves, ASingleTemperatureHasNoPlot)
{
    GasSubstance s;
    s.PolyCount = 1;
    s.Poly(1).Tmin = 298.15f;
    s.Poly(1).Tmax = 298.15f;
    const Curves c = ComputeCurves(s);
    EXPECT_EQ(c.Tmin, c.Tmax);
    EXPECT_EQ(c.At(0, 0, 1), 0);
}

// Each case gives a raw range, the range Correct should make of it, and the temperatures of the
// data rows. An End above 6000 is lowered to 6000, a zero Step becomes 1, and a Start above End is
// lowered to End. In the last case End 0 is raised to 1 and Start follows it down to 1. Rows run
// from Start by Step while not above End, so 300 by 1000 stops at 5300.
TEST(InfoTable, CorrectionsAndRows)
{
    const struct {
        TableRange in;
        TableRange corrected;
        std::vector<int> temperatures;
    } cases[] = {
        { { 300, 7000, 1000 }, { 300, 6000, 1000 }, { 300, 1300, 2300, 3300, 4300, 5300 } },
        { { 300, 305, 0 }, { 300, 305, 1 }, { 300, 301, 302, 303, 304, 305 } },
        { { 500, 400, 100 }, { 400, 400, 100 }, { 400 } },
        { { 300, 1000, 300 }, { 300, 1000, 300 }, { 300, 600, 900 } },
        { { 300, 0, 10 }, { 1, 1, 10 }, { 1 } },
    };
    const GasSubstance s = ConstantCp();
    for (const auto& c : cases) {
        TableRange r = c.in;
        r.Correct();
        EXPECT_EQ(r.Start, c.corrected.Start);
        EXPECT_EQ(r.End, c.corrected.End);
        EXPECT_EQ(r.Step, c.corrected.Step);
        std::vector<std::vector<std::string>> rows;
        // BuildTable gets the uncorrected range, so it must apply the same correction itself. Rows
        // hold one header row plus one row per temperature, and column 1 holds T.
        BuildTable(s, c.in, ',', rows);
        ASSERT_EQ(rows.size(), c.temperatures.size() + 1);
        for (std::size_t k = 0; k < c.temperatures.size(); ++k)
            EXPECT_EQ(rows[k + 1][1], std::to_string(c.temperatures[k]));
    }
}

TEST(InfoTable, CellsShowThePolynomialUsedAndOneDecimal)
{
    ApplyEnergyUnit(false);
    GasSubstance s;
    s.PolyCount = 2;
    s.Poly(1) = ConstantCpPoly(300, 1000, 30, 298.15, 0, 200);
    s.Poly(2) = ConstantCpPoly(1000, 3000, 40, 1000, 21045.5, 236);
    std::vector<std::vector<std::string>> rows;
    // 900, 1000, 1100 and 1200 K; column 0 names the polynomial used, and the separator argument
    // makes the decimal mark a comma.
    BuildTable(s, { 900, 1200, 100 }, ',', rows);
    EXPECT_EQ(rows[0], (std::vector<std::string> { W("№"), "T", "Cp", W("Ф"), "S", "H" }));
    EXPECT_EQ(rows[1][0], "1");
    EXPECT_EQ(rows[2][0], "1") << "1000 K belongs to the first polynomial";
    EXPECT_EQ(rows[3][0], "2");
    EXPECT_EQ(rows[1][2], "30,0");
    EXPECT_EQ(rows[3][2], "40,0");
    // H at 1000 K comes from polynomial 1: 0 + 30·(1000 − 298.15) = 21055.5, while polynomial 2
    // would show its own 21045.5.
    EXPECT_EQ(rows[2][5], "21055,5");
    // A value beyond 15 digits before the point falls back to the exponent, shown raised.
    GasSubstance huge;
    huge.PolyCount = 1;
    huge.Poly(1) = ConstantCpPoly(300, 3000, 30, 298.15, 0, 200);
    // A large coefficient drives H past 15 integer digits at 300 K, forcing the exponent form.
    huge.Poly(1).f[3] = -3e15f;
    BuildTable(huge, { 300, 300, 1 }, ',', rows);
    EXPECT_NE(rows[1][5].find("x10<SUP><FONT height=\"7\" color=\"clred\">"), std::string::npos) << rows[1][5];
    // A start at 0 K fails and keeps the rows written before it.
    EXPECT_THROW(BuildTable(s, { 0, 100, 10 }, ',', rows), MathError);
    // rows is reused here, and only the header remains, so BuildTable replaces the contents rather
    // than appending.
    EXPECT_EQ(rows.size(), 1u);
}

TEST(InfoExports, FixedWidthTextAndClipboard)
{
    const GasSubstance s = ConstantCp();
    std::vector<std::vector<std::string>> rows;
    // 300 to 3000 by 100 gives 28 data rows, plus the header makes 29.
    BuildTable(s, { 300, 3000, 100 }, ',', rows);
    ASSERT_EQ(rows.size(), 29u);
    const std::string text = TableFixedWidthText(rows);
    std::vector<std::string> lines;
    // Only text followed by "\r\n" becomes a line, so 29 lines means every line, the last
    // included, ends in "\r\n".
    for (std::size_t p = 0, q; (q = text.find("\r\n", p)) != std::string::npos; p = q + 2)
        lines.push_back(text.substr(p, q - p));
    ASSERT_EQ(lines.size(), 29u);
    // "№" (one character of Windows-1251) and the polynomial numbers: width 1 plus a blank.
    EXPECT_EQ(lines[0].substr(0, 2), W("№") + " ");
    // The T column: four digits plus a blank.
    EXPECT_EQ(lines[10].substr(2, 5), "1200 ");
    EXPECT_EQ(lines[1].substr(2, 5), "300  ");
    // Every column, the last included, is padded with a trailing blank.
    for (const auto& l : lines)
        EXPECT_EQ(l.back(), ' ');

    // Rows 3 to 3 select only the 500 K row, with its cells joined by tabs and no line end.
    EXPECT_EQ(TableClipboardText(rows, 3, 3), "1\t500\t" + rows[3][2] + "\t" + rows[3][3] + "\t" + rows[3][4] + "\t" + rows[3][5]);
    std::vector<std::vector<std::string>> one;
    BuildTable(s, { 300, 300, 1 }, '.', one);
    // Header and the single data row: exactly one "\r\n" between them and none after the last row.
    const std::string all = TableClipboardText(one, 0, one.size() - 1);
    EXPECT_EQ(all.find("\r\n"), all.rfind("\r\n"));
    EXPECT_EQ(all.substr(0, all.find("\r\n")), W("№") + "\tT\tCp\t" + W("Ф") + "\tS\tH");
    EXPECT_NE(all.back(), '\n');
}

// CellNumber accepts an integer, a decimal with a comma or a point, E notation, and the grid's
// raised-exponent markup. It returns the value with a number format whose digits match the shown
// ones, such as "0.0E+0" for "1,5" raised to 20. Text, empty cells, several separators, a trailing
// point and markup with no exponent digits give no number.
TEST(InfoExports, CellNumbers)
{
    const std::string sup = "x10<SUP><FONT height=\"7\" color=\"clred\">";
    const struct {
        std::string cell;
        bool number;
        double value;
        const char* format;
    } cases[] = {
        { "1", true, 1, "0" },
        { "300", true, 300, "0" },
        { "29,1", true, 29.1, "0.0" },
        { "-241826.0", true, -241826, "0.0" },
        { "1,5" + sup + "20</FONT></SUP>", true, 1.5e20, "0.0E+0" },
        { "2" + sup + "-7</FONT></SUP>", true, 2e-7, "0E+0" },
        { "1E20", true, 1e20, "0E+0" },
        { W("№"), false, 0, "" },
        { "T", false, 0, "" },
        { "Cp", false, 0, "" },
        { "E5", false, 0, "" },
        { "", false, 0, "" },
        { "1,2,3", false, 0, "" },
        { "-", false, 0, "" },
        { "5.", false, 0, "" },
        { "1" + sup + "</FONT></SUP>", false, 0, "" },
    };
    for (const auto& c : cases) {
        const auto n = CellNumber(c.cell);
        ASSERT_EQ(n.has_value(), c.number) << c.cell;
        if (!n)
            continue;
        EXPECT_DOUBLE_EQ(n->Value, c.value) << c.cell;
        EXPECT_EQ(n->Format, c.format) << c.cell;
    }
}

namespace {

// One cell of a sheet's XML: whether it is a shared text, its stored value and its style index.
struct SheetCell {
    bool found = false, text = false;
    std::string value, style;
};

// Finds the first element starting with the cell reference and reads up to its "</c>". The closing
// quote in the search keeps "A1" from matching "A10". The value lies between "<v>" and "</v>", and
// the style index is the s attribute when present.
SheetCell ReadCell(const std::string& sheet, const std::string& ref)
{
    SheetCell cell;
    const auto start = sheet.find("<c r=\"" + ref + "\"");
    if (start == std::string::npos)
        return cell;
    const auto end = sheet.find("</c>", start);
    const std::string xml = sheet.substr(start, end - start);
    cell.found = true;
    cell.text = xml.find(" t=\"s\"") != std::string::npos;
    const auto v = xml.find("<v>");
    cell.value = xml.substr(v + 3, xml.find("</v>") - v - 3);
    if (const auto s = xml.find(" s=\""); s != std::string::npos)
        cell.style = xml.substr(s + 4, xml.find('"', s + 4) - s - 4);
    return cell;
}

} // namespace

TEST(InfoExports, WorkbookReadsBack)
{
    const GasSubstance s = ConstantCp();
    std::vector<std::vector<std::string>> rows;
    BuildTable(s, { 300, 500, 100 }, ',', rows);
    // The appended carriage return must not reach the shared strings.
    rows[0][5] += "\r"; // carriage returns are dropped
    // Column names that read as numbers stay names.
    rows[0].push_back("007");
    rows[0].push_back("99.5");
    rows[0].push_back("-123,4");
    // An exponent-marked value in F4 must be stored as 1.5E+20 with an exponent format.
    rows[3][5] = "1,5x10<SUP><FONT height=\"7\" color=\"clred\">20</FONT></SUP>";
    TempDir dir;
    const std::string path = (dir / "table.xlsx").string();
    WriteTableWorkbook(rows, path);
    // unzip -p writes one member of the archive to standard output.
    const std::string strings = Shell("unzip -p '" + path + "' xl/sharedStrings.xml");
    const std::string sheet = Shell("unzip -p '" + path + "' xl/worksheets/sheet1.xml");
    const std::string styles = Shell("unzip -p '" + path + "' xl/styles.xml");
    // The header row is text, in order: A1 is the first shared string, "№".
    std::vector<std::string> shared;
    // Shared strings collected in order, so a text cell's value is an index into this vector.
    for (std::size_t p = 0; (p = strings.find("<t>", p)) != std::string::npos; p += 3)
        shared.push_back(strings.substr(p + 3, strings.find("</t>", p) - p - 3));
    const char* header[] = { "№", "T", "Cp", "Ф", "S", "H", "007", "99.5", "-123,4" };
    for (int c = 0; c < 9; ++c) {
        const SheetCell cell = ReadCell(sheet, std::string(1, static_cast<char>('A' + c)) + "1");
        ASSERT_TRUE(cell.found && cell.text) << c;
        EXPECT_EQ(shared.at(std::stoul(cell.value)), header[c]);
    }
    EXPECT_EQ(strings.find('\r'), std::string::npos);
    // Every other cell is a number, with the value the grid shows and a format of its digits.
    std::string h400 = rows[2][5]; // H at 400 K as the grid shows it, with a point
    std::replace(h400.begin(), h400.end(), ',', '.');
    const struct {
        const char* ref;
        const char* value;
        const char* format;
    } numbers[] = {
        { "A2", "1", "0" },
        { "B2", "300", "0" },
        { "B4", "500", "0" },
        { "C2", "29.1", "0.0" },
        { "F3", h400.c_str(), "0.0" },
        { "F4", "1.5E+20", "0.0E+0" },
    };
    for (const auto& n : numbers) {
        const SheetCell cell = ReadCell(sheet, n.ref);
        ASSERT_TRUE(cell.found) << n.ref;
        EXPECT_FALSE(cell.text) << n.ref;
        EXPECT_EQ(cell.value, n.value) << n.ref;
        ASSERT_FALSE(cell.style.empty()) << n.ref;
        // The style points at a cell format whose number format has this code.
        const auto code = styles.find("formatCode=\"" + std::string(n.format) + "\"");
        ASSERT_NE(code, std::string::npos) << n.format << "\n" << styles;
        const auto idAt = styles.rfind("numFmtId=\"", code) + 10;
        const std::string id = styles.substr(idAt, styles.find('"', idAt) - idAt);
        std::vector<std::string> xfIds;
        const auto xfs = styles.find("<cellXfs");
        // The scan stops at "</cellXfs>" so that xf entries of other sections are not counted.
        for (std::size_t p = xfs; (p = styles.find("<xf ", p)) != std::string::npos && p < styles.find("</cellXfs>"); ++p) {
            const auto a = styles.find("numFmtId=\"", p) + 10;
            xfIds.push_back(styles.substr(a, styles.find('"', a) - a));
        }
        EXPECT_EQ(xfIds.at(std::stoul(cell.style)), id) << n.ref;
    }
    // Only the header and the 300, 400 and 500 K rows exist, filling rows 1 to 4.
    EXPECT_FALSE(ReadCell(sheet, "A5").found);
    // A path whose directory does not exist makes the writer throw Error.
    EXPECT_THROW(WriteTableWorkbook(rows, (dir / "no" / "such" / "dir.xlsx").string()), Error);
    // A named pipe in the workbook's place: refused at once (the writer's fopen would wait for a
    // reader), the pipe left as it was.
    const auto pipe = dir / "pipe.xlsx";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    try {
        WriteTableWorkbook(rows, pipe.string());
        ADD_FAILURE() << "written into a pipe";
    } catch (const Error& e) {
        // The message is in Windows-1251 and is converted to UTF-8 for the comparison.
        EXPECT_EQ(WinToUtf8(e.what()), "Не удалось записать файл " + pipe.string() + ": Это не обычный файл");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

TEST(InfoGrids, CoefficientFormsAndCaptions)
{
    ApplyEnergyUnit(false);
    CondSubstance s;
    s.PolyCount = 1;
    s.Poly(1).Tmin = 298.15f;
    s.Poly(1).Tmax = 1000;
    s.Poly(1).f = { 1, 2, 3, 4, 5, 6, 7 };
    s.Poly(1).Phase = 9;
    const auto cp = PolynomialGridRows(s, 0, ',');
    // Kind 0: number, phase letter, Tmin shown to one decimal from the stored float (298,1), Tmax,
    // then five values derived from f.
    EXPECT_EQ(cp[0], (std::vector<std::string> { "1", "L", "298,1", "1000,0", "2", "10", "6", "36", "84" }));
    EXPECT_EQ(PolynomialGridRows(s, 1, ',')[0].size(), 11u);
    EXPECT_EQ(PolynomialGridRows(s, 2, ',')[0][4], "1");
    EXPECT_EQ(PolynomialGridRows(s, 3, ',')[0][4], "2");
    ApplyEnergyUnit(true);
    // In calories, the energy coefficient in column 4 is the joule value divided by 4.1855.
    EXPECT_EQ(PolynomialGridRows(s, 1, ',')[0][4], RealToStrG(18, 1 / 4.1855L, ','));
    EXPECT_EQ(WinToUtf8(PolynomialPageCaption(3, EnergyUnitName)), "H(w), кал/моль");
    EXPECT_EQ(WinToUtf8(PolynomialPageCaption(1, W("Дж"))), "Ф(w), Дж/моль/K");
    EXPECT_EQ(PolynomialPageHint(0), "Cp=a + bw + c` / w^2 + C4 * w^2 + C5 * w^3             w=T/10000");
    ApplyEnergyUnit(false);
}
