/*
 * Turns Blue Obelisk scalar maps into the fixed-width text fields of isotope records and picks
 * which isotopes an element keeps. Number is the shared reader of scalar values, also used by main
 * for element fields. HalfLifeSeconds brings half-lives to seconds, and the formatting helpers
 * shorten values until their converted text fits the field width. IsotopeRecord combines these per
 * isotope, and Choose orders and caps an element's list before main encodes it.
 */
#include "records.h"

#include "foundation/codepage.h"

#include <algorithm>
#include <cstdio>

namespace termika::elementfiles {

// std::stod reads a leading number and ignores the rest, so "9.012(3)" gives 9.012; empty,
// unparseable, zero or negative text gives kUnknown, and only positive values are scaled.
double Number(const std::map<std::string, std::string>& m, const char* key, double scale)
{
    const auto it = m.find(key);
    if (it == m.end() || it->second.empty())
        return kUnknown;
    try {
        const double v = std::stod(it->second);
        return v > 0 ? v * scale : kUnknown;
    } catch (const std::exception&) {
        return kUnknown;
    }
}

namespace {

// A number in at most `width` characters, with as many digits as fit.
std::string Fit(double v, int width, const char* unit = "")
{
    // Tries 8 significant digits down to 1 and keeps the first text that fits; the width is
    // checked on the converted text, the encoding the record holds. If even one digit does not
    // fit, the result is "?".
    for (int digits = 8; digits >= 1; --digits) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g%s", digits, v, unit);
        if (static_cast<int>(Utf8ToWin(buf).size()) <= width)
            return Utf8ToWin(buf);
    }
    return "?";
}

// A large number as "4.47E9" with as many digits as fit in `width` with its unit.
std::string Scientific(double v, int width, const char* unit)
{
    // %.3e gives for example "4.468e+09"; std::stoi turns the exponent into "9", dropping sign and
    // zeros, so the text is "4.468E9 лет", and if that is too wide the next try has one digit
    // fewer, "4.47E9 лет".
    for (int digits = 3; digits >= 0; --digits) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", digits, v);
        const std::string t = buf;
        const auto e = t.find('e');
        const std::string text = t.substr(0, e) + "E" + std::to_string(std::stoi(t.substr(e + 1))) + unit;
        if (static_cast<int>(Utf8ToWin(text).size()) <= width)
            return Utf8ToWin(text);
    }
    return "?";
}

std::string HalfLifeText(double seconds)
{
    // From a million years on, years are written in exponent form; below that the largest unit
    // reaching at least one is used, so 7200 s becomes 2 ч.
    if (seconds >= 1e6 * kYear)
        return Scientific(seconds / kYear, 10, " лет");
    if (seconds >= kYear)
        return Fit(seconds / kYear, 10, " лет");
    if (seconds >= 86400)
        return Fit(seconds / 86400, 10, " сут");
    if (seconds >= 3600)
        return Fit(seconds / 3600, 10, " ч");
    if (seconds >= 60)
        return Fit(seconds / 60, 10, " мин");
    return Fit(seconds, 10, " с");
}

} // namespace

double HalfLifeSeconds(const std::map<std::string, std::string>& s)
{
    const double v = Number(s, "halfLife");
    if (v <= 0)
        return kUnknown;
    const auto unit = s.find("halfLife.units");
    // A missing unit is taken as seconds; any unit other than seconds or years makes the half-life
    // unknown.
    if (unit == s.end() || unit->second == "siUnits:s")
        return v;
    if (unit->second == "units:y")
        return v * kYear;
    return kUnknown;
}

namespace {

// Decay modes in the notation of the window's legend. A mode followed by emission ("ecproton",
// "betaminusneutron") is named by its first step; "2betaplus", which the extended file carries
// empty on hundreds of isotopes that have no such decay, is left out.
std::string DecayText(const std::map<std::string, std::string>& s)
{
    // Matching is by prefix, so "ecprotonDecay" counts as "ec" and "betaminusneutronDecay" as
    // "betaminus"; a decay key matching no prefix is dropped.
    const std::pair<const char*, const char*> modes[] = { { "2betaminus", "2b-" }, { "2proton", "2p" },
        { "2neutron", "2n" }, { "betaminus", "b-" }, { "betaplus", "b+" }, { "ec", "ЭЗ" }, { "alpha", "a" },
        { "proton", "p" }, { "neutron", "n" } };
    std::vector<std::string> names;
    for (const auto& [key, value] : s) {
        if (!IsDecayKey(key) || key.rfind("2betaplus", 0) == 0)
            continue;
        for (const auto& [prefix, name] : modes)
            if (key.rfind(prefix, 0) == 0) {
                // Several keys can give the same name, which is kept once.
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
                break;
            }
    }
    // In the order of the legend, whatever the order of the keys.
    std::string text;
    for (const char* name : { "a", "b-", "2b-", "b+", "ЭЗ", "p", "2p", "n", "2n" })
        if (std::find(names.begin(), names.end(), name) != names.end())
            text += (text.empty() ? "" : ",") + std::string(name);
    // Cut to 10 characters after conversion.
    return Utf8ToWin(text).substr(0, 10);
}

} // namespace

IsotopeRec IsotopeRecord(const BodrIsotope& iso)
{
    IsotopeRec r;
    const double mass = Number(iso.scalars, "exactMass");
    // Without an exact mass the mass number is written.
    r.Mass = mass > 0 ? Fit(mass, 10) : std::to_string(iso.massNumber);
    const double abundance = Number(iso.scalars, "relativeAbundance");
    r.Abundance = abundance > 0 ? Fit(abundance, 10, "%") : "0";
    const double halfLife = HalfLifeSeconds(iso.scalars);
    // An isotope without a known half-life counts as stable only if it has natural abundance;
    // otherwise its empty fields read n/a.
    const bool stable = halfLife <= 0 && abundance > 0;
    r.HalfLife = halfLife > 0 ? HalfLifeText(halfLife) : stable ? Utf8ToWin("стабилен") : "n/a";
    r.Decay = DecayText(iso.scalars);
    if (r.Decay.empty())
        r.Decay = stable ? Utf8ToWin("нет") : "n/a";
    return r;
}

std::vector<BodrIsotope> Choose(std::vector<BodrIsotope> all)
{
    const auto key = [](const BodrIsotope& i) {
        const double abundance = Number(i.scalars, "relativeAbundance");
        const double halfLife = HalfLifeSeconds(i.scalars);
        // Naturally abundant isotopes get the largest key and sort first, the rest by half-life,
        // longest first, with unknown ones (not above zero) last; stable_sort keeps file order
        // among equals.
        return abundance > 0 ? 1e300 : halfLife;
    };
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
    if (all.size() > static_cast<std::size_t>(kMaxIsotopes))
        all.resize(kMaxIsotopes);
    // After capping, the kept isotopes are put back in mass-number order.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.massNumber < b.massNumber; });
    return all;
}


} // namespace termika::elementfiles
