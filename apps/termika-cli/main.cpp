// termika-cli: the core of Термика for scripts. UTF-8 in and out; results on stdout, errors on
// stderr with a non-zero exit. Each command lives in its own file; this one only dispatches.

#include "cli_common.h"

#include "foundation/codepage.h"
#include "version.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace termika;
using namespace termika::cli;

namespace {

struct Command {
    const char* name;
    int (*run)(const CommandArgs&);
};

constexpr Command kCommands[] = {
    { "search", SearchCommand },
    { "info", InfoCommand },
    { "eval", EvalCommand },
    { "vapour", VapourCommand },
    { "phase", PhaseCommand },
    { "reaction", ReactionCommand },
    { "equilibrium", EquilibriumCommand },
    { "add", AddCommand },
    { "import", ImportCommand },
    { "remove", RemoveCommand },
    { "element", ElementCommand },
};

const Command* FindCommand(const std::string& name)
{
    const auto at = std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& c) { return name == c.name; });
    return at == std::end(kCommands) ? nullptr : at;
}

int Run(int argc, char** argv)
{
    // What follows "--" is positional whatever it looks like (an expression may start with '-').
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> rest;
    if (const auto dashes = std::find(args.begin(), args.end(), "--"); dashes != args.end()) {
        rest.assign(dashes + 1, args.end());
        args.erase(dashes, args.end());
    }
    // The command comes first, then its own arguments: a command's name among them is an argument.
    if (args.empty())
        throw UsageError { "не указана команда" };
    const std::string& first = args[0];
    const bool help = first == "help" || first == "--help" || first == "-h";
    if (help || first == "--version") {
        if (args.size() > 2 || (args.size() == 2 && !(help && FindCommand(args[1]))))
            throw UsageError { (FindCommand(args[1]) ? "лишний аргумент " : "неизвестная команда ") + args[1] };
        if (!help)
            Print("termika-cli " TERMIKA_VERSION "\n");
        else
            Print(args.size() == 2 ? CommandHelp(args[1]) : kUsage);
        return 0;
    }
    const Command* command = FindCommand(first);
    if (!command)
        throw UsageError { first.rfind("-", 0) == 0
                ? "неизвестный параметр " + first + " (сначала команда, затем её параметры)"
                : "неизвестная команда " + first };
    RunningCommand = first;
    return command->run({ first, std::vector<std::string>(args.begin() + 1, args.end()), rest, argv[0] });
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        // One line of usage; --help prints the whole.
        std::fprintf(stderr, "termika-cli: %s\n%sПодробнее: termika-cli %s--help\n", EscapeControls(e.message).c_str(),
            UsageLineOf(RunningCommand).c_str(), RunningCommand.empty() ? "" : (RunningCommand + " ").c_str());
        return 2;
    } catch (const std::exception& e) {
        PrintError(e);
        return 1;
    }
}
