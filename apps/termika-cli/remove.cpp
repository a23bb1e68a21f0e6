// termika-cli remove: takes a substance out of the user's database (database 0), the undoing
// of an add or an import.

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "database/new_substance.h"
#include "foundation/codepage.h"

namespace termika::cli {

int RemoveCommand(const CommandArgs& a)
{
    CommonOptions o;
    if (!ReadCommand(a, o, [](CLI::App&) {}))
        return 0;
    const Session s = StartSession(o, a.argv0);
    if (o.positional.size() != 1)
        throw UsageError { "remove ждёт одно имя вещества базы 0 (например Fe2O3_0)" };
    const std::string name = Utf8ToWin(o.positional[0]);
    const auto index = RemoveSubstance(s.set, name);
    Print(o.positional[0] + "\n# записано: " + index.string() + "\n");
    return 0;
}

} // namespace termika::cli
