// termika-cli eval: the calculator's expressions at a temperature or over a range.

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "foundation/codepage.h"

#include <memory>

namespace termika::cli {
namespace {

    struct EvalOptions {
        CommonOptions common;
        std::optional<std::string> elements;
        TemperatureOptions temperatures;
    };

    // Compiles each positional argument as one expression and prints their values through
    // PrintValues.
    int Run(const EvalOptions& o, const Session& s)
    {
        if (o.common.positional.empty())
            throw UsageError { "eval ждёт выражение" };
        if (o.elements)
            SearchSubstances(s.set, ParseElements(SplitList(*o.elements)), s.dbs, FoundSubstances);
        std::vector<std::unique_ptr<Expr>> exprs;
        for (const auto& text : o.common.positional) {
            auto e = std::make_unique<Expr>(FoundSubstances);
            const std::string win = Utf8ToWin(text);
            // The length is checked on the code-page text before compiling it.
            Expr::CheckLength(win);
            e->SetText(win);
            // A non-empty ErrorText after SetText means compilation failed and is handed to
            // CompileFailed.
            if (!e->ErrorText.empty())
                CompileFailed(*e);
            exprs.push_back(std::move(e));
        }
        // The raw pointers stay valid because exprs owns the expressions until Run returns.
        std::vector<Expr*> list;
        std::vector<std::string> names;
        for (const auto& e : exprs) {
            list.push_back(e.get());
            // The column names are each expression's stored Text.
            names.push_back(e->Text);
        }
        return PrintValues(o.temperatures, list, names, s.sep);
    }

} // namespace

int EvalCommand(const CommandArgs& a)
{
    EvalOptions o;
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) {
            DeclareValue(app, "--elements", o.elements);
            DeclareTemperatures(app, o.temperatures);
        }))
        return 0;
    const TemperatureOptions& t = o.temperatures;
    return Run(o, StartSession(o.common, a.argv0, { { &t.t, "--T" }, { &t.tFrom, "--T-from" }, { &t.tTo, "--T-to" } }));
}

} // namespace termika::cli
