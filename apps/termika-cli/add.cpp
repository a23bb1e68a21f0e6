// termika-cli add: a new substance in the user's database (database 0).

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "database/formula.h"
#include "database/new_substance.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <span>

namespace termika::cli {
namespace {

    // Reads the options of the add command, builds a gas or condensed substance from them and
    // saves it as a new entry of database 0. AddCommand declares the options through ReadCommand,
    // opens the session with StartSession, then hands both to Add. Add checks everything before it
    // writes anything: one formula, a state, options that fit that state, the formula's length and
    // parse, the number and shape of the polynomials, CheckPolynomials and the name. Only then
    // does it create database 0's folder, save the substance and print its name with the written
    // files.
    struct AddOptions {
        CommonOptions common;
        std::optional<std::string> state, nameEn, nameRu, source, diameter, charT, density;
        std::vector<std::string> polys;
    };

    // Every fault found here is thrown as a UsageError before CreateEmptyDatabase, so a rejected
    // command leaves the database folder untouched.
    int Add(const AddOptions& o, const DatabaseSet& set)
    {
        if (o.common.positional.size() != 1)
            throw UsageError { "add ждёт одну формулу" };
        if (!o.state || (*o.state != "gas" && *o.state != "cond"))
            throw UsageError { "add требует --state gas или --state cond" };
        const bool gas = *o.state == "gas";
        if (gas && o.density)
            throw UsageError { "--density только для конденсированного вещества" };
        if (!gas && (o.diameter || o.charT))
            throw UsageError { "--diameter и --char-T только для газа" };
        // Each value is stored as a float, so a magnitude above FLT_MAX is refused here rather
        // than becoming infinity on the cast. The negated test also refuses NaN. Both a parse
        // failure and a range failure come out as one usage error naming the option and the text.
        const auto number = [](const std::string& text, const char* what) {
            try {
                const double v = StrToReal(text);
                if (!(std::fabs(v) <= FLT_MAX))
                    throw Error(W("вне диапазона"));
                return v;
            } catch (const Error&) {
                throw UsageError { std::string("не число (или вне диапазона одинарной точности): ") + what + " " + text };
            }
        };
        std::unique_ptr<Substance> s;
        if (gas) {
            auto g = std::make_unique<GasSubstance>();
            // An option not given is stored as 0. For density, FormatInfo later prints that as an
            // empty value.
            g->Diameter = o.diameter ? static_cast<float>(number(*o.diameter, "--diameter")) : 0.0f;
            g->CharTemp = o.charT ? static_cast<float>(number(*o.charT, "--char-T")) : 0.0f;
            s = std::move(g);
        } else {
            auto c = std::make_unique<CondSubstance>();
            c->Density = o.density ? static_cast<float>(number(*o.density, "--density")) : 0.0f;
            s = std::move(c);
        }
        const std::string formula = Utf8ToWin(o.common.positional[0]);
        // The formula is part of the command line: a fault in it is a usage error, as an unknown
        // element is in every other command.
        if (formula.size() > 20)
            throw UsageError { "Формула длиннее 20 символов: " + o.common.positional[0] };
        s->Formula = formula;
        s->DbIndex = 0;
        s->IndexPos = -1; // new: appended
        // The cut counts bytes after conversion to Windows-1251, where each character is one byte,
        // so a name keeps at most 45 characters.
        s->EngName = Utf8ToWin(o.nameEn.value_or("")).substr(0, 45);
        s->RusName = Utf8ToWin(o.nameRu.value_or("")).substr(0, 45);
        s->Source = Utf8ToWin(o.source.value_or(""));
        try {
            s->Comp = ParseFormula(formula);
        } catch (const Error& e) {
            throw UsageError { WinToUtf8(e.what()) };
        }
        // ParseFormula fills the composition, and slot 10 is then given the state. The mass is
        // computed only after that, from the complete record.
        s->Comp[10] = gas ? kStateGas : kStateCondensed;
        s->Mass = CompositionMass(s->Comp);
        if (o.polys.empty()) // the editing window cannot make one either
            throw UsageError { "add требует хотя бы один --poly: вещество без полиномов не имеет функций" };
        if (o.polys.size() > static_cast<std::size_t>(kMaxPolys))
            throw UsageError { "не больше девяти полиномов" };
        for (const std::string& text : o.polys) {
            const auto items = SplitList(text);
            if (items.size() != 9)
                throw UsageError { "--poly ждёт девять чисел: Tmin,Tmax,f1,...,f7 (" + text + ")" };
            // PolyCount is raised before it is used, so polynomials are numbered from 1 as Poly(i)
            // expects. After the loop, the first PolyCount records of Polys are the ones the span
            // below checks.
            PolyRec& p = s->Poly(++s->PolyCount);
            p.Tmin = static_cast<float>(number(items[0], "Tmin"));
            p.Tmax = static_cast<float>(number(items[1], "Tmax"));
            for (std::size_t k = 0; k < 7; ++k) { // typed in the unit of --calorie, stored in joules
                // Dividing by EnergyFactor can push a value that fitted as typed out of float
                // range. So the joule value is checked again before the cast.
                const double f = number(items[k + 2], "f") / static_cast<double>(EnergyFactor);
                if (!(std::fabs(f) <= FLT_MAX))
                    throw UsageError { "вне диапазона одинарной точности в джоулях: f " + items[k + 2] };
                p.f[k] = static_cast<float>(f);
            }
        }
        CheckPolynomials(std::span<const PolyRec>(s->Polys.data(), static_cast<std::size_t>(s->PolyCount)));
        // The name is checked only against the names already in database 0, the one being written.
        s->Name = CheckNewName(formula, NamesInDatabase(set, 0));
        CreateEmptyDatabase(set, 0); // a folder that cannot be made says why, before the save
        SaveSubstance(set, *s);
        Print(WinToUtf8(s->Name) + "\n" + WrittenFilesLine(set));
        return 0;
    }

} // namespace

int AddCommand(const CommandArgs& a)
{
    AddOptions o;
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) {
            DeclareValue(app, "--state", o.state);
            DeclareValue(app, "--name-en", o.nameEn, true);
            DeclareValue(app, "--name-ru", o.nameRu, true);
            DeclareValue(app, "--source", o.source, true);
            DeclareValue(app, "--diameter", o.diameter);
            DeclareValue(app, "--char-T", o.charT);
            DeclareValue(app, "--density", o.density);
            app.add_option("--poly", o.polys)->allow_extra_args(false);
        }))
        return 0;
    return Add(o, StartSession(o.common, a.argv0).set);
}

} // namespace termika::cli
