// termika-cli search: the substances of the given elements.

#include "cli_common.h"
#include "cli_format.h"

#include <CLI/CLI.hpp>

#include "foundation/codepage.h"

namespace termika::cli {
namespace {

    struct SearchOptions {
        CommonOptions common;
        std::optional<std::string> elements; // taken only to say that the elements come without it
        bool names = false;
    };

    int Run(const SearchOptions& o, const Session& s)
    {
        if (o.elements)
            throw UsageError { "search принимает элементы без --elements: termika-cli search H O" };
        if (o.common.positional.empty())
            throw UsageError { "search ждёт символы элементов: termika-cli search H O" };
        const ElementSet selection = ParseElements(o.common.positional);
        const auto preview = PreviewSearch(s.set, selection, s.dbs);
        SearchSubstances(s.set, selection, s.dbs, FoundSubstances);
        if (o.names) {
            // For scripts and the shell's completion: the loaded names alone.
            for (std::size_t i = 0; i < FoundSubstances.Count(); ++i)
                Print(WinToUtf8(FoundSubstances.At(i).Name) + "\n");
            return 0;
        }
        Print(FormatSearch(preview, FoundSubstances, s.sep));
        return 0;
    }

} // namespace

int SearchCommand(const CommandArgs& a)
{
    SearchOptions o;
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) {
            DeclareValue(app, "--elements", o.elements);
            app.add_flag("--names", o.names);
        }))
        return 0;
    return Run(o, StartSession(o.common, a.argv0));
}

} // namespace termika::cli
