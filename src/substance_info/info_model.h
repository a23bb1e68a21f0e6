#pragma once
// What the substance information window shows, computed without any window: the plot curves,
// the polynomial grids, the table over a temperature range and its exports.

#include "database/substance.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace termika {

inline constexpr int kPlotPoints = 1275; //!< temperature samples per curve
inline constexpr int kPlotScale = 3; //!< samples per pixel column and ordinate units per pixel
inline constexpr int kPlotWidth = 425;
inline constexpr int kPlotHeight = 225;

//! Plot ordinates: [function 0 Cp, 1 Ф, 2 S, 3 H][curve 0 composite, 1..9 single polynomials]
//! [sample 1..1275] (index 0 unused), in ordinate units (3 per pixel).
struct Curves {
    std::array<std::array<std::array<int32_t, kPlotPoints + 1>, 10>, 4> Values {};
    double Tmin = 0, Tmax = 0; //!< [K] the range the samples cover
    int Count = 0; //!< polynomials
    int32_t At(int function, int curve, int sample) const
    {
        return Values[static_cast<std::size_t>(function)][static_cast<std::size_t>(curve)][static_cast<std::size_t>(sample)];
    }
};

//! The curves of the four functions, computed once when the window is filled. Throws what the
//! functions throw (a temperature of 0 K or below). A range of a single temperature gives no
//! samples (Tmin = Tmax): the curves stay 0.
Curves ComputeCurves(const Substance& s);

//! The function of plot page f (0 Cp, 1 Ф, 2 S, 3 H) of polynomial i at w.
double PlotFunction(const Substance& s, int f, int i, double w);

//! The rows (1..count) of one of the four polynomial grids (0 Cp, 1 Ф, 2 S, 3 H): number, phase
//! letter, Tmin and Tmax with 1 decimal, and the coefficients of that form with 18 digits.
std::vector<std::vector<std::string>> PolynomialGridRows(const Substance& s, int grid, char separator);

//! The page captions and hints of the four polynomial pages.
std::string PolynomialPageCaption(int grid, const std::string& energyUnit);
std::string PolynomialPageHint(int grid);

//! The temperatures of the table after the window's corrections, written back into its fields.
struct TableRange {
    int Start = 300, End = 3000, Step = 100;
    //! end to 1..6000, step at least 1, a start above the end moved to the end.
    void Correct();
    int Rows() const { return (End - Start) / Step + 1; }
};

//! The table: a header row "№", "T", "Cp", "Ф", "S", "H", then one row per temperature (the
//! polynomial used, T, the four functions with 1 decimal, an exponent in superscript markup).
//! Throws when a function fails; `rows` then holds the rows written before.
void BuildTable(const Substance& s, TableRange range, char separator, std::vector<std::vector<std::string>>& rows);

//! Every cell left-aligned in its column's widest width plus one blank; lines end in CR LF.
std::string TableFixedWidthText(const std::vector<std::vector<std::string>>& rows);
//! Rows first..last (inclusive): cells separated by tabs, rows by CR LF, no break after the last.
std::string TableClipboardText(const std::vector<std::vector<std::string>>& rows, std::size_t first, std::size_t last);
//! A table cell that shows a number: its value and the spreadsheet number format that shows the
//! same digits ("0", "0.0", "0.0E+0" for a mantissa with one decimal and an exponent in markup).
struct TableCellNumber {
    double Value = 0;
    std::string Format;
};
//! The number a cell shows (either decimal separator), or nothing for a text such as "Cp".
std::optional<TableCellNumber> CellNumber(const std::string& cell);

//! A workbook (.xlsx) whose first sheet holds the cells from A1 on: the first row (the column
//! names) as text, below it numbers as numeric cells in a format that shows the grid's digits,
//! other cells as text (CR dropped).
//! With `shown` (the same rows as a grid shows them), a number keeps its value from `rows` and
//! takes its format from the shown text. With `utf8Header` the first row is UTF-8 already (captions
//! with letters Windows-1251 lacks). Throws Error naming the file when it cannot be written.
void WriteTableWorkbook(const std::vector<std::vector<std::string>>& rows, const std::string& utf8Path,
    const std::vector<std::vector<std::string>>* shown = nullptr, bool utf8Header = false);

//! A named sheet of a workbook: its name in UTF-8 (at most 31 characters, none of []:*?/\) and its
//! rows, written as by WriteTableWorkbook.
struct WorkbookSheet {
    std::string Name;
    std::vector<std::vector<std::string>> Rows;
};
//! A workbook of several sheets in their order; throws Error naming the file or the sheet.
void WriteWorkbook(const std::vector<WorkbookSheet>& sheets, const std::string& utf8Path);

} // namespace termika
