#include "coefficients/importer.h"

#include "coefficients/naming.h"

#include "foundation/codepage.h"
#include "foundation/elements_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>

namespace termika::import {
namespace {

    constexpr double kStandardT = 298.15;
    constexpr double kCarryDown = 5.0; //!< [K] a lowest limit this close above 298.15 K is carried down
    constexpr double kContinuousH = 50.0; //!< [J/mol] NASA's own seams inside a phase are below this
    constexpr int kSplitProbe = 200; //!< points to judge a piece while splitting
    constexpr int kReportPoints = 1000;
    constexpr double kMinSplitWidth = 2.0; //!< [K] pieces narrower than this are not split further //!< points of every interval in the final measurement

    int ElementNumber(const std::string& nasaSymbol)
    {
        std::string upper = nasaSymbol;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (int n = 1; n <= kElementCount; ++n) {
            std::string sym = Element(n).Symbol;
            for (char& c : sym)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (sym == upper)
                return n;
        }
        return 0;
    }

    //! Why a species cannot be stored, or nothing; fills the composition otherwise.
    std::optional<std::string> CheckStorable(const NasaSpecies& s, std::vector<std::pair<int, int>>& elements)
    {
        if (!s.problem.empty())
            return s.problem;
        const std::string& n = s.name;
        if (!n.empty() && (n.back() == '+' || n.back() == '-'))
            return "ion: a charge cannot be stored";
        elements.clear();
        for (const auto& [sym, count] : s.formula) {
            if (sym == "E")
                return "contains the electron: a charge cannot be stored";
            const int number = ElementNumber(sym);
            if (number == 0)
                return "pseudo-element or element without a number: " + sym;
            if (count != std::floor(count) || count < 1)
                return "fractional atom count";
            if (count > 255)
                return "more than 255 atoms of one element";
            elements.emplace_back(number, static_cast<int>(count));
        }
        if (elements.empty())
            return "no elements";
        if (elements.size() > 5)
            return "more than five elements";
        return std::nullopt;
    }

    //! NASA functions of one phase: the interval that covers T, the nearest one outside them.
    ReferenceFn MakeReference(std::vector<NasaInterval> intervals, long double sShift)
    {
        std::sort(intervals.begin(), intervals.end(), [](const auto& a, const auto& b) { return a.tMin < b.tMin; });
        return [intervals = std::move(intervals), sShift](long double T) {
            const NasaInterval* iv = &intervals.front();
            for (const auto& candidate : intervals) {
                if (T >= candidate.tMin)
                    iv = &candidate;
                if (T <= candidate.tMax)
                    break;
            }
            return Reference { iv->Cp(T), iv->H(T), iv->S(T) + sShift };
        };
    }

    //! One phase of a substance: consecutive NASA records of one name (a phase split at a lambda
    //! or magnetic transition stays one phase).
    struct PhaseGroup {
        std::vector<std::string> names;
        std::vector<NasaInterval> intervals;
        long double sShift = 0;
        ReferenceFn ref;

        //! NASA functions for a piece over [t0, t1]: only the intervals inside it count, so a
        //! piece that starts at an internal seam never sees the interval below.
        ReferenceFn Ref(double t0, double t1) const
        {
            std::vector<NasaInterval> inside;
            for (const auto& iv : intervals)
                if (iv.tMax > t0 && iv.tMin < t1)
                    inside.push_back(iv);
            return inside.empty() ? ref : MakeReference(std::move(inside), sShift);
        }
    };

    struct Piece {
        int group = 0;
        double t0 = 0, t1 = 0;
        bool join = false; //!< H continuous with the previous piece (one phase)
        PolyRec poly;
    };

    //! Fits every piece: first the one that holds 298.15 K, pinned to the standard values, then
    //! its neighbours outwards, each joined to the one fitted before it where they share a phase.
    void CheckStop(const ImportOptions& o)
    {
        if (o.stop && o.stop())
            throw FitStopped {};
    }

    void FitPieces(
        std::vector<Piece>& pieces, const std::vector<PhaseGroup>& groups, const FitTolerance& tol, const ImportOptions& o)
    {
        std::size_t anchor = 0;
        while (anchor + 1 < pieces.size() && pieces[anchor].t1 < static_cast<float>(kStandardT))
            ++anchor;
        const auto fit = [&](std::size_t i, const FitConstraints& c) {
            CheckStop(o);
            Piece& p = pieces[i];
            p.poly = FitPhi(groups[static_cast<std::size_t>(p.group)].Ref(p.t0, p.t1), p.t0, p.t1, c, tol);
        };
        FitConstraints c;
        if (pieces[anchor].t0 <= kStandardT && kStandardT <= pieces[anchor].t1)
            c.anchorT = kStandardT;
        fit(anchor, c);
        for (std::size_t i = anchor + 1; i < pieces.size(); ++i) {
            FitConstraints below;
            if (pieces[i].join)
                below.hAtT0NotAbove = ProgramH(pieces[i - 1].poly, static_cast<float>(pieces[i].t0));
            fit(i, below);
        }
        for (std::size_t i = anchor; i-- > 0;) {
            FitConstraints above;
            if (pieces[i + 1].join)
                above.hAtT1NotBelow = ProgramH(pieces[i + 1].poly, static_cast<float>(pieces[i].t1));
            fit(i, above);
        }
    }

    FitError PieceError(const Piece& p, const std::vector<PhaseGroup>& groups, int points)
    {
        return MeasureFit(p.poly, groups[static_cast<std::size_t>(p.group)].Ref(p.t0, p.t1), p.t0, p.t1, points);
    }

    double Score(const FitError& e, const FitTolerance& t) { return std::max(e.cpRel / t.cpRel, e.g / t.g); }

    //! Pieces i and i + 1 as one, fitted freely.
    Piece MergedPiece(const std::vector<Piece>& pieces, std::size_t i, const std::vector<PhaseGroup>& groups,
        const ImportOptions& o)
    {
        CheckStop(o);
        Piece m = pieces[i];
        m.t1 = pieces[i + 1].t1;
        m.poly = FitPhi(groups[static_cast<std::size_t>(m.group)].Ref(m.t0, m.t1), m.t0, m.t1, {}, o.target);
        return m;
    }

    //! Where two neighbouring pieces of one phase can become one that still meets the target, the
    //! pair whose merged fit is best; pieces.size() when there is none.
    std::size_t BestMerge(const std::vector<Piece>& pieces, const std::vector<PhaseGroup>& groups, const ImportOptions& o,
        double limit, Piece& merged)
    {
        std::size_t best = pieces.size();
        double bestScore = limit;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            if (pieces[i].group != pieces[i + 1].group || !pieces[i + 1].join)
                continue;
            const Piece m = MergedPiece(pieces, i, groups, o);
            const double score = Score(PieceError(m, groups, kSplitProbe), o.target);
            if (score <= bestScore) {
                bestScore = score;
                best = i;
                merged = m;
            }
        }
        return best;
    }

    //! Splits the worst piece until every piece meets the target. At the count limit, two
    //! neighbours that one polynomial can serve are merged to free a place.
    void RefinePieces(std::vector<Piece>& pieces, const std::vector<PhaseGroup>& groups, const ImportOptions& o)
    {
        FitPieces(pieces, groups, o.target, o);
        for (int round = 0; round < 3 * o.maxPolys; ++round) {
            std::size_t worst = pieces.size();
            double worstScore = 1;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (pieces[i].t1 - pieces[i].t0 < kMinSplitWidth)
                    continue;
                const double score = Score(PieceError(pieces[i], groups, kSplitProbe), o.target);
                if (score > worstScore) {
                    worstScore = score;
                    worst = i;
                }
            }
            if (worst == pieces.size())
                return;
            if (static_cast<int>(pieces.size()) >= o.maxPolys) {
                Piece merged;
                const std::size_t m = BestMerge(pieces, groups, o, 0.9, merged);
                if (m == pieces.size() || m == worst || m + 1 == worst)
                    return;
                pieces[m] = merged;
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(m) + 1);
                if (worst > m)
                    --worst;
            }
            Piece second = pieces[worst];
            const double mid = static_cast<float>((pieces[worst].t0 + pieces[worst].t1) / 2);
            pieces[worst].t1 = mid;
            second.t0 = mid;
            second.join = true; // a split inside one phase is no transition
            pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(worst) + 1, second);
            FitPieces(pieces, groups, o.target, o);
        }
    }

    //! Merges neighbouring pieces of one phase wherever one polynomial meets the target over both
    //! with room to spare: fewer polynomials, and more of them left for where they are needed.
    void MergeEasyPieces(std::vector<Piece>& pieces, const std::vector<PhaseGroup>& groups, const ImportOptions& o)
    {
        for (std::size_t i = 0; i + 1 < pieces.size();) {
            if (pieces[i].group != pieces[i + 1].group || !pieces[i + 1].join) {
                ++i;
                continue;
            }
            const Piece merged = MergedPiece(pieces, i, groups, o);
            const FitError e = PieceError(merged, groups, kSplitProbe);
            if (Score(e, o.target) <= 0.5) {
                pieces[i] = merged;
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            } else {
                ++i;
            }
        }
    }

    //! Merges neighbouring pieces of one phase, the pair that fits best first, down to the count.
    //! The score of every pair is kept: a merge fits only the two new pairs it makes, so a
    //! substance of many ranges costs fits in proportion to its ranges, not to their square.
    bool MergePieces(std::vector<Piece>& pieces, const std::vector<PhaseGroup>& groups, const ImportOptions& o)
    {
        const auto pairScore = [&](std::size_t i) -> double {
            if (pieces[i].group != pieces[i + 1].group)
                return INFINITY;
            return Score(PieceError(MergedPiece(pieces, i, groups, o), groups, kSplitProbe), o.target);
        };
        std::vector<double> scores; // scores[i]: pieces i and i + 1 as one
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
            scores.push_back(pairScore(i));
        while (static_cast<int>(pieces.size()) > o.maxPolys) {
            std::size_t best = pieces.size();
            for (std::size_t i = 0; i < scores.size(); ++i)
                if (pieces[i].group == pieces[i + 1].group && (best == pieces.size() || scores[i] < scores[best]))
                    best = i;
            if (best == pieces.size())
                return false;
            pieces[best].t1 = pieces[best + 1].t1;
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(best) + 1);
            scores.erase(scores.begin() + static_cast<std::ptrdiff_t>(best));
            if (best < scores.size())
                scores[best] = pairScore(best);
            if (best > 0)
                scores[best - 1] = pairScore(best - 1);
        }
        FitPieces(pieces, groups, o.target, o);
        return true;
    }

    //! The final measurement: every NASA interval at 1000 points, each point with the piece of its
    //! phase that covers it.
    void Measure(ImportedSubstance& out, const std::vector<Piece>& pieces, const std::vector<PhaseGroup>& groups,
        double carriedFrom)
    {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            for (std::size_t k = 0; k < groups[g].intervals.size(); ++k) {
                const NasaInterval& iv = groups[g].intervals[k];
                IntervalReport rep { groups[g].names.front(), iv.tMin, iv.tMax, {} };
                double lo = iv.tMin;
                if (g == 0 && k == 0)
                    lo = std::min(lo, carriedFrom);
                for (const Piece& p : pieces) {
                    if (p.group != static_cast<int>(g))
                        continue;
                    const double a = std::max(lo, p.t0), b = std::min(iv.tMax, p.t1);
                    if (b <= a) // a piece that only touches the interval at its end belongs to the next
                        continue;
                    const int n = std::max(2, static_cast<int>(kReportPoints * (b - a) / (iv.tMax - lo)));
                    rep.error.Merge(MeasureFit(p.poly, MakeReference({ iv }, groups[g].sShift), a, b, n));
                }
                out.worst.Merge(rep.error);
                out.intervals.push_back(rep);
            }
        }
    }

    //! Builds one substance from its phase groups; nothing when it cannot be fitted.
    std::optional<std::string> Build(ImportedSubstance& out, std::vector<PhaseGroup>& groups, bool condensed,
        const ImportOptions& o)
    {
        std::vector<Piece> pieces;
        double previousEnd = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            auto& ivs = groups[g].intervals;
            std::sort(ivs.begin(), ivs.end(), [](const auto& a, const auto& b) { return a.tMin < b.tMin; });
            // Phases that overlap in temperature (a NASA seam) follow each other: the later one
            // starts where the earlier ends.
            for (std::size_t k = 0; k < ivs.size(); ++k) {
                double t0 = std::max(ivs[k].tMin, previousEnd);
                const double t1 = ivs[k].tMax;
                if (t1 <= t0)
                    continue;
                Piece p;
                p.group = static_cast<int>(g);
                p.t0 = t0;
                p.t1 = t1;
                if (condensed && !pieces.empty() && pieces.back().group == p.group && k > 0) {
                    const long double jump = ivs[k].H(ivs[k].tMin) - ivs[k - 1].H(ivs[k].tMin);
                    p.join = std::fabs(static_cast<double>(jump)) < kContinuousH;
                }
                pieces.push_back(p);
                previousEnd = t1;
            }
        }
        if (pieces.empty())
            return "no temperature range left after the phases were ordered";
        double carriedFrom = pieces.front().t0;
        if (pieces.front().t0 > kStandardT && pieces.front().t0 < kStandardT + kCarryDown) {
            carriedFrom = kStandardT;
            pieces.front().t0 = kStandardT;
        }
        out.refMin = pieces.front().t0;
        out.refMax = pieces.back().t1;
        if (static_cast<int>(pieces.size()) > o.maxPolys) {
            if (!MergePieces(pieces, groups, o))
                return "more than nine phases";
        } else {
            MergeEasyPieces(pieces, groups, o);
            RefinePieces(pieces, groups, o);
        }
        for (const Piece& p : pieces) {
            out.polys.push_back(p.poly);
            if (o.trace) {
                const FitError e = PieceError(p, groups, kReportPoints);
                std::fprintf(stderr, "  piece group %d  %9.3f..%9.3f join %d  cp %.5f%% at %.1f  G %.3f at %.1f\n",
                    p.group, p.t0, p.t1, p.join ? 1 : 0, 100 * e.cpRel, e.atCp, e.g, e.atG);
            }
        }
        Measure(out, pieces, groups, carriedFrom);
        if (!(out.worst.cpRel <= o.excludeCpRel)) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "fit worse than %g %% in Cp (%.2f %% at %.0f K)", 100 * o.excludeCpRel,
                100 * out.worst.cpRel, out.worst.atCp);
            return std::string(buf);
        }
        if (!(out.worst.g <= o.excludeG)) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "fit worse than %g J/mol in G (%.3g J/mol at %.0f K)", o.excludeG,
                out.worst.g, out.worst.atG);
            return std::string(buf);
        }
        return std::nullopt;
    }

    std::string Upper(std::string s)
    {
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

} // namespace

ImportResult ImportSpecies(
    const std::vector<NasaSpecies>& species, const std::map<std::string, LennardJones>& transport, const ImportOptions& o)
{
    ImportResult result;
    for (const auto& s : species)
        if (!s.note.empty())
            result.repaired.push_back({ s.name, s.note });
    for (std::size_t i = 0; i < species.size();) {
        const NasaSpecies& first = species[i];
        // A condensed compound: consecutive records whose phase flag rises.
        std::size_t end = i + 1;
        if (first.phase > 0)
            while (end < species.size() && species[end].phase > species[end - 1].phase)
                ++end;
        const bool condensed = first.phase > 0;
        if (!o.only.empty() && first.name.rfind(o.only, 0) != 0) {
            i = end;
            continue;
        }
        if (o.trace)
            std::fprintf(stderr, "%s\n", first.name.c_str());
        std::vector<std::string> names;
        for (std::size_t k = i; k < end; ++k)
            names.push_back(species[k].name);

        ImportedSubstance out;
        out.condensed = condensed;
        auto reject = [&](const std::string& why) {
            std::string joined;
            for (const auto& n : names)
                joined += (joined.empty() ? "" : " + ") + n;
            result.excluded.push_back({ joined, why });
        };
        if (auto why = CheckStorable(first, out.elements)) {
            reject(*why);
            i = end;
            continue;
        }
        std::vector<PhaseGroup> groups;
        for (std::size_t k = i; k < end; ++k) {
            const NasaSpecies& s = species[k];
            if (s.intervals.empty())
                continue;
            if (groups.empty() || groups.back().names.back() != s.name)
                groups.push_back({});
            groups.back().names.push_back(s.name);
            groups.back().intervals.insert(groups.back().intervals.end(), s.intervals.begin(), s.intervals.end());
        }
        if (groups.empty()) {
            reject("no polynomials");
            i = end;
            continue;
        }
        const long double shift = condensed ? 0 : kBarToAtmShift;
        for (auto& g : groups) {
            g.sShift = shift;
            g.ref = MakeReference(g.intervals, shift);
        }

        out.formula = StoredFormula(first.name, condensed);
        out.engName = condensed ? ChemicalCase(WithoutPhaseLabel(first.name, true)) : first.name;
        out.rusName = RussianName(out.formula, out.elements);
        if (out.rusName.empty())
            out.rusName = out.engName;
        if (!condensed) {
            if (auto it = transport.find(Upper(first.name)); it != transport.end()) {
                out.stateValue1 = static_cast<float>(it->second.sigma);
                out.stateValue2 = static_cast<float>(it->second.epsK);
            }
        }
        if (auto why = Build(out, groups, condensed, o)) {
            reject(*why);
            i = end;
            continue;
        }
        // One reference over all phases, for checks of the shipped data.
        out.reference = [groups](long double T) {
            const PhaseGroup* g = &groups.front();
            for (const auto& candidate : groups)
                if (T >= candidate.intervals.front().tMin)
                    g = &candidate;
            return g->ref(T);
        };
        result.substances.push_back(std::move(out));
        i = end;
    }

    // Stored formulas name substances in expressions: they must be unique.
    std::set<std::string> seen;
    for (auto& s : result.substances) {
        std::string f = s.formula;
        for (int k = 2; !seen.insert(f).second; ++k)
            f = s.formula.substr(0, 16) + std::to_string(k);
        s.formula = f;
    }
    return result;
}

void WriteImportedDatabase(
    const std::filesystem::path& dir, int db, const std::vector<ImportedSubstance>& substances, int rec3Size)
{
    const DatabaseSet set(dir, rec3Size);
    for (const auto& path : { set.IndexPath(db), set.HeaderPath(db), set.PolyPath(db) })
        std::filesystem::remove(path);
    CreateEmptyDatabase(set, db);
    DatabaseWriter writer(set, db);
    writer.SetBatch(true);
    for (const ImportedSubstance& s : substances) {
        Composition comp {};
        for (std::size_t k = 0; k < s.elements.size(); ++k) {
            comp[2 * k] = static_cast<uint8_t>(s.elements[k].first);
            comp[2 * k + 1] = static_cast<uint8_t>(s.elements[k].second);
        }
        comp[10] = s.condensed ? kStateCondensed : kStateGas;
        writer.Append(comp, Utf8ToWin(s.formula), Utf8ToWin(s.rusName), Utf8ToWin(s.engName), s.stateValue1,
            s.stateValue2, s.polys);
    }
    writer.Sync();
}

std::string ImportReport(const ImportResult& result, const ImportOptions& o)
{
    std::vector<double> cp, g;
    int within = 0;
    for (const auto& s : result.substances) {
        cp.push_back(s.worst.cpRel);
        g.push_back(s.worst.g);
        if (s.worst.Within(o.target))
            ++within;
    }
    std::sort(cp.begin(), cp.end());
    std::sort(g.begin(), g.end());
    const auto pct = [](const std::vector<double>& v, double q) {
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
    };
    std::ostringstream out;
    char line[512];
    out << "Import of the NASA-9 data: " << result.substances.size() << " substances written, "
        << result.excluded.size() << " records or compounds left out.\n";
    std::snprintf(line, sizeof line,
        "Within the target (Cp within %.2f %%, G within %.1f J/mol at 1000 points of every interval): %d of %zu "
        "(%.2f %%)\n\n",
        100 * o.target.cpRel, o.target.g, within, result.substances.size(),
        result.substances.empty() ? 0.0 : 100.0 * within / static_cast<double>(result.substances.size()));
    out << line;
    out << "Worst error of each substance    median       95th %       99th %       worst\n";
    std::snprintf(line, sizeof line, "Cp, %%                          %9.4f    %9.4f    %9.4f    %9.4f\n", 100 * pct(cp, 0.5),
        100 * pct(cp, 0.95), 100 * pct(cp, 0.99), cp.empty() ? 0.0 : 100 * cp.back());
    out << line;
    std::snprintf(line, sizeof line, "G, J/mol                        %9.4f    %9.4f    %9.4f    %9.4f\n\n", pct(g, 0.5),
        pct(g, 0.95), pct(g, 0.99), g.empty() ? 0.0 : g.back());
    out << line;

    out << "Substances (stored formula, polynomials, worst Cp error %, at K, worst G error J/mol, at K, NASA records)\n";
    for (const auto& s : result.substances) {
        std::set<std::string> records;
        std::string names;
        for (const auto& iv : s.intervals)
            if (records.insert(iv.nasaName).second)
                names += (names.empty() ? "" : " + ") + iv.nasaName;
        std::snprintf(line, sizeof line, "%-20s %d  %8.4f %7.1f  %8.3f %7.1f  %s%s\n", s.formula.c_str(),
            static_cast<int>(s.polys.size()), 100 * s.worst.cpRel, s.worst.atCp, s.worst.g, s.worst.atG, names.c_str(),
            s.worst.Within(o.target) ? "" : "  [outside the target]");
        out << line;
    }
    out << "\nLeft out\n";
    for (const auto& e : result.excluded)
        out << e.nasaName << ": " << WinToUtf8(e.reason) << "\n"; // a reader's reasons are Windows-1251
    out << "\nRead with a repair\n";
    for (const auto& e : result.repaired)
        out << e.nasaName << ": " << e.reason << "\n";
    return out.str();
}

} // namespace termika::import
