#include "coefficients/nasa9.h"

#include "foundation/codepage.h"

#include <cmath>

namespace termika::import {

long double NasaInterval::Cp(long double T) const
{
    return kNasaR * (a[0] / (T * T) + a[1] / T + a[2] + a[3] * T + a[4] * T * T + a[5] * T * T * T + a[6] * T * T * T * T);
}

long double NasaInterval::H(long double T) const
{
    const long double hrt = -a[0] / (T * T) + a[1] * std::log(T) / T + a[2] + a[3] * T / 2 + a[4] * T * T / 3
        + a[5] * T * T * T / 4 + a[6] * T * T * T * T / 5 + b1 / T;
    return kNasaR * T * hrt;
}

long double NasaInterval::S(long double T) const
{
    return kNasaR
        * (-a[0] / (T * T) / 2 - a[1] / T + a[2] * std::log(T) + a[3] * T + a[4] * T * T / 2 + a[5] * T * T * T / 3
            + a[6] * T * T * T * T / 4 + b2);
}

namespace {

    std::string Trim(const std::string& s)
    {
        const auto b = s.find_first_not_of(' ');
        if (b == std::string::npos)
            return {};
        return s.substr(b, s.find_last_not_of(' ') - b + 1);
    }

    [[noreturn]] void Fail(int line, const std::string& what) { throw Nasa9Error(line, what); }

    // The file's text in a message, whatever its bytes.
    std::string Shown(const std::string& text) { return PathForMessage(Trim(text)); }

    // A whole number in fixed columns (the interval count, the phase); blank is 0.
    int ParseCount(const std::string& text, const char* what)
    {
        const std::string t = Trim(text);
        if (t.empty())
            return 0;
        const bool sign = t[0] == '-' || t[0] == '+';
        if (t.size() == (sign ? 1u : 0u) || t.size() > 6 || t.find_first_not_of("0123456789", sign ? 1 : 0) != std::string::npos)
            throw Error(W(what) + W(": не целое число \"") + Shown(t) + "\"");
        return std::stoi(t);
    }

} // namespace

std::string FixedColumns(const std::string& line, std::size_t first, std::size_t last)
{
    if (line.size() < first)
        return {};
    return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

long double ParseFortranReal(const std::string& text)
{
    std::string t = Trim(text);
    if (t.empty())
        return 0;
    for (char& c : t)
        if (c == 'D' || c == 'd')
            c = 'E';
    std::size_t used = 0;
    long double v = 0;
    bool ok = t.find_first_of("xXnNiI") == std::string::npos; // no hexadecimal, nan or inf
    if (ok) {
        try {
            v = std::stold(t, &used);
        } catch (const std::exception&) {
            ok = false; // beyond long double, or no number at all
        }
    }
    if (!ok || used != t.size() || !std::isfinite(v))
        throw Error(W("не число: \"") + Shown(text) + "\"");
    return v;
}

Nasa9Error::Nasa9Error(int line, const std::string& what)
    : Error(W("Строка ") + std::to_string(line) + ": " + what)
    , Line(line)
    , Text(what)
{
}

std::vector<NasaSpecies> ReadNasa9(std::istream& in)
{
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    std::size_t i = 0;
    while (i < lines.size() && Trim(lines[i]) != "thermo")
        ++i;
    if (i == lines.size())
        i = 0; // records without the file's header
    else
        i += 2; // the 'thermo' line and the line of default temperature limits

    std::vector<NasaSpecies> species;
    bool reactants = false;
    while (i < lines.size()) {
        const std::string& l = lines[i];
        if (l.rfind("END PRODUCTS", 0) == 0) {
            reactants = true;
            ++i;
            continue;
        }
        if (l.rfind("END REACTANTS", 0) == 0)
            break;
        if (Trim(l).empty() || l[0] == '!') {
            ++i;
            continue;
        }
        const int lineNo = static_cast<int>(i) + 1;
        if (i + 1 >= lines.size())
            Fail(lineNo, W("запись вещества оборвана: нет второй строки"));
        NasaSpecies s;
        int n = 0;
        s.line = lineNo;
        s.reactantsOnly = reactants;
        s.name = Trim(FixedColumns(l, 1, 18));
        s.comment = Trim(FixedColumns(l, 19, 80));
        const std::string& r2 = lines[i + 1];
        try {
            n = ParseCount(FixedColumns(r2, 1, 2), "число интервалов");
            for (std::size_t k = 0; k < 5; ++k) {
                const std::string sym = Trim(FixedColumns(r2, 11 + 8 * k, 12 + 8 * k));
                const double count = static_cast<double>(ParseFortranReal(FixedColumns(r2, 13 + 8 * k, 18 + 8 * k)));
                if (!sym.empty() && count != 0)
                    s.formula.emplace_back(sym, count);
            }
            s.phase = ParseCount(FixedColumns(r2, 51, 52), "фаза");
            s.molarMass = static_cast<double>(ParseFortranReal(FixedColumns(r2, 53, 65)));
            s.hf298 = static_cast<double>(ParseFortranReal(FixedColumns(r2, 66, 80)));
        } catch (const Error& e) {
            if (n < 0 || FixedColumns(r2, 1, 2).find_first_not_of(" 0123456789") != std::string::npos)
                Fail(lineNo + 1, e.what()); // without the interval count the file cannot be followed
            s.problem = W("строка ") + std::to_string(lineNo + 1) + ": " + e.what();
        }
        if (n < 0)
            Fail(lineNo + 1, W("число интервалов меньше нуля"));
        i += 2;
        if (n <= 0) {
            ++i; // one line with the temperature of the assigned enthalpy
        } else {
            for (int k = 0; k < n; ++k) {
                if (i + 2 >= lines.size())
                    Fail(static_cast<int>(i) + 1, W("интервал оборван: у него три строки"));
                NasaInterval iv;
                try {
                    iv.tMin = static_cast<double>(ParseFortranReal(FixedColumns(lines[i], 1, 11)));
                    iv.tMax = static_cast<double>(ParseFortranReal(FixedColumns(lines[i], 12, 22)));
                    for (std::size_t c = 0; c < 5; ++c)
                        iv.a[c] = ParseFortranReal(FixedColumns(lines[i + 1], 1 + 16 * c, 16 + 16 * c));
                    iv.a[5] = ParseFortranReal(FixedColumns(lines[i + 2], 1, 16));
                    iv.a[6] = ParseFortranReal(FixedColumns(lines[i + 2], 17, 32));
                    iv.b1 = ParseFortranReal(FixedColumns(lines[i + 2], 49, 64));
                    iv.b2 = ParseFortranReal(FixedColumns(lines[i + 2], 65, 80));
                } catch (const Error& e) {
                    if (s.problem.empty())
                        s.problem = W("интервал в строке ") + std::to_string(i + 1) + ": " + e.what();
                }
                if (iv.tMin == 300 && iv.tMax <= 300) {
                    // The 2021 revision raised lower limits from 200 K to 300 K, here up to the
                    // upper limit: the interval is the original one from 200 K.
                    iv.tMin = 200;
                    s.note = "lower limit 300 K not below the upper limit, read as 200 K";
                }
                if ((!(iv.tMax > iv.tMin) || iv.tMin <= 0) && s.problem.empty())
                    s.problem = W("интервал в строке ") + std::to_string(i + 1) + W(": нужно 0 < Tmin < Tmax");
                s.intervals.push_back(iv);
                i += 3;
            }
        }
        species.push_back(std::move(s));
    }
    return species;
}

} // namespace termika::import
