// termika-cli import: coefficients of a NASA-7, NASA-9 or Shomate file fitted into the user's
// database (database 0).

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "coefficients/user_import.h"
#include "database/new_substance.h"
#include "foundation/codepage.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace termika::cli {
namespace {

    struct ImportOptions {
        CommonOptions common;
        std::optional<std::string> format, clash;
        bool dryRun = false;
    };

    int Import(const ImportOptions& o, const DatabaseSet& set, char sep)
    {
        if (o.common.positional.size() != 1)
            throw UsageError { "import ждёт один файл" };
        std::optional<import::CoefficientFormat> format;
        if (o.format) {
            format = import::FormatByName(*o.format);
            if (!format)
                throw UsageError { "формат: nasa7, nasa9 или shomate, а не " + *o.format };
        }
        if (o.clash && *o.clash != "skip" && *o.clash != "suffix")
            throw UsageError { "--clash: skip или suffix, а не " + *o.clash };
        const auto clash = o.clash && *o.clash == "suffix" ? import::NameClash::Suffix : import::NameClash::Skip;
        const fs::path path(o.common.positional[0]);
        // The whole file is read and fitted before anything is written: a fault writes nothing.
        const import::CoefficientFile file = import::ReadCoefficientFile(path, format);
        const import::ImportPlan plan = import::PlanImport(file.species, NamesInDatabase(set, 0));
        // The ranges are in kelvins and the deviations in joules whatever --celsius and --calorie say.
        std::string out = "имя\tформула\tсостояние\tTmin–Tmax, K\tмакс. ΔCp, %\tмакс. ΔG, Дж/моль\n";
        std::size_t written = 0, skipped = 0;
        if (o.dryRun) {
            std::string notes;
            for (const import::ImportCandidate& c : plan.items) {
                out += import::ImportReportLine(c, sep) + "\n";
                if (!c.problem.empty() || (c.nameTaken && clash == import::NameClash::Skip)) {
                    notes += "# пропущено " + WinToUtf8(c.name) + ": "
                        + (c.problem.empty() ? "такое имя уже есть в пользовательской базе данных" : WinToUtf8(c.problem))
                        + "\n";
                    ++skipped;
                } else {
                    ++written;
                }
            }
            out += notes + "# без записи (--dry-run): записано было бы " + std::to_string(written) + ", пропущено "
                + std::to_string(skipped) + "\n";
            Print(out);
            return 0;
        }
        CreateEmptyDatabase(set, 0); // a folder that cannot be made says why, before the writes
        const import::ImportOutcome r = import::WriteImport(set, plan, std::vector<bool>(plan.items.size(), true), clash);
        // The lines name what was stored: a name numbered on a clash is the one written.
        for (std::size_t i = 0; i < plan.items.size(); ++i) {
            import::ImportCandidate c = plan.items[i];
            if (!r.items[i].name.empty()) {
                c.name = r.items[i].name;
                c.formula = r.items[i].formula;
            }
            out += import::ImportReportLine(c, sep) + "\n";
        }
        for (const auto& [name, why] : r.skipped)
            out += "# пропущено " + WinToUtf8(name) + ": " + WinToUtf8(why) + "\n";
        out += "# записано " + std::to_string(r.written.size()) + ", пропущено " + std::to_string(r.skipped.size()) + "\n";
        out += WrittenFilesLine(set);
        Print(out);
        return 0;
    }

} // namespace

int ImportCommand(const CommandArgs& a)
{
    ImportOptions o;
    if (!ReadCommand(a, o.common, [&o](CLI::App& app) {
            DeclareValue(app, "--format", o.format);
            DeclareValue(app, "--clash", o.clash);
            app.add_flag("--dry-run", o.dryRun);
        }))
        return 0;
    const Session s = StartSession(o.common, a.argv0);
    return Import(o, s.set, s.sep);
}

} // namespace termika::cli
