// termika-cli import: coefficients of a NASA-7, NASA-9 or Shomate file fitted into the user's
// database (database 0).

#include "cli_common.h"

#include <CLI/CLI.hpp>

#include "coefficients/user_import.h"
#include "database/new_substance.h"
#include "foundation/codepage.h"

#include <chrono>
#include <cstdio>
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
        // A long import says how far it is, on stderr, about once a second.
        auto last = std::chrono::steady_clock::now();
        bool shown = false;
        const import::ImportPlan plan = import::PlanImport(
            file.species, NamesInDatabase(set, 0), [&](std::size_t done, std::size_t total) {
                const auto now = std::chrono::steady_clock::now();
                if (now - last >= std::chrono::seconds(1) || (shown && done == total)) {
                    std::fprintf(stderr, "\rtermika-cli: %s", import::ImportProgressText(done, total).c_str());
                    std::fflush(stderr);
                    last = now;
                    shown = true;
                }
                return true;
            });
        if (shown)
            std::fputc('\n', stderr);
        const std::vector<bool> all(plan.items.size(), true);
        // The ranges are in kelvins and the deviations in joules whatever --celsius and --calorie say.
        std::string out = import::ImportReportHeader() + "\n";
        const auto report = [&](const import::ImportOutcome& r) {
            // The lines name what was (or would be) stored: a name numbered on a clash is the one written.
            for (std::size_t i = 0; i < plan.items.size(); ++i) {
                import::ImportCandidate c = plan.items[i];
                if (i < r.items.size() && !r.items[i].name.empty()) {
                    c.name = r.items[i].name;
                    c.formula = r.items[i].formula;
                }
                out += import::ImportReportLine(c, sep) + "\n";
            }
            for (const auto& [name, why] : r.skipped)
                out += "# пропущено " + WinToUtf8(name) + ": " + WinToUtf8(why) + "\n";
        };
        if (o.dryRun) {
            const import::ImportOutcome r = import::DecideImport(set, plan, all, clash);
            report(r);
            out += "# без записи (--dry-run): записано было бы " + std::to_string(r.written.size()) + ", пропущено "
                + std::to_string(r.skipped.size()) + "\n";
            Print(out);
            return 0;
        }
        CreateEmptyDatabase(set, 0); // a folder that cannot be made says why, before the writes
        // A write stopped part way fails with the names written before it (stdout stays empty).
        const import::ImportOutcome r = import::WriteImport(set, plan, all, clash);
        report(r);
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
