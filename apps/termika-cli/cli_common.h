#pragma once
// What every command of termika-cli shares: the usage text, reading the command line, the
// databases, temperatures, printing and errors. Each command lives in its own file
// (search.cpp, eval.cpp, ...) with its own options; main.cpp only dispatches.

#include "database/search.h"
#include "expression/expr.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace termika::cli {

//! A fault of the command line: exit 2 with the command's usage line.
struct UsageError {
    std::string message; // UTF-8
};

//! The command being run, for the usage line of a usage error ("" before one is known).
extern std::string RunningCommand;

//! The whole usage text of `termika-cli --help`.
extern const char* const kUsage;

//! The usage lines of a command (the first only when `firstOnly`), "" when it has none.
std::string UsageOf(const std::string& command, bool firstOnly);
//! The one-line reminder of a usage error.
std::string UsageLineOf(const std::string& command);
//! `termika-cli COMMAND --help`: the command's usage, its description and the common options.
std::string CommandHelp(const std::string& command);

//! The options every command takes.
struct CommonOptions {
    std::vector<std::string> positional;
    std::optional<std::string> db;
    std::optional<std::string> dataDir;
    bool calorie = false;
    bool celsius = false;
    bool help = false;
};

//! --T, or a table over --T-from, --T-to and --T-step.
struct TemperatureOptions {
    std::optional<std::string> t, tFrom, tTo, tStep;
    bool Range() const { return tFrom || tTo || tStep; }
};

//! A valued option; the last of several wins. `text`: a free text, which may start with "--".
void DeclareValue(CLI::App& app, const char* name, std::optional<std::string>& field, bool text = false);
//! --help, the positional arguments, --db, --data-dir, --calorie and --celsius.
void DeclareCommon(CLI::App& app, CommonOptions& o);
void DeclareTemperatures(CLI::App& app, TemperatureOptions& o);

//! Reads a command's arguments (after its name) into the options `app` was declared with;
//! `rest`, the words after "--", are positional whatever they look like.
void ParseCommand(CLI::App& app, std::vector<std::string> args, const std::vector<std::string>& rest,
    CommonOptions& common);

//! A command's arguments: its name, the words after it split at "--"; argv[0] to find the data.
struct CommandArgs {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> rest;
    const char* argv0 = "";
};

//! Declares the common options and the command's own (`declare`), reads the arguments; false
//! when --help asked for the command's help, which is then printed.
bool ReadCommand(const CommandArgs& a, CommonOptions& common, const std::function<void(CLI::App&)>& declare);

//! The databases and the number format a command works with once its options are read.
struct Session {
    DatabaseSet set;
    DatabaseMask dbs;
    char sep = '.';
};

//! Sets the units of --calorie and --celsius, checks the temperatures given (so that a fault
//! leaves stdout empty), then opens the databases of --data-dir and --db.
Session StartSession(const CommonOptions& o, const char* argv0,
    std::initializer_list<std::pair<const std::optional<std::string>*, const char*>> temperatures = {});

//! Items separated by ',' or ' '; when the text holds a ';', by ';' or ' ' (so that an item
//! may hold a decimal comma: "300;1000;6,52").
std::vector<std::string> SplitList(const std::string& text);
ElementSet ParseElements(const std::vector<std::string>& symbols);

//! A temperature typed in the current unit, in kelvins; one at or below absolute zero is a
//! fault of the command line in every command.
double Kelvins(const std::string& text, const char* option);

void Print(const std::string& utf8);
//! The error's chain of causes, in the order the windows show them.
//! The expression engine's English messages (division by zero, invalid operation, overflow, a
//! whole number beyond 32 bits, a text that is no number) in Russian, as the rest of the program's
//! output is; any other text (UTF-8) as it is.
std::string RussianMessage(const std::string& utf8);
//! Prints a failure and its causes on stderr, "termika-cli: " before each, in Russian.
void PrintError(const std::exception& e);

//! A message and the text with a caret under the character at `position` (1-based, within the
//! text's Windows-1251 characters); exits with 1.
[[noreturn]] void FailedAt(const std::string& message, const std::string& text, int position);
//! The message of a compilation error and the expression with a caret under the fault.
[[noreturn]] void CompileFailed(const Expr& e);

//! The temperatures of --T-from, --T-to and --T-step in kelvins, at most `maxRows` of them.
std::vector<double> RangeTemperatures(const TemperatureOptions& o, double maxRows, const char* rowsText);

//! One line of a table: the cells with one tab between them. Every table of every command has
//! a header line naming its columns with their units, and "*" after a value computed outside the
//! polynomials' intervals.
std::string TableLine(const std::vector<std::string>& cells);

//! The cell of a value that could not be computed (Windows-1251). Every row of a table is
//! printed; a table with such a cell exits with 1.
std::string FailedCell();

//! A table over --T-from, --T-to and --T-step: the temperature column, then a column a name, the
//! cells of a row from `cells` at its temperature [K]. `head` (UTF-8) goes first, once the whole
//! table is made. Returns the exit status: 1 when a cell is FailedCell().
int PrintTable(const TemperatureOptions& o, const std::vector<std::string>& names,
    const std::function<std::vector<std::string>(double)>& cells, char sep, const std::string& head = {});

//! The value of each expression at --T (298.15 K by default), one a line, marked when a
//! polynomial was used outside its interval; or, with a range, a table: the temperature column,
//! then a column an expression headed by its name, "*" after a value outside the polynomials.
//! `head` (UTF-8) goes first, once everything after it is computed: a failure prints nothing.
int PrintValues(const TemperatureOptions& o, const std::vector<Expr*>& exprs, const std::vector<std::string>& names,
    char sep, const std::string& head = {});

//! The line that says where database 0's files are: "# записано: index, header, polynomials".
std::string WrittenFilesLine(const DatabaseSet& set);

//! The substance `utf8` among the found ones, or an error naming it.
const Substance& FoundSubstance(const std::string& utf8);

// The commands, each in its own file; they return the exit status.
int SearchCommand(const CommandArgs& a);
int InfoCommand(const CommandArgs& a);
int EvalCommand(const CommandArgs& a);
int VapourCommand(const CommandArgs& a);
int PhaseCommand(const CommandArgs& a);
int ReactionCommand(const CommandArgs& a);
int EquilibriumCommand(const CommandArgs& a);
int AddCommand(const CommandArgs& a);
int ImportCommand(const CommandArgs& a);
int RemoveCommand(const CommandArgs& a);
int ElementCommand(const CommandArgs& a);

} // namespace termika::cli
