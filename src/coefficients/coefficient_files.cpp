#include "coefficients/coefficient_files.h"

#include "database/formula.h"
#include "foundation/binary_file.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/numtext.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <span>
#include <sstream>

namespace termika::import {
namespace {

    std::string Trim(const std::string& s)
    {
        const auto b = s.find_first_not_of(" \t");
        if (b == std::string::npos)
            return {};
        return s.substr(b, s.find_last_not_of(" \t") - b + 1);
    }

    std::string Upper(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    std::vector<std::string> Lines(std::istream& in)
    {
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            if (lines.empty() && l.rfind("\xEF\xBB\xBF", 0) == 0)
                l.erase(0, 3); // a UTF-8 byte order mark would shift every column
            lines.push_back(l);
        }
        return lines;
    }

    std::string PathText(const std::filesystem::path& path)
    {
        const std::u8string u = path.u8string();
        return Utf8ToWin(std::string(u.begin(), u.end()));
    }

    // The file's text shown in a message: Windows-1251 where it can be, never a control character.
    std::string Shown(const std::string& text) { return PathForMessage(text); }

    // A number in columns first..last; blank is `blank` when given, else a fault.
    long double Field(const std::vector<std::string>& lines, std::size_t index, std::size_t first, std::size_t last,
        const char* what, std::optional<long double> blank = std::nullopt)
    {
        const std::string text = FixedColumns(lines[index], first, last);
        const int line = static_cast<int>(index) + 1;
        const auto lead = text.find_first_not_of(' ');
        const int column = static_cast<int>(first + (lead == std::string::npos ? 0 : lead));
        if (lead == std::string::npos) {
            if (blank)
                return *blank;
            throw CoefficientFileError(line, column, W("нет числа: ") + W(what));
        }
        long double v = 0;
        try {
            v = ParseFortranReal(text);
        } catch (const std::exception&) {
            throw CoefficientFileError(line, column, W("не число: ") + W(what) + " \"" + Shown(Trim(text)) + "\"");
        }
        if (!std::isfinite(static_cast<double>(v)))
            throw CoefficientFileError(line, column, W("число вне диапазона: ") + W(what));
        return v;
    }

    // Element number of a symbol in any case ("AR", "Cl"), 0 for the electron, −1 for none.
    int SymbolNumber(const std::string& symbol)
    {
        if (Upper(symbol) == "E")
            return 0;
        for (int n = 1; n <= kElementCount; ++n)
            if (Upper(TrimText(Element(n).Symbol)) == Upper(symbol))
                return n;
        return -1;
    }

    // The NASA-7 polynomial (Cp/R = a1 + a2 T + … + a5 T⁴, a6 and a7 the constants of H/R and
    // S/R) in the NASA-9 form.
    NasaInterval FromNasa7(double tMin, double tMax, const long double (&a)[7])
    {
        NasaInterval iv;
        iv.tMin = tMin;
        iv.tMax = tMax;
        iv.a = { 0, 0, a[0], a[1], a[2], a[3], a[4] };
        iv.b1 = a[5];
        iv.b2 = a[6];
        return iv;
    }

    // The first word of a line in capitals ("THERMO", "END"), what follows a blank or '!' aside.
    std::string FirstWord(const std::string& line)
    {
        const std::string t = Trim(line.substr(0, line.find('!')));
        return Upper(t.substr(0, t.find_first_of(" \t")));
    }

    bool IsBlankOrComment(const std::string& line, char comment)
    {
        const std::string t = Trim(line);
        return t.empty() || t[0] == comment;
    }

    // Line n of a NASA-7 block (1..4) carries n in column 80 where it has one.
    void CheckBlockLine(const std::vector<std::string>& lines, std::size_t index, int n)
    {
        const std::string& l = lines[index];
        const int line = static_cast<int>(index) + 1;
        const std::size_t needed = n == 1 ? 45 : n == 4 ? 60 : 75;
        if (Trim(l).empty() || l.size() < needed)
            throw CoefficientFileError(line, static_cast<int>(l.size()) + 1,
                W("строка ") + std::to_string(n) + W(" блока вещества короче ") + std::to_string(needed) + W(" знаков"));
        if (l.size() >= 80 && std::isdigit(static_cast<unsigned char>(l[79])) && l[79] != '0' + n)
            throw CoefficientFileError(
                line, 80, W("ожидалась строка ") + std::to_string(n) + W(" блока вещества, а в столбце 80 ") + l[79]);
    }

    // A number of the file; one beyond double's range is none (the fit works in double).
    std::optional<long double> Number(const std::string& token)
    {
        try {
            const long double v = ParseFortranReal(token);
            if (std::isfinite(static_cast<double>(v)))
                return v;
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }

    struct Token {
        std::string text;
        int column = 0;
    };

    std::vector<Token> Tokens(const std::string& line)
    {
        std::vector<Token> out;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == ' ' || line[i] == '\t') {
                ++i;
                continue;
            }
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            out.push_back({ line.substr(start, i - start), static_cast<int>(start) + 1 });
        }
        return out;
    }

} // namespace

std::optional<CoefficientFormat> FormatByName(const std::string& name)
{
    if (name == "nasa7")
        return CoefficientFormat::Nasa7;
    if (name == "nasa9")
        return CoefficientFormat::Nasa9;
    if (name == "shomate")
        return CoefficientFormat::Shomate;
    return std::nullopt;
}

const char* FormatName(CoefficientFormat f)
{
    switch (f) {
    case CoefficientFormat::Nasa7:
        return "NASA-7";
    case CoefficientFormat::Nasa9:
        return "NASA-9";
    case CoefficientFormat::Shomate:
        return "Shomate";
    }
    return "";
}

CoefficientFileError::CoefficientFileError(int line, int column, const std::string& what)
    : Error(W("Строка ") + std::to_string(line) + (column > 0 ? W(", столбец ") + std::to_string(column) : "") + ": "
        + what)
    , Line(line)
    , Column(column)
{
}

std::optional<CoefficientFormat> DetectFormat(const std::string& text)
{
    std::istringstream in(text);
    const std::vector<std::string> lines = Lines(in);
    // NASA-7 blocks: four lines numbered 1 to 4 in column 80.
    for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
        bool block = true;
        for (std::size_t k = 0; k < 4 && block; ++k)
            block = lines[i + k].size() >= 80 && lines[i + k][79] == static_cast<char>('1' + k);
        if (block)
            return CoefficientFormat::Nasa7;
    }
    for (const std::string& l : lines)
        if (Trim(l) == "thermo")
            return CoefficientFormat::Nasa9;
    for (const std::string& l : lines)
        if (FirstWord(l) == "THERMO") // a header, or the section of a whole mechanism
            return CoefficientFormat::Nasa7;
    // NASA-9 records without the file's header: a name line, then the interval count in columns
    // 1-2, then an interval's two temperatures and its seven exponents (the first "7" in column 23).
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        const std::string count = Trim(FixedColumns(lines[i + 1], 1, 2));
        const std::string& range = lines[i + 2];
        if (!count.empty() && count.find_first_not_of("0123456789") == std::string::npos && count != "0"
            && FixedColumns(range, 23, 23) == "7" && Number(Trim(FixedColumns(range, 1, 11)))
            && Number(Trim(FixedColumns(range, 12, 22))))
            return CoefficientFormat::Nasa9;
    }
    std::vector<std::vector<Token>> rows;
    for (const std::string& l : lines) {
        auto t = Tokens(l.substr(0, l.find('#')));
        if (!t.empty())
            rows.push_back(std::move(t));
        if (rows.size() == 2)
            break;
    }
    if (rows.size() == 2 && rows[0].size() == 3 && rows[1].size() == 10) {
        bool numbers = true;
        for (const Token& t : rows[1])
            numbers = numbers && Number(t.text).has_value();
        if (numbers)
            return CoefficientFormat::Shomate;
    }
    return std::nullopt;
}

namespace {

    bool NumberedLine(const std::vector<std::string>& lines, std::size_t index, int n)
    {
        return index < lines.size() && lines[index].size() >= 80 && lines[index][79] == static_cast<char>('0' + n);
    }

    // Lines 2-4 of a block without numbers in column 80: long enough, and the first field a number.
    bool UnnumberedBlock(const std::vector<std::string>& lines, std::size_t index)
    {
        if (index + 3 >= lines.size() || lines[index].size() < 45)
            return false;
        for (std::size_t k = 1; k <= 3; ++k) {
            const std::string& l = lines[index + k];
            if (l.size() < (k == 3 ? 60u : 75u) || (l.size() >= 80 && std::isdigit(static_cast<unsigned char>(l[79]))))
                return false;
            if (!Number(Trim(FixedColumns(l, 1, 15))))
                return false;
        }
        return true;
    }

    // One block at lines[i..i+3] (the structure checked); a fault of the species throws
    // CoefficientFileError, which the caller turns into the species' problem.
    void ReadNasa7Block(const std::vector<std::string>& lines, std::size_t i, double defCommon, double defLow,
        double defHigh, NasaSpecies& s)
    {
        const std::string& l1 = lines[i];
        const int lineNo = static_cast<int>(i) + 1;
        // Element pairs: four in columns 25-44, a fifth in 74-78 (a symbol's letter in 74). Without
        // it, a number reaching into columns 76-78 is the molar mass of the large compilations
        // (columns 69-78), whose common temperature is the default.
        const bool fifthPair = l1.size() >= 74 && std::isalpha(static_cast<unsigned char>(l1[73]));
        const bool massLayout = !fifthPair && !Trim(FixedColumns(l1, 76, 78)).empty();
        std::vector<std::size_t> pairStarts { 25, 30, 35, 40 };
        if (fifthPair)
            pairStarts.push_back(74);
        for (std::size_t start : pairStarts) {
            const std::string sym = Trim(FixedColumns(l1, start, start + 1));
            const long double count = Field(lines, i, start + 2, start + 4, "число атомов", 0.0L);
            if (sym.empty() && count == 0)
                continue;
            if (sym.empty())
                throw CoefficientFileError(lineNo, static_cast<int>(start), W("число атомов без символа элемента"));
            if (count == 0)
                continue;
            if (Upper(sym) == "D")
                throw CoefficientFileError(lineNo, static_cast<int>(start),
                    W("дейтерий D: изотопа нет в таблице элементов, вещество не записать"));
            if (SymbolNumber(sym) < 0)
                throw CoefficientFileError(lineNo, static_cast<int>(start), W("неизвестный элемент ") + Shown(sym));
            // The electron's count is the charge, negative for a cation.
            if (count < 0 && SymbolNumber(sym) != 0)
                throw CoefficientFileError(
                    lineNo, static_cast<int>(start) + 2, W("число атомов должно быть целым и положительным"));
            if (count != std::floor(count))
                throw CoefficientFileError(lineNo, static_cast<int>(start) + 2,
                    W("дробное число атомов ") + RealToStrG(6, static_cast<double>(count), '.')
                        + W(": у вещества базы данных атомы целые"));
            s.formula.emplace_back(sym, static_cast<double>(count));
        }
        const char phase = static_cast<char>(std::toupper(static_cast<unsigned char>(l1[44])));
        if (phase != 'G' && phase != 'L' && phase != 'S' && phase != 'C')
            throw CoefficientFileError(
                lineNo, 45, W("фаза должна быть G, L, S или C, а не \"") + Shown(std::string(1, l1[44])) + "\"");
        s.phase = phase == 'G' ? 0 : 1;
        const double tLow = static_cast<double>(Field(lines, i, 46, 55, "Tнижн", defLow));
        const double tHigh = static_cast<double>(Field(lines, i, 56, 65, "Tверхн", defHigh));
        double tCommon = defCommon;
        if (massLayout) {
            std::string tail = FixedColumns(l1, 66, 78);
            tail.resize(tail.find_last_not_of(' ') + 1);
            const std::size_t start = tail.find_last_of(' ') == std::string::npos ? 0 : tail.find_last_of(' ') + 1;
            s.molarMass = static_cast<double>(Field(lines, i, 66 + start, 65 + tail.size(), "молярная масса"));
        } else {
            // Columns 66-73, or on to 75 where the number runs on there ("  1382.000" in 66-75).
            const bool runsOn = !fifthPair && l1.size() >= 74 && l1[72] != ' ' && l1[73] != ' ';
            tCommon = static_cast<double>(Field(lines, i, 66, runsOn ? 75 : 73, "Tобщ", defCommon));
        }
        if (!(tLow > 0 && tLow < tHigh && tCommon > 0))
            throw CoefficientFileError(lineNo, 46,
                W("температуры должны идти так: 0 < Tнижн < Tверхн, Tобщ > 0 (") + RealToStrG(7, tLow, '.') + ", "
                    + RealToStrG(7, tCommon, '.') + ", " + RealToStrG(7, tHigh, '.') + ")");

        long double c[14];
        for (int k = 0; k < 14; ++k) {
            const std::size_t row = i + 1 + static_cast<std::size_t>(k / 5);
            const std::size_t col = 1 + 15 * static_cast<std::size_t>(k % 5);
            c[k] = Field(lines, row, col, col + 14, k < 7 ? "коэффициент верхнего интервала" : "коэффициент нижнего интервала");
        }
        long double upper[7], lower[7];
        for (int k = 0; k < 7; ++k) {
            upper[k] = c[k];
            lower[k] = c[k + 7];
        }
        // Below Tcommon the lower set holds, above it the upper one; a record of one range (Tcommon
        // at or beyond an end) has one interval.
        if (tCommon > tLow)
            s.intervals.push_back(FromNasa7(tLow, std::min(tCommon, tHigh), lower));
        if (tCommon < tHigh)
            s.intervals.push_back(FromNasa7(std::max(tCommon, tLow), tHigh, upper));
        if (tLow <= 298.15)
            s.hf298 = static_cast<double>(s.intervals.front().H(298.15L));
    }

} // namespace

std::vector<NasaSpecies> ReadNasa7(std::istream& in)
{
    const std::vector<std::string> lines = Lines(in);
    double defLow = 300, defCommon = 1000, defHigh = 5000;
    std::size_t i = 0;
    const auto skipBlank = [&] {
        while (i < lines.size() && IsBlankOrComment(lines[i], '!'))
            ++i;
    };
    // The THERMO section of a whole mechanism, or a file of blocks with a THERMO header or none.
    while (i < lines.size() && FirstWord(lines[i]) != "THERMO")
        ++i;
    if (i == lines.size())
        i = 0;
    skipBlank();
    if (i < lines.size() && FirstWord(lines[i]) == "THERMO") {
        ++i;
        skipBlank();
        // The default temperatures: three numbers on a line that is no species line.
        if (i < lines.size()) {
            const auto t = Tokens(lines[i]);
            if (t.size() >= 3 && Number(t[0].text) && Number(t[1].text) && Number(t[2].text)) {
                defLow = static_cast<double>(*Number(t[0].text));
                defCommon = static_cast<double>(*Number(t[1].text));
                defHigh = static_cast<double>(*Number(t[2].text));
                if (!(defLow > 0 && defLow < defCommon && defCommon < defHigh))
                    throw CoefficientFileError(static_cast<int>(i) + 1, t[0].column,
                        W("температуры по умолчанию должны идти так: 0 < Tнижн < Tобщ < Tверхн"));
                ++i;
            }
        }
    }

    std::vector<NasaSpecies> species;
    bool freeText = false; // text between records: a compilation, which may end without END
    for (;;) {
        skipBlank();
        if (i >= lines.size()) {
            if (freeText && !species.empty())
                break;
            throw CoefficientFileError(static_cast<int>(lines.size()) + 1, 0, W("нет строки END в конце данных"));
        }
        if (FirstWord(lines[i]) == "END")
            break;
        const bool numbered = NumberedLine(lines, i, 1);
        if (!numbered && !UnnumberedBlock(lines, i)) {
            // A CAS number, a reference, a remark; a stray line of a broken block is no text.
            freeText = freeText || !(lines[i].size() >= 80 && std::isdigit(static_cast<unsigned char>(lines[i][79])));
            ++i;
            continue;
        }
        NasaSpecies s;
        s.line = static_cast<int>(i) + 1;
        const std::string nameField = Trim(FixedColumns(lines[i], 1, 18));
        const auto words = Tokens(nameField);
        s.name = words.empty() || lines[i][0] == ' ' ? std::string() : words[0].text;
        // The whole name field when it says more than the formula: "C2H4O ethylene ox".
        if (words.size() > 1 && lines[i][0] != ' ')
            s.label = nameField;
        s.comment = Trim(FixedColumns(lines[i], 19, 24));
        std::size_t next = i + 4;
        try {
            for (int n = 2; n <= 4; ++n) {
                const std::size_t at = i + static_cast<std::size_t>(n) - 1;
                if (at >= lines.size())
                    throw CoefficientFileError(static_cast<int>(lines.size()) + 1, 0,
                        W("блок вещества оборван: нет строки ") + std::to_string(n) + W(" (и строки END)"));
                if (NumberedLine(lines, at, 1) || FirstWord(lines[at]) == "END") {
                    next = at; // the next block, or the end, comes early
                    throw CoefficientFileError(static_cast<int>(at) + 1, 0,
                        W("блок вещества оборван: нет строки ") + std::to_string(n));
                }
            }
            CheckBlockLine(lines, i, 1);
            for (int n = 2; n <= 4; ++n)
                CheckBlockLine(lines, i + static_cast<std::size_t>(n) - 1, n);
            if (s.name.empty())
                throw CoefficientFileError(s.line, 1, W("нет имени вещества в столбцах 1-18"));
            ReadNasa7Block(lines, i, defCommon, defLow, defHigh, s);
        } catch (const CoefficientFileError& e) {
            if (s.name.empty())
                s.name = "?";
            s.formula.clear();
            s.intervals.clear();
            s.problem = e.what();
            // A file that ends inside its last block is cut short, not a fault of one species.
            if (next > lines.size() && !freeText)
                throw;
        }
        species.push_back(std::move(s));
        i = next;
    }
    if (species.empty())
        throw CoefficientFileError(static_cast<int>(i) + 1, 0, W("в файле нет ни одного вещества"));
    return species;
}

std::vector<NasaSpecies> ReadShomate(std::istream& in)
{
    const std::vector<std::string> lines = Lines(in);
    std::vector<NasaSpecies> species;
    const auto finish = [&] {
        if (!species.empty() && species.back().intervals.empty())
            throw CoefficientFileError(species.back().line, 0, W("у вещества нет ни одного диапазона Tmin Tmax A…H"));
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = lines[i];
        if (const auto hash = text.find('#'); hash != std::string::npos)
            text.resize(hash);
        const auto tokens = Tokens(text);
        if (tokens.empty())
            continue;
        const int lineNo = static_cast<int>(i) + 1;
        const bool range = Number(tokens[0].text).has_value();
        if (!range) {
            finish();
            if (tokens.size() != 3)
                throw CoefficientFileError(lineNo, tokens.size() > 3 ? tokens[3].column : 0,
                    W("строка вещества: имя, формула и фаза (gas, liquid или solid)"));
            NasaSpecies s;
            s.line = lineNo;
            s.label = tokens[0].text;
            s.name = tokens[1].text;
            const std::string phase = Upper(tokens[2].text);
            if (phase == "GAS" || phase == "G")
                s.phase = 0;
            else if (phase == "LIQUID" || phase == "L" || phase == "SOLID" || phase == "S" || phase == "CR")
                s.phase = 1;
            else
                throw CoefficientFileError(lineNo, tokens[2].column,
                    W("фаза должна быть gas, liquid или solid, а не \"") + Shown(tokens[2].text) + "\"");
            Composition comp;
            try {
                comp = ParseFormula(Utf8ToWin(tokens[1].text));
            } catch (const Error& e) {
                throw CoefficientFileError(lineNo, tokens[1].column, W("формула: ") + e.what());
            }
            for (std::size_t k = 0; k < 5 && comp[2 * k] != 0; ++k)
                s.formula.emplace_back(TrimText(Element(comp[2 * k]).Symbol), comp[2 * k + 1]);
            species.push_back(std::move(s));
            continue;
        }
        if (species.empty())
            throw CoefficientFileError(lineNo, 1, W("диапазон без строки вещества перед ним"));
        if (tokens.size() != 10)
            throw CoefficientFileError(lineNo, tokens.size() > 10 ? tokens[10].column : 0,
                W("диапазон: десять чисел Tmin Tmax A B C D E F G H, а здесь ") + std::to_string(tokens.size()));
        long double v[10];
        for (std::size_t k = 0; k < 10; ++k) {
            const auto n = Number(tokens[k].text);
            if (!n)
                throw CoefficientFileError(lineNo, tokens[k].column, W("не число: \"") + Shown(tokens[k].text) + "\"");
            v[k] = *n;
        }
        NasaSpecies& s = species.back();
        const double tMin = static_cast<double>(v[0]), tMax = static_cast<double>(v[1]);
        if (!(tMin > 0 && tMax > tMin))
            throw CoefficientFileError(lineNo, tokens[0].column, W("нужно 0 < Tmin < Tmax"));
        if (!s.intervals.empty() && std::fabs(tMin - s.intervals.back().tMax) > 1e-6)
            throw CoefficientFileError(lineNo, tokens[0].column,
                W("диапазоны должны идти по возрастанию температуры друг за другом: Tmin равна Tmax предыдущего"));
        // Cp = A + B t + C t² + D t³ + E/t² [J/(mol·K)], H = A t + … − E/t + F [kJ/mol], S = A ln t + …
        // + G, t = T/1000: the NASA-9 terms in T.
        const long double A = v[2], B = v[3], C = v[4], D = v[5], E = v[6], F = v[7], G = v[8];
        NasaInterval iv;
        iv.tMin = tMin;
        iv.tMax = tMax;
        iv.a = { E * 1e6L / kNasaR, 0, A / kNasaR, B / 1e3L / kNasaR, C / 1e6L / kNasaR, D / 1e9L / kNasaR, 0 };
        iv.b1 = F * 1e3L / kNasaR;
        iv.b2 = (G - A * std::log(1000.0L)) / kNasaR;
        s.intervals.push_back(iv);
    }
    finish();
    if (species.empty())
        throw CoefficientFileError(static_cast<int>(lines.size()) + 1, 0, W("в файле нет ни одного вещества"));
    return species;
}

std::vector<NasaSpecies> ReadCoefficients(std::istream& in, CoefficientFormat format)
{
    if (format == CoefficientFormat::Nasa7)
        return ReadNasa7(in);
    if (format == CoefficientFormat::Shomate)
        return ReadShomate(in);
    std::vector<NasaSpecies> species;
    try {
        species = ReadNasa9(in);
    } catch (const Nasa9Error& e) {
        throw CoefficientFileError(e.Line, 0, W("запись NASA-9 не читается: ") + e.Text);
    }
    // A record that cannot be used keeps its problem: the import names it, the rest is read.
    if (species.empty())
        throw CoefficientFileError(0, 0, W("в файле нет ни одного вещества"));
    return species;
}

CoefficientFile ReadCoefficientFile(const std::filesystem::path& path, std::optional<CoefficientFormat> format)
{
    // Opened without waiting for a writer: a named pipe, a device or a folder is refused at once.
    BinaryFile file;
    if (!file.Open(path, BinaryFile::Mode::Read))
        throw Error(W("Не могу открыть файл ") + PathText(path) + ": " + SystemReason(errno));
    const uint64_t size = file.Size();
    if (size > kMaxCoefficientFileBytes)
        throw Error(W("Файл ") + PathText(path) + W(" больше ") + std::to_string(kMaxCoefficientFileBytes >> 20)
            + W(" МБ: файлы коэффициентов много меньше, это не файл коэффициентов"));
    std::string text(static_cast<std::size_t>(size), '\0');
    const std::size_t got
        = file.ReadAt(0, std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()), text.size()));
    text.resize(got); // a file that shrank meanwhile; one that grew is read to its size at opening
    file.Close();
    CoefficientFile read;
    if (format) {
        read.format = *format;
    } else if (const auto detected = DetectFormat(text)) {
        read.format = *detected;
    } else {
        throw Error(W("Формат файла не распознан (NASA-7, NASA-9 или Shomate): укажите его"));
    }
    std::istringstream body(std::move(text));
    read.species = ReadCoefficients(body, read.format);
    return read;
}

} // namespace termika::import
