// termika-cli info: what the information window shows of a substance.

#include "cli_common.h"
#include "cli_format.h"

#include <CLI/CLI.hpp>

namespace termika::cli {
namespace {

    struct InfoOptions {
        CommonOptions common;
        std::optional<std::string> elements;
    };

    // Needs exactly one positional name and --elements. SearchSubstances fills the shared
    // FoundSubstances list, and FoundSubstance looks the name up afterwards, so the search has to
    // run first.
    int Run(const InfoOptions& o, const Session& s)
    {
        if (o.common.positional.size() != 1)
            throw UsageError { "info ждёт одно имя вещества" };
        if (!o.elements)
            throw UsageError { "info требует --elements" };
        SearchSubstances(s.set, ParseElements(SplitList(*o.elements)), s.dbs, FoundSubstances);
        Print(FormatInfo(FoundSubstance(o.common.positional[0]), s.sep));
        return 0;
    }

} // namespace

int InfoCommand(const CommandArgs& a)
{
    InfoOptions o;
    // When ReadCommand returns false, the command ends with status 0 and no session is started.
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) { DeclareValue(app, "--elements", o.elements); }))
        return 0;
    return Run(o, StartSession(o.common, a.argv0));
}

} // namespace termika::cli
