#include "coefficients/user_import.h"

#include "coefficients/naming.h"

#include "database/formula.h"
#include "database/new_substance.h"
#include "database/substance.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/numtext.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace termika::import {
namespace {

    bool HasElement(const NasaSpecies& s, const std::string& symbol)
    {
        for (const auto& [sym, count] : s.formula) {
            if (sym.size() != symbol.size())
                continue;
            bool same = true;
            for (std::size_t k = 0; k < sym.size(); ++k)
                same = same
                    && std::toupper(static_cast<unsigned char>(sym[k]))
                        == std::toupper(static_cast<unsigned char>(symbol[k]));
            if (same)
                return true;
        }
        return false;
    }

    //! Mechanism files write names in capitals: "AR" is argon when the species holds argon; "NCO"
    //! stays, cobalt being no part of it.
    std::string CaseByComposition(const NasaSpecies& s)
    {
        std::string name = s.name;
        for (std::size_t i = 0; i + 1 < name.size(); ++i) {
            const auto a = static_cast<unsigned char>(name[i]), b = static_cast<unsigned char>(name[i + 1]);
            if (!std::isupper(a) || !std::isupper(b))
                continue;
            const std::string pair { static_cast<char>(a), static_cast<char>(std::tolower(b)) };
            if (HasElement(s, pair) && !HasElement(s, std::string(1, static_cast<char>(b))))
                name[i + 1] = static_cast<char>(std::tolower(b));
        }
        return name;
    }

    //! The importer's reasons in the user's language.
    std::string ReasonText(const std::string& why)
    {
        static const std::pair<const char*, const char*> known[] = {
            { "ion", "ион: заряд в базе данных не хранится" },
            { "contains the electron", "электрон: заряд в базе данных не хранится" },
            { "fractional atom count", "дробное число атомов: у вещества базы данных атомы целые" },
            { "more than 255", "больше 255 атомов одного элемента" },
            { "no elements", "нет элементов" },
            { "more than five elements", "больше пяти элементов" },
            { "no polynomials", "нет полиномов" },
            { "no temperature range", "не осталось интервала температур" },
            { "more than nine phases", "больше девяти фаз" },
        };
        for (const auto& [prefix, text] : known)
            if (why.rfind(prefix, 0) == 0)
                return W(text);
        if (const std::string pseudo = "pseudo-element or element without a number: "; why.rfind(pseudo, 0) == 0) {
            const std::string symbol = why.substr(pseudo.size());
            if (symbol == "D" || symbol == "d")
                return W("дейтерий D: изотопа нет в таблице элементов");
            return W("элемент без номера в таблице элементов: ") + PathForMessage(symbol);
        }
        // "fit worse than 1 % in Cp (3.20 % at 400 K)", "fit worse than 500 J/mol in G (…)"
        if (why.rfind("fit worse", 0) == 0) {
            std::string detail = why.substr(why.find('(') == std::string::npos ? why.size() : why.find('('));
            if (const auto at = detail.find(" at "); at != std::string::npos)
                detail.replace(at, 4, W(" при "));
            if (const auto j = detail.find("J/mol"); j != std::string::npos)
                detail.replace(j, 5, W("Дж/моль"));
            return (why.find(" in G ") != std::string::npos
                           ? W("полиномы не повторяют G файла точнее ") + RealToStrG(6, kRefuseG, '.') + W(" Дж/моль ")
                           : W("полиномы не повторяют Cp файла точнее ") + RealToStrG(6, 100 * kRefuseCpRel, '.') + " % ")
                + detail;
        }
        return PathForMessage(why);
    }

    std::string TemperatureText(long double T) { return RealToStrG(6, static_cast<double>(T), '.') + " K"; }

    //! Why the file's own functions are no substance's, or nothing: Cp not positive and finite, or
    //! values beyond what any substance has, at 65 points of every interval.
    std::optional<std::string> ImplausibleData(const std::vector<NasaSpecies>& group)
    {
        for (const NasaSpecies& s : group) {
            for (const NasaInterval& iv : s.intervals) {
                if (!(iv.tMax <= kMaxPlausibleT))
                    return W("температура выше ") + TemperatureText(kMaxPlausibleT) + W(" в данных файла");
                constexpr int kPoints = 64;
                for (int k = 0; k <= kPoints; ++k) {
                    const long double T = iv.tMin + (static_cast<long double>(iv.tMax) - iv.tMin) * k / kPoints;
                    const long double cp = iv.Cp(T), h = iv.H(T), sv = iv.S(T);
                    const std::string at = W(" при T = ") + TemperatureText(T);
                    if (!std::isfinite(cp) || !std::isfinite(h) || !std::isfinite(sv))
                        return W("Cp, H или S файла не конечны") + at;
                    if (!(cp > 0))
                        return W("Cp файла не положительна") + at + ": " + RealToStrG(6, static_cast<double>(cp), '.')
                            + W(" Дж/(моль·К)");
                    if (cp > kMaxPlausibleCp || std::fabs(h) > kMaxPlausibleH || std::fabs(sv) > kMaxPlausibleS)
                        return W("значения файла вне пределов правдоподобного (Cp до ")
                            + RealToStrG(3, kMaxPlausibleCp, '.') + W(" Дж/(моль·К), |H| до ")
                            + RealToStrG(3, kMaxPlausibleH, '.') + W(" Дж/моль, |S| до ")
                            + RealToStrG(3, kMaxPlausibleS, '.') + W(" Дж/(моль·К))") + at;
                }
            }
        }
        return std::nullopt;
    }

    //! The stored formula of a name for the report of a species that cannot be stored.
    std::string ShownFormula(const std::string& name, bool condensed)
    {
        try {
            return Utf8ToWin(StoredFormula(name, condensed));
        } catch (const std::exception&) {
            return PathForMessage(name);
        }
    }

    //! Consecutive records of one condensed compound (NASA-9: the phase number rises) form one
    //! substance, as in database 1.
    std::vector<std::pair<std::size_t, std::size_t>> Groups(const std::vector<NasaSpecies>& species)
    {
        std::vector<std::pair<std::size_t, std::size_t>> groups;
        for (std::size_t i = 0; i < species.size();) {
            std::size_t end = i + 1;
            if (species[i].phase > 0)
                while (end < species.size() && species[end].phase > species[end - 1].phase)
                    ++end;
            groups.emplace_back(i, end);
            i = end;
        }
        return groups;
    }

    Composition CompositionOf(const ImportedSubstance& s)
    {
        std::vector<std::pair<int, int>> elements = s.elements;
        std::sort(elements.begin(), elements.end());
        Composition comp {};
        for (std::size_t k = 0; k < elements.size() && k < 5; ++k) {
            comp[2 * k] = static_cast<uint8_t>(elements[k].first);
            comp[2 * k + 1] = static_cast<uint8_t>(elements[k].second);
        }
        return comp;
    }

    bool Composes(const std::string& formula, const Composition& comp)
    {
        try {
            const Composition parsed = ParseFormula(formula);
            return std::equal(parsed.begin(), parsed.begin() + 10, comp.begin());
        } catch (const Error&) {
            return false;
        }
    }

    //! The program takes a new substance's composition from its formula: "CH2(S)", singlet
    //! methylene, would read as CH2S, "C8H18(n_octa)(к)" not at all. A tag that reads as elements
    //! goes to lower case, a condensed one joins the state's qualifier ("C8H18(к_n_octa)");
    //! failing that, the formula is written from the composition with the name as its tag.
    std::optional<std::string> FormulaOfComposition(const std::string& formula, const ImportedSubstance& s)
    {
        const Composition comp = CompositionOf(s);
        if (Composes(formula, comp))
            return formula;
        const std::string mark = W("(к)");
        const bool condensed = s.condensed && formula.size() > mark.size()
            && formula.compare(formula.size() - mark.size(), mark.size(), mark) == 0;
        const std::string base = formula.substr(0, formula.size() - (condensed ? mark.size() : 0));
        const auto lower = [](std::string t) {
            for (char& c : t) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (std::string_view("()[]").find(c) != std::string_view::npos)
                    c = '_';
            }
            return t;
        };
        // One qualifier: "(tag)" of a gas, "(к_tag)" of a condensed substance.
        const auto qualified = [&](const std::string& head, const std::string& tag) {
            std::string q = condensed ? W("к") + (tag.empty() ? "" : "_" + tag) : tag;
            constexpr std::size_t kMax = 18;
            const std::size_t room = kMax - std::min(kMax, head.size() + 2);
            q = q.substr(0, room);
            return q.empty() ? head : head + "(" + q + ")";
        };
        std::vector<std::string> tries;
        if (const auto open = base.find('('); open != std::string::npos && open > 0 && base.back() == ')')
            tries.push_back(qualified(base.substr(0, open), lower(base.substr(open + 1, base.size() - open - 2))));
        std::string plain; // in the file's order of elements: C12H23, not H23C12
        for (const auto& [element, count] : s.elements)
            plain += TrimText(Element(element).Symbol) + (count > 1 ? std::to_string(count) : "");
        tries.push_back(qualified(plain, lower(base)));
        for (const std::string& t : tries)
            if (t.size() <= 18 && Composes(t, comp))
                return t;
        return std::nullopt;
    }

    std::unique_ptr<Substance> MakeSubstance(const ImportCandidate& c, const std::string& formula)
    {
        std::unique_ptr<Substance> s;
        if (c.condensed)
            s = std::make_unique<CondSubstance>();
        else {
            auto g = std::make_unique<GasSubstance>();
            g->Diameter = c.substance.stateValue1;
            g->CharTemp = c.substance.stateValue2;
            s = std::move(g);
        }
        s->Comp = CompositionOf(c.substance);
        s->Comp[10] = c.condensed ? kStateCondensed : kStateGas;
        s->Mass = CompositionMass(s->Comp);
        s->Formula = formula;
        s->DbIndex = 0;
        s->IndexPos = -1;
        s->RusName = c.rusName;
        s->EngName = c.engName;
        s->PolyCount = static_cast<int32_t>(c.substance.polys.size());
        for (std::size_t k = 0; k < c.substance.polys.size(); ++k)
            s->Polys[k] = c.substance.polys[k];
        return s;
    }

} // namespace

std::string NumberedFormula(const std::string& formula, int number)
{
    constexpr std::size_t kMax = 18; // so that "_0" fits the 20 characters of a name
    const std::string n = std::to_string(number);
    bool qualified = false; // a last group the composition ignores
    if (!formula.empty() && formula.back() == ')' && formula.rfind('(') != std::string::npos) {
        try {
            qualified = ParseFormula(formula) == ParseFormula(formula.substr(0, formula.rfind('(')));
        } catch (const Error&) {
        }
    }
    const std::size_t open = qualified ? formula.rfind('(') : formula.size();
    const std::string base = formula.substr(0, open);
    if (base.size() + 2 + n.size() > kMax)
        return {};
    const std::string tag = qualified ? formula.substr(open + 1, formula.size() - open - 2) : "";
    return base + "(" + tag.substr(0, kMax - base.size() - 2 - n.size()) + n + ")";
}

std::string ImportReportHeader()
{
    return "имя\tформула\tсостояние\tинтервал, K\tмакс. ΔCp, %\tмакс. ΔG, Дж/моль\tв пределах цели";
}

std::string ImportReportLine(const ImportCandidate& c, char separator)
{
    std::string line = WinToUtf8(c.name) + "\t" + WinToUtf8(c.formula) + "\t" + (c.condensed ? "конд" : "газ") + "\t";
    if (!c.problem.empty())
        return line + "-\t-\t-\t-";
    return line + RealToStrG(7, c.tMin, separator) + "–" + RealToStrG(7, c.tMax, separator) + "\t"
        + RealToStrFixed(100 * c.worst.cpRel, 15, 4, separator) + "\t" + RealToStrFixed(c.worst.g, 15, 2, separator)
        + "\t" + (c.withinTarget ? "да" : "нет");
}

std::string ImportProgressText(std::size_t done, std::size_t total)
{
    return "подгонка: " + std::to_string(done) + " из " + std::to_string(total) + " веществ";
}

namespace {

    //! One species of the plan (a group of records of one compound); nothing when a stop was
    //! asked for in the middle of its fit.
    std::optional<ImportCandidate> PlanOne(
        const std::vector<NasaSpecies>& species, std::pair<std::size_t, std::size_t> range, const ImportOptions& options)
    {
        std::vector<NasaSpecies> group(species.begin() + static_cast<std::ptrdiff_t>(range.first),
            species.begin() + static_cast<std::ptrdiff_t>(range.second));
        for (NasaSpecies& s : group)
            s.name = CaseByComposition(s);
        ImportCandidate c;
        const NasaSpecies& first = species[range.first];
        c.fileName = first.label.empty() ? first.name : first.label;
        c.line = first.line;
        c.condensed = group.front().phase > 0;
        std::string readerProblem;
        for (const NasaSpecies& s : group)
            if (readerProblem.empty())
                readerProblem = s.problem;
        const auto refuse = [&](const std::string& why) {
            c.formula = ShownFormula(group.front().name, c.condensed);
            c.name = SubstanceNameOf(c.formula, 0);
            c.problem = why;
            c.substance = {};
        };
        try {
            if (!readerProblem.empty()) {
                refuse(readerProblem);
            } else if (const auto implausible = ImplausibleData(group)) {
                refuse(*implausible);
            } else if (const ImportResult r = ImportSpecies(group, {}, options); r.substances.empty()) {
                refuse(r.excluded.empty() ? W("не удалось подогнать полиномы") : ReasonText(r.excluded.front().reason));
            } else {
                c.substance = r.substances.front();
                if (!first.label.empty())
                    c.substance.engName = first.label;
                c.formula = Utf8ToWin(c.substance.formula);
                if (const auto f = FormulaOfComposition(c.formula, c.substance))
                    c.formula = *f;
                else
                    c.problem = W("из формулы ") + c.formula + W(" не выходит состав вещества");
                c.name = SubstanceNameOf(c.formula, 0);
                c.tMin = c.substance.polys.front().Tmin;
                c.tMax = c.substance.polys.back().Tmax;
                c.worst = c.substance.worst;
                c.withinTarget = c.worst.Within(FitTolerance {});
                c.intervals = c.substance.intervals;
                try {
                    c.rusName = Utf8ToWin(c.substance.rusName).substr(0, 45);
                    c.engName = Utf8ToWin(c.substance.engName).substr(0, 45);
                } catch (const Error&) {
                    if (c.problem.empty())
                        c.problem = W("название \"") + PathForMessage(c.substance.engName)
                            + W("\" в файле не в кодировке UTF-8");
                }
                try {
                    CheckNewName(c.formula, {});
                    CheckPolynomials(c.substance.polys);
                    CheckNameForDatabase(c.rusName);
                    CheckNameForDatabase(c.engName);
                } catch (const Error& e) {
                    if (c.problem.empty())
                        c.problem = e.what();
                }
            }
        } catch (const FitStopped&) {
            return std::nullopt;
        } catch (const MathError&) {
            // An extreme number of the file overflows the fit: that species only.
            refuse(W("числа файла выходят за пределы вычислений: полиномы не подогнать"));
        } catch (const Error& e) {
            refuse(e.what());
        } catch (const std::exception&) {
            refuse(W("не удалось подогнать полиномы"));
        }
        return c;
    }

} // namespace

ImportPlan PlanImport(const std::vector<NasaSpecies>& species, const std::vector<std::string>& taken,
    const ImportProgress& progress, const ImportStop& stop)
{
    const auto groups = Groups(species);
    ImportOptions options;
    options.excludeCpRel = kRefuseCpRel;
    options.excludeG = kRefuseG;
    options.stop = stop;

    // The species are fitted on several threads, each taking the next one not yet taken; the
    // plan and the progress keep the file's order (progress counts the species done in a row
    // from the first, and is called on this thread only).
    std::vector<std::optional<ImportCandidate>> slots(groups.size());
    std::vector<char> finished(groups.size(), 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> halt { false };
    std::size_t running = 0;
    const auto work = [&] {
        for (;;) {
            const std::size_t g = next++;
            if (halt || g >= groups.size())
                break;
            std::optional<ImportCandidate> c = PlanOne(species, groups[g], options);
            const std::lock_guard lock(mutex);
            if (!c)
                halt = true; // stopped inside a fit
            slots[g] = std::move(c);
            finished[g] = 1;
            changed.notify_all();
        }
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_all();
    };
    const std::size_t threads
        = std::min<std::size_t>(groups.size(), std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16));
    std::vector<std::thread> pool;
    running = threads;
    for (std::size_t k = 0; k < threads; ++k)
        pool.emplace_back(work);
    std::size_t inOrder = 0; // species done in a row from the first
    std::size_t keep = groups.size(); // what the plan holds after a stop
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return running == 0 || (inOrder < groups.size() && finished[inOrder]); });
            const std::size_t before = inOrder;
            while (inOrder < groups.size() && finished[inOrder] && slots[inOrder])
                ++inOrder;
            if (inOrder > before && progress && keep == groups.size()) {
                lock.unlock();
                for (std::size_t done = before + 1; done <= inOrder; ++done) {
                    if (!progress(done, groups.size())) {
                        keep = done;
                        halt = true;
                        break;
                    }
                }
                lock.lock();
            }
            if (running == 0)
                break;
            if (inOrder < groups.size() && finished[inOrder] && !slots[inOrder])
                changed.wait(lock, [&] { return running == 0; }); // a stop inside a fit: wait for the rest
        }
    }
    for (std::thread& t : pool)
        t.join();

    ImportPlan plan;
    const std::set<std::string> inDatabase(taken.begin(), taken.end());
    std::map<std::string, int> inFile; // name → the first item of the plan with it
    for (std::size_t g = 0; g < std::min(inOrder, keep); ++g) {
        ImportCandidate& c = *slots[g];
        c.nameTaken = inDatabase.count(c.name) > 0;
        if (const auto [at, added] = inFile.emplace(c.name, static_cast<int>(plan.items.size())); !added)
            c.sameNameAs = at->second;
        plan.items.push_back(std::move(c));
    }
    plan.stopped = plan.items.size() < groups.size();
    return plan;
}

ImportWriteError::ImportWriteError(const std::string& what, ImportOutcome done)
    : LeadingError(what)
    , done(std::move(done))
{
}

ImportOutcome DecideImport(
    const DatabaseSet& set, const ImportPlan& plan, const std::vector<bool>& chosen, NameClash clash)
{
    ImportOutcome out;
    out.items.resize(plan.items.size());
    const std::vector<std::string> names = NamesInDatabase(set, 0);
    const std::set<std::string> inDatabase(names.begin(), names.end());
    std::map<std::string, std::size_t> decided; // a name given to an item of this import → the item
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        if (i >= chosen.size() || !chosen[i])
            continue;
        const ImportCandidate& c = plan.items[i];
        const auto skip = [&](const std::string& name, const std::string& why) {
            out.skipped.emplace_back(name, why);
            out.items[i].why = why;
        };
        if (!c.problem.empty()) {
            skip(c.name, c.problem);
            continue;
        }
        const auto isTaken
            = [&](const std::string& name) { return inDatabase.count(name) > 0 || decided.count(name) > 0; };
        std::string formula = c.formula;
        if (isTaken(c.name)) {
            if (clash == NameClash::Skip) {
                if (inDatabase.count(c.name) > 0) {
                    skip(c.name, W("такое имя уже есть в пользовательской базе данных"));
                } else {
                    const ImportCandidate& earlier = plan.items[decided.at(c.name)];
                    skip(c.name, W("имя совпадает с веществом ") + PathForMessage(earlier.fileName) + W(" (строка ")
                            + std::to_string(earlier.line) + W(") выше в этом же файле"));
                }
                continue;
            }
            for (int k = 2; !formula.empty() && isTaken(SubstanceNameOf(formula, 0)); ++k)
                formula = NumberedFormula(c.formula, k);
            if (formula.empty()) {
                skip(c.name, W("имя занято, а номер не помещается в 18 знаков формулы"));
                continue;
            }
        }
        std::string name;
        try {
            name = CheckNewName(formula, {});
            // The files take the composition from the formula: it must be the species' own.
            if (!Composes(formula, CompositionOf(c.substance)))
                throw Error(W("из формулы ") + formula + W(" не выходит состав вещества"));
        } catch (const Error& e) {
            skip(SubstanceNameOf(formula, 0), e.what());
            continue;
        }
        decided.emplace(name, i);
        out.written.push_back(name);
        out.items[i].name = name;
        out.items[i].formula = formula;
    }
    return out;
}

ImportOutcome WriteImport(const DatabaseSet& set, const ImportPlan& plan, const std::vector<bool>& chosen, NameClash clash)
{
    const ImportOutcome decided = DecideImport(set, plan, chosen, clash);
    ImportOutcome out;
    out.items.resize(plan.items.size());
    out.skipped = decided.skipped;
    for (std::size_t i = 0; i < plan.items.size(); ++i)
        out.items[i].why = decided.items[i].why;
    if (decided.written.empty())
        return out;
    // Names as a message lists them: the first few, then how many more.
    const auto listed = [](const std::vector<std::string>& names) {
        std::string text;
        constexpr std::size_t kShown = 10;
        for (std::size_t k = 0; k < names.size() && k < kShown; ++k)
            text += (k ? ", " : "") + names[k];
        if (names.size() > kShown)
            text += W(" и ещё ") + std::to_string(names.size() - kShown);
        return text;
    };
    std::optional<DatabaseWriter> writer;
    try {
        set.CheckRec3Size();
        writer.emplace(set, 0);
    } catch (const Error&) {
        std::throw_with_nested(ImportWriteError(W("Работа с базой данных невозможна; ничего не записано"), out));
    }
    // The first append checks the files against the index; the rest are this import's own, and the
    // files are flushed in batches and at the end instead of three times per substance.
    constexpr std::size_t kBatch = 256;
    std::size_t sinceSync = 0;
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const ImportOutcome::Item& d = decided.items[i];
        if (d.name.empty())
            continue;
        const ImportCandidate& c = plan.items[i];
        std::unique_ptr<Substance> s = MakeSubstance(c, d.formula);
        try {
            Composition comp = ParseFormula(d.formula);
            comp[10] = s->Comp[10];
            const auto [v1, v2] = s->StateValues();
            writer->Append(comp, d.formula, s->RusName, s->EngName, v1, v2,
                std::span<const PolyRec>(s->Polys.data(), static_cast<std::size_t>(s->PolyCount)));
            writer->SetBatch(true);
            if (++sinceSync == kBatch) {
                writer->Sync();
                sinceSync = 0;
            }
        } catch (const std::exception&) {
            std::throw_with_nested(ImportWriteError(W("Вещество ") + d.name + W(" не записано; до него записано веществ: ")
                    + std::to_string(out.written.size()) + (out.written.empty() ? "" : " (" + listed(out.written) + ")"),
                out));
        }
        out.written.push_back(d.name);
        out.items[i] = d;
    }
    try {
        writer->Sync();
    } catch (const std::exception&) {
        std::throw_with_nested(ImportWriteError(W("Записанное не сброшено на диск; записано веществ: ")
                + std::to_string(out.written.size()) + " (" + listed(out.written) + ")",
            out));
    }
    return out;
}

} // namespace termika::import
