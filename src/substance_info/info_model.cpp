/*
 * Computes, without any widget, what the substance information window shows: plot ordinates for
 * the four functions, the polynomial grid rows, the temperature table, and the table's text,
 * clipboard and .xlsx forms. ComputeCurves and BuildTable both evaluate through PlotFunction,
 * which maps a page index to the substance's function kind. The rows that BuildTable produces are
 * the input of the fixed-width text, clipboard and workbook writers. CellNumber decides which
 * cells become numeric spreadsheet cells and with what number format. WriteSheet shares one cached
 * format per pattern across all sheets of one workbook.
 */
#include "substance_info/info_model.h"

#include "foundation/binary_file.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <xlsxwriter.h>

namespace termika {

// f must be 0..3 and picks the function kind. The callable that FunctionOf returns is then
// evaluated for polynomial i at the reduced temperature w = T/10000.
double PlotFunction(const Substance& s, int f, int i, double w)
{
    static constexpr int kKinds[4] = { kFuncCp, kFuncPhi, kFuncS, kFuncH }; // the order of the pages
    return s.FunctionOf(kKinds[f])(i, w);
}

// Samples Tmin..Tmax at kPlotPoints evenly spaced temperatures; sample 0 stays unused. Each
// function is evaluated on the polynomial that covers each sample, giving curve 0, and on every
// polynomial over the whole range, giving curves 1..Count. The composite curve's extent sets the
// vertical scale for all curves of that function.
Curves ComputeCurves(const Substance& s)
{
    Curves c;
    // A substance without polynomials returns all-zero curves with Count 0 or less, and DrawCurves
    // draws nothing for it.
    c.Count = std::min(s.PolyCount, kMaxPolys);
    if (c.Count <= 0)
        return c;
    c.Tmin = s.MinT();
    c.Tmax = s.MaxT();
    if (!(c.Tmax > c.Tmin))
        return c; // a single temperature: nothing to plot
    // The step is taken in long double so that the last sample, Tmin + kPlotPoints * step, stays
    // close to Tmax. For example, 298.15..6000 K gives a step of about 4.47 K.
    const long double step = (static_cast<long double>(c.Tmax) - c.Tmin) / kPlotPoints;
    std::array<double, kPlotPoints + 1> w {};
    std::array<int, kPlotPoints + 1> poly {};
    for (int i = 1; i <= kPlotPoints; ++i) {
        const double T = static_cast<double>(c.Tmin + i * step);
        // w is the reduced temperature the polynomials take; for example, 3000 K gives 0.3.
        w[static_cast<std::size_t>(i)] = T / 10000;
        // The polynomial chosen here for each sample is the one the composite curve uses.
        poly[static_cast<std::size_t>(i)] = s.PolyIndex(T);
    }
    // The full plot height in ordinate units: 225 pixels × 3 = 675.
    constexpr long double kFull = kPlotHeight * kPlotScale;
    for (int f = 0; f < 4; ++f) {
        auto& curves = c.Values[static_cast<std::size_t>(f)];
        std::array<double, kPlotPoints + 1> composite {};
        for (int i = 1; i <= kPlotPoints; ++i)
            composite[static_cast<std::size_t>(i)]
                = PlotFunction(s, f, poly[static_cast<std::size_t>(i)], w[static_cast<std::size_t>(i)]);
        // The composite's minimum and maximum set the scale shared by every curve of this
        // function.
        long double lo = composite[1], hi = composite[1];
        for (int i = 1; i <= kPlotPoints; ++i) {
            const double v = composite[static_cast<std::size_t>(i)];
            if (v < lo)
                lo = v;
            else if (v > hi)
                hi = v;
        }
        long double span = hi - lo;
        // A flat composite, such as a constant Cp, would give a zero span and a division by zero.
        // Instead a span of 2 is centred on the value: for v = 30, lo becomes 29; after the
        // margins below, lo is 28.5 and span 3, so v maps to the middle of the height.
        if (span == 0) {
            span = 2;
            lo -= 1;
        }
        // A quarter of the span is added below and above, so the composite fills the middle two
        // thirds of the height. For example, lo = 10 and hi = 40 become lo = 2.5 and span = 45:
        // the minimum lands near 112 units and the maximum near 562 of 675.
        lo -= span / 4;
        span *= 1.5L;
        // Rounding to the nearest integer, halves to even (the default rounding mode).
        for (int n = 1; n <= c.Count; ++n)
            for (int i = 1; i <= kPlotPoints; ++i) {
                // A single polynomial is also evaluated outside its own interval, so its values
                // can leave the window. Clamping to −0.1..1.1 of the height keeps those ordinates
                // within 67.5 units of the plot edges.
                const long double v = (PlotFunction(s, f, n, w[static_cast<std::size_t>(i)]) - lo) / span;
                curves[static_cast<std::size_t>(n)][static_cast<std::size_t>(i)]
                    = static_cast<int32_t>(std::nearbyint(std::clamp(v, -0.1L, 1.1L) * kFull));
            }
        // The composite is not clamped: with the margins above, it always lies between 1/6 and 5/6
        // of the height.
        for (int i = 1; i <= kPlotPoints; ++i)
            curves[0][static_cast<std::size_t>(i)]
                = static_cast<int32_t>(std::nearbyint((composite[static_cast<std::size_t>(i)] - lo) * kFull / span));
    }
    return c;
}

// Row n holds the polynomial's number, its phase name, Tmin and Tmax with one decimal, and the
// coefficients of the grid's form derived from the stored f1..f7.
std::vector<std::vector<std::string>> PolynomialGridRows(const Substance& s, int grid, char sep)
{
    std::vector<std::vector<std::string>> rows;
    for (int n = 1; n <= std::min(s.PolyCount, kMaxPolys); ++n) {
        const PolyRec& p = s.Poly(n);
        std::vector<std::string> row { std::to_string(n), PhaseName(p.Phase), RealToStrF1(p.Tmin, sep),
            RealToStrF1(p.Tmax, sep) };
        // f(k) reads the 1-based coefficient fk, widened to long double so that the multiples
        // below lose no digits.
        const auto f = [&](int k) { return static_cast<long double>(p.f[static_cast<std::size_t>(k - 1)]); };
        std::vector<long double> coefs;
        switch (grid) {
        case 0:
            // The Cp grid shows coefficients derived from the Ф coefficients: a = f2, b = 2·f5, C'
            // = 2·f3, C4 = 6·f6, C5 = 12·f7. These five values match the grid's five coefficient
            // columns.
            coefs = { f(2), 2 * f(5), 2 * f(3), 6 * f(6), 12 * f(7) };
            break;
        case 1:
            coefs = { f(1), f(2), f(3), f(4), f(5), f(6), f(7) };
            break;
        case 2:
            // f4 does not appear in the S form (see PolynomialPageHint), and f1 is absent from the
            // H form below.
            coefs = { f(1), f(2), f(3), f(5), f(6), f(7) };
            break;
        default:
            coefs = { f(2), f(3), f(4), f(5), f(6), f(7) };
            break;
        }
        for (long double c : coefs)
            row.push_back(RealToStrG(18, c * EnergyFactor, sep));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Any grid index above 2 gets the H caption. u is put between the function's name and the rest of
// the unit.
std::string PolynomialPageCaption(int grid, const std::string& u)
{
    switch (grid) {
    case 0:
        return "Cp(w), " + u + W("/моль/К");
    case 1:
        return W("Ф(w), ") + u + W("/моль/") + "K";
    case 2:
        return "S(w), " + u + W("/моль/К");
    default:
        return "H(w), " + u + W("/моль");
    }
}

std::string PolynomialPageHint(int grid)
{
    // The hint ends with 13 blanks followed by the reminder that w = T/10000.
    const std::string tail = std::string(13, ' ') + "w=T/10000";
    switch (grid) {
    case 0:
        return "Cp=a + bw + c` / w^2 + C4 * w^2 + C5 * w^3" + tail;
    case 1:
        return W("Ф=f1 + f2 * ln(w) + f3/w^2 + f4/w + f5*w + f6*w^2 + f7*w^3") + tail;
    case 2:
        return "S=f1 + f2 * (ln(w)+1) - f3/w^2 + 2*f5*w + 3*f6*w^2 + 4*f7*w^3" + tail;
    default:
        return "H=f2 *w - 2*f3/w - f4 + f5*w^2 + 2*f6*w^3 + 3*f7*w^4" + tail;
    }
}

// End is clamped first, so Start is compared with the final End. Start 5000 with End 9000 keeps
// 5000..6000; Start 7000 with End 9000 becomes 6000..6000. Start has no lower bound. After this
// step, Rows() is at least 1.
void TableRange::Correct()
{
    if (End > 6000)
        End = 6000;
    if (End < 1)
        End = 1;
    if (Step < 1)
        Step = 1;
    if (Start > End)
        Start = End;
}

// Works on a corrected copy of range; OnBuildTable writes the same corrections back to its spin
// boxes. The defaults 300..3000 with step 100 give 28 rows below the header.
void BuildTable(const Substance& s, TableRange range, char sep, std::vector<std::vector<std::string>>& rows)
{
    range.Correct();
    // The header goes in first, so if a function throws, rows holds the header and the rows made
    // up to that point.
    rows.clear();
    rows.push_back({ W("№"), "T", "Cp", W("Ф"), "S", "H" });
    const auto cell = [sep](double v) { return ExponentToMarkup(RealToStrF1(v, sep)); };
    for (int k = 0; k < range.Rows(); ++k) {
        const int T = range.Start + range.Step * k;
        // n goes into the first column and selects the polynomial for all four functions at this
        // temperature.
        const int n = s.PolyIndex(T);
        const double w = T / 10000.0;
        std::vector<std::string> row { std::to_string(n), std::to_string(T) };
        for (int f = 0; f < 4; ++f)
            row.push_back(cell(PlotFunction(s, f, n, w)));
        rows.push_back(std::move(row));
    }
}

// Works in two passes. The first finds each column's widest cell, counted in bytes. The second
// pads every cell to that width plus one blank, so the last column also ends in blanks.
std::string TableFixedWidthText(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> width;
    for (const auto& r : rows)
        for (std::size_t c = 0; c < r.size(); ++c) {
            // Rows may have different lengths; the width list grows to fit the longest row.
            if (width.size() <= c)
                width.resize(c + 1, 0);
            width[c] = std::max(width[c], r[c].size());
        }
    std::string out;
    for (const auto& r : rows) {
        for (std::size_t c = 0; c < r.size(); ++c) {
            out += r[c];
            out.append(width[c] - r[c].size() + 1, ' ');
        }
        out += "\r\n";
    }
    return out;
}

// last is limited to the rows present. When first is past last or past the end, the result is an
// empty string.
std::string TableClipboardText(const std::vector<std::vector<std::string>>& rows, std::size_t first, std::size_t last)
{
    std::string out;
    for (std::size_t r = first; r <= last && r < rows.size(); ++r) {
        if (r > first)
            out += "\r\n";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0)
                out += '\t';
            out += rows[r][c];
        }
    }
    return out;
}

namespace {

    //! The number format that shows a mantissa's decimals, with an exponent part when it has one.
    std::string NumberFormat(std::string_view mantissa, bool exponent)
    {
        // Either separator counts. For example, "1,25" with an exponent gives "0.00E+0", and "300"
        // without one gives "0".
        const auto sep = mantissa.find_first_of(",.");
        const std::size_t decimals = sep == std::string_view::npos ? 0 : mantissa.size() - sep - 1;
        std::string format = "0";
        if (decimals > 0)
            format += "." + std::string(decimals, '0');
        if (exponent)
            format += "E+0";
        return format;
    }

    // Accepts an optional leading minus, then digits with at most one separator that comes after a
    // digit and before one. "-1,5" passes; "", ",5", "1.", "1.2.3" and "+1" fail.
    bool PlainNumber(std::string_view text)
    {
        if (text.empty())
            return false;
        std::size_t k = text[0] == '-' ? 1 : 0;
        bool digits = false, separator = false;
        for (; k < text.size(); ++k) {
            const char c = text[k];
            if (c >= '0' && c <= '9')
                digits = true;
            else if ((c == ',' || c == '.') && !separator && digits)
                separator = true;
            else
                return false;
        }
        return digits && text.back() != ',' && text.back() != '.';
    }

} // namespace

// Splits the cell into a mantissa and an exponent, checks both, and parses the mantissa joined to
// "E" and the exponent with StrToReal. The mantissa also decides the number format.
std::optional<TableCellNumber> CellNumber(const std::string& cell)
{
    // "1,5x10<SUP><FONT height="7" color="clred">20</FONT></SUP>" and "1E20" carry an exponent.
    std::string_view mantissa = cell;
    std::string_view exponent;
    if (const auto x = cell.find("x10<SUP>"); x != std::string::npos) {
        mantissa = std::string_view(cell).substr(0, x);
        // The exponent digits lie between the '>' that ends the FONT tag and the next '<'. If
        // there is no FONT tag, both searches give npos and the cell is refused.
        const auto open = cell.find('>', cell.find("<FONT", x));
        const auto close = cell.find('<', open);
        if (open == std::string::npos || close == std::string::npos)
            return std::nullopt;
        exponent = std::string_view(cell).substr(open + 1, close - open - 1);
    } else if (const auto e = cell.find_first_of("Ee"); e != std::string::npos) {
        mantissa = std::string_view(cell).substr(0, e);
        exponent = std::string_view(cell).substr(e + 1);
    }
    if (!PlainNumber(mantissa))
        return std::nullopt;
    // Both exponent branches always shorten the mantissa, so a length difference shows that an
    // exponent was found.
    const bool hasExponent = mantissa.size() != cell.size();
    if (hasExponent) {
        // One sign is allowed before the digits. "1E" and "1E+" have no digits and are refused.
        const std::string_view digits = !exponent.empty() && (exponent[0] == '-' || exponent[0] == '+') ? exponent.substr(1) : exponent;
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
    }
    try {
        // The mantissa keeps its own separator, so StrToReal receives text such as "1,5E20".
        const std::string text = std::string(mantissa) + (hasExponent ? "E" + std::string(exponent) : std::string());
        return TableCellNumber { StrToReal(text), NumberFormat(mantissa, hasExponent) };
    } catch (const MathError&) {
        return std::nullopt; // beyond a double: kept as the text
    }
}

namespace {
    // One sheet of a workbook; `formats` are the workbook's number formats by their pattern.
    void WriteSheet(lxw_workbook* book, lxw_worksheet* sheet, std::map<std::string, lxw_format*>& formats,
        const std::vector<std::vector<std::string>>& rows, const std::vector<std::vector<std::string>>* shown,
        bool utf8Header)
    {
        // Cell (r, c) of rows goes to the zero-based sheet row r and column c, which starts the
        // data at A1.
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                // The first row holds the column names: text even when a name reads as a number ("007").
                if (auto number = r > 0 ? CellNumber(rows[r][c]) : std::nullopt) {
                    // When shown has a matching cell that also reads as a number, that cell
                    // supplies the format. The value is still the one parsed from rows. A
                    // non-numeric shown cell leaves the format taken from rows.
                    if (shown && r < shown->size() && c < (*shown)[r].size())
                        if (const auto looks = CellNumber((*shown)[r][c]))
                            number->Format = looks->Format;
                    // The map reference creates a null entry for a new pattern, which is filled
                    // once. Later cells and later sheets of the same workbook reuse that format.
                    lxw_format*& format = formats[number->Format];
                    if (!format) {
                        format = workbook_add_format(book);
                        format_set_num_format(format, number->Format.c_str());
                    }
                    worksheet_write_number(sheet, row, col, number->Value, format);
                    continue;
                }
                // Text cells are converted from Windows-1251 to UTF-8, except a header row the
                // caller marks as UTF-8 already.
                std::string text = r == 0 && utf8Header ? rows[r][c] : WinToUtf8(rows[r][c]);
                std::erase(text, '\r');
                worksheet_write_string(sheet, row, col, text.c_str(), nullptr);
            }
    }

    void CloseWorkbook(lxw_workbook* book, const std::string& utf8Path)
    {
        // workbook_close writes the file; a non-zero result becomes an Error naming the path and
        // giving lxw_strerror's text.
        const lxw_error err = workbook_close(book);
        if (err != LXW_NO_ERROR)
            throw Error(W("Не удалось записать файл ") + PathForMessage(utf8Path) + ": " + lxw_strerror(err));
    }
} // namespace

void WriteTableWorkbook(const std::vector<std::vector<std::string>>& rows, const std::string& utf8Path,
    const std::vector<std::vector<std::string>>* shown, bool utf8Header)
{
    CheckFileToWrite(utf8Path); // the writer's fopen() would wait for a reader of a named pipe
    lxw_workbook* book = workbook_new(utf8Path.c_str());
    if (!book)
        throw Error(W("Не удалось создать файл ") + PathForMessage(utf8Path));
    std::map<std::string, lxw_format*> formats; // owned by the workbook
    WriteSheet(book, workbook_add_worksheet(book, nullptr), formats, rows, shown, utf8Header);
    CloseWorkbook(book, utf8Path);
}

// Adds the sheets in their given order under their names. workbook_add_worksheet returns null for
// a name it refuses, such as one that is too long or repeated. One format map is shared by all the
// sheets.
void WriteWorkbook(const std::vector<WorkbookSheet>& sheets, const std::string& utf8Path)
{
    lxw_workbook* book = workbook_new(utf8Path.c_str());
    if (!book)
        throw Error(W("Не удалось создать файл ") + PathForMessage(utf8Path));
    std::map<std::string, lxw_format*> formats;
    for (const WorkbookSheet& s : sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(book, s.Name.c_str());
        if (!sheet) {
            // The workbook is closed before the throw, so its memory is released.
            workbook_close(book);
            throw Error(W("Не удалось создать лист книги: ") + Utf8ToWin(s.Name));
        }
        WriteSheet(book, sheet, formats, s.Rows, nullptr, false);
    }
    CloseWorkbook(book, utf8Path);
}

} // namespace termika
