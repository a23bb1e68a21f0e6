#pragma once
// Writes made-up species in the layout of the NASA-9 file, for the importer's tests.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace termika::testing {

struct NasaText {
    struct Interval {
        double tMin, tMax;
        std::array<double, 7> a;
        double b1, b2;
    };
    std::string name;
    std::vector<std::pair<std::string, double>> formula;
    int phase = 0;
    std::vector<Interval> intervals;
};

inline std::string FortranD(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%16.9E", v);
    std::string s = buf;
    for (char& c : s)
        if (c == 'E')
            c = 'D';
    return s;
}

inline std::string NasaFile(const std::vector<NasaText>& species, bool crlf = true)
{
    const std::string eol = crlf ? "\r\n" : "\n";
    std::string out = "! made-up data for tests" + eol + "thermo" + eol
        + "    200.000   1000.000   6000.000  20000.000   9/09/04" + eol;
    for (const auto& s : species) {
        char line[128];
        std::snprintf(line, sizeof line, "%-18s%s", s.name.c_str(), "Test record.");
        out += line + eol;
        std::snprintf(line, sizeof line, "%2d test00 ", static_cast<int>(s.intervals.size()));
        std::string r2 = line;
        for (std::size_t k = 0; k < 5; ++k) {
            if (k < s.formula.size())
                std::snprintf(line, sizeof line, "%-2s%6.2f", s.formula[k].first.c_str(), s.formula[k].second);
            else
                std::snprintf(line, sizeof line, "  %6.2f", 0.0);
            r2 += line;
        }
        std::snprintf(line, sizeof line, "%2d%13.7f%15.3f", s.phase, 18.0, -1000.0);
        out += r2 + line + eol;
        if (s.intervals.empty()) {
            out += "    298.150      0.0000  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0            0.000" + eol;
            continue;
        }
        for (const auto& iv : s.intervals) {
            std::snprintf(line, sizeof line, "%11.3f%11.3f7 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0%17.3f", iv.tMin,
                iv.tMax, 0.0);
            out += line + eol;
            out += FortranD(iv.a[0]) + FortranD(iv.a[1]) + FortranD(iv.a[2]) + FortranD(iv.a[3]) + FortranD(iv.a[4]) + eol;
            out += FortranD(iv.a[5]) + FortranD(iv.a[6]) + std::string(16, ' ') + FortranD(iv.b1) + FortranD(iv.b2) + eol;
        }
    }
    out += "END PRODUCTS" + eol + "END REACTANTS" + eol;
    return out;
}

} // namespace termika::testing
