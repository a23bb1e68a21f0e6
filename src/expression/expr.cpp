/*
 * Compiles the text of an expression into a postfix CommandList by recursive descent, then
 * evaluates it. SetText resets the state and parses a sum that must consume the whole text.
 * ParseSum calls ParseTerm, which calls ParsePower, which calls ParsePrimary; each emits its
 * operator's command after its operands. Prefixes such as a substance name or a polynomial number
 * travel down in a Context passed by value, so they bind only the primary that follows them. A
 * failed compilation leaves no commands and puts its message and code in ErrorText and ErrorCode,
 * which Evaluate and EvaluateSeries rethrow before running anything.
 */
#include "expression/expr.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <cfloat>
#include <cmath>

namespace termika {
namespace {

    //! A compilation error of the language, with its code.
    struct CompileFailure : Error {
        // The number passed to CompileError; SetText copies it into ErrorCode.
        int code;
        CompileFailure(int c, const std::string& message)
            : Error(message)
            , code(c)
        {
        }
    };

    bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // Spaces and every control character count as blanks.
    bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
    // The characters that end an identifier. ',' and '.' are included so a name can be followed by
    // a prefix separator.
    bool IsDelimiter(char c)
    {
        switch (c) {
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case '-':
        case '.':
        case '/':
        case '^':
            return true;
        default:
            return IsBlank(c);
        }
    }

    // ReadIdent keeps at most this many characters of a name but still consumes the rest.
    constexpr std::size_t kIdentLength = 30;
    constexpr double kAvogadro = 6.022045e23;

    struct Function {
        const char* name;
        Opcode opcode;
    };
    // Matched against the upper-cased name, so function calls are case-insensitive.
    constexpr Function kFunctions[] = { { "LN", cmdLn }, { "LOG", cmdLog }, { "EXP", cmdExp }, { "SQR", cmdSqr },
        { "SQRT", cmdSqrt }, { "ABS", cmdAbs } };

} // namespace

// Counts nesting through ParsePower and ParsePrimary. Deep parentheses or long chains of prefixes
// and powers stop with an Error, which SetText records as code -1; the destructor lowers the count
// again on every exit.
struct Expr::DepthGuard {
    Expr& e;
    explicit DepthGuard(Expr& expr)
        : e(expr)
    {
        // The count is restored before throwing because a guard whose constructor throws never
        // runs its destructor.
        if (++e.depth_ > kMaxDepth) {
            --e.depth_;
            throw Error(W("Слишком глубокая вложенность выражения"));
        }
    }
    ~DepthGuard() { --e.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// The list is held by pointer, and compiled commands point at its substances. Compiling the empty
// text leaves the expression as a failed compilation with code 2.
Expr::Expr(const SubstanceList& substances)
    : list_(&substances)
{
    SetText("");
    Position = 0;
}

Expr::Expr(std::vector<const Substance*> substances)
    : chosen_(std::move(substances))
{
    SetText("");
    Position = 0;
}

// With a list, the first substance whose name matches exactly wins. Otherwise the chosen vector is
// searched, skipping null entries. Returns nullptr when nothing matches.
const Substance* Expr::FindSubstance(const std::string& name) const
{
    if (list_) {
        for (std::size_t i = 0; i < list_->Count(); ++i)
            if (list_->At(i).Name == name)
                return &list_->At(i);
        return nullptr;
    }
    for (const Substance* s : chosen_)
        if (s && s->Name == name)
            return s;
    return nullptr;
}

// Never returns. Each code thrown by the parser has its own message, code 2 with the text
// appended, and the default message serves code 16.
void Expr::CompileError(int code)
{
    std::string message;
    switch (code) {
    case 2:
        message = W("Неожиданный конец строки ") + Text;
        break;
    case 3:
        message = W("Скобка не закрыта");
        break;
    case 6:
        message = W("Нет баланса скобок либо незавершенная строка");
        break;
    case 7:
        message = W("Не указан порядок числа");
        break;
    case 8:
        message = W("Неизвестная константа");
        break;
    case 11:
        message = W("Неизвестное вещество");
        break;
    case 13:
        message = W("Неизвестная функция");
        break;
    case 14:
        message = W("Для термодинамической функции не указано вещество");
        break;
    case 15:
        message = W("Указан несуществующий номер полинома");
        break;
    default:
        message = W("Для молекулярной массы не указано вещество");
        break;
    }
    throw CompileFailure(code, message);
}

// Compares the size of the text as given, in bytes, against kMaxTextLength.
void Expr::CheckLength(std::string_view text)
{
    if (text.size() > kMaxTextLength)
        throw Error(W("Выражение длиннее ") + std::to_string(kMaxTextLength) + W(" символов (") + std::to_string(text.size())
            + ")");
}

// Everything is reset before parsing, so a failed compilation never keeps the commands of an
// earlier text. Text left after the sum fails with code 6: "2 3" parses 2 and then stops at 3.
void Expr::SetText(std::string_view text)
{
    Commands.Clear();
    ErrorText.clear();
    ErrorCode = 0;
    Text = std::string(text);
    Position = 1;
    depth_ = 0;
    try {
        ParseSum({});
        if (!AtEnd())
            CompileError(6);
    } catch (const CompileFailure& e) {
        ErrorText = e.what();
        ErrorCode = e.code;
        Commands.Clear();
    } catch (const Error& e) {
        ErrorText = e.what();
        ErrorCode = -1;
        Commands.Clear();
    }
}

// A stored compilation error is thrown first. An empty list gives 0 with InRange false. Otherwise
// T is handed to the command list, and InRange is copied back after the run.
long double Expr::Evaluate()
{
    CheckError();
    if (Commands.Count() == 0) {
        InRange = false;
        return 0;
    }
    Commands.T = T;
    const long double v = Commands.Run();
    InRange = Commands.InRange;
    return v;
}

void Expr::EvaluateSeries(
    const double* temperatures, std::size_t count, long double* values, CommandList::Outcome* outcomes)
{
    CheckError();
    // With no commands, every point gives 0 and Outside, and nothing runs.
    if (Commands.Count() == 0) {
        for (std::size_t k = 0; k < count; ++k) {
            values[k] = 0;
            outcomes[k] = CommandList::Outcome::Outside;
        }
        return;
    }
    Commands.RunSeries(temperatures, count, values, outcomes);
}

void Expr::CheckError() const
{
    if (!ErrorText.empty())
        throw Error(ErrorText);
}

void Expr::SkipBlanks()
{
    while (!AtEnd() && IsBlank(Cur()))
        ++Position;
}

void Expr::ReadIdent()
{
    Ident.clear();
    while (!AtEnd() && !IsDelimiter(Cur())) {
        if (Ident.size() < kIdentLength)
            Ident += Cur();
        ++Position;
    }
}

// Blanks before the digits are skipped. The 64-bit sum stops growing past INT32_MAX, but the
// digits are still consumed so the error quotes the whole number. Returns whether any digit was
// read; if none was, value is 0.
bool Expr::ReadDigits(int32_t& value)
{
    SkipBlanks();
    const int32_t start = Position;
    int64_t v = 0;
    bool overflow = false;
    while (!AtEnd() && IsDigit(Cur())) {
        if (!overflow) {
            v = v * 10 + (Cur() - '0');
            overflow = v > INT32_MAX;
        }
        ++Position;
    }
    if (overflow)
        throw Error("'" + Text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(Position - start))
            + "' is not a valid integer value");
    value = static_cast<int32_t>(v);
    return Position > start;
}

// A leading sign applies to the whole first term: "-2*3" emits 2, 3, multiply, then negate.
// Addition and subtraction group to the left: "5-2-1" compiles to 5, 2, subtract, 1, subtract.
void Expr::ParseSum(Context ctx)
{
    SkipBlanks();
    if (AtEnd())
        CompileError(2);
    bool negate = false;
    if (Cur() == '-' || Cur() == '+') {
        negate = Cur() == '-';
        ++Position;
    }
    ParseTerm(ctx);
    if (negate)
        Commands.AddCommand(cmdNeg);
    for (;;) {
        SkipBlanks();
        if (!NotLast() || (Cur() != '+' && Cur() != '-'))
            return;
        const Opcode op = Cur() == '+' ? cmdAdd : cmdSub;
        ++Position;
        ParseTerm(ctx);
        Commands.AddCommand(op);
    }
}

// Multiplication and division group to the left, like the terms of a sum: "8/2/2" is (8/2)/2 = 2.
void Expr::ParseTerm(Context ctx)
{
    SkipBlanks();
    if (AtEnd())
        CompileError(2);
    ParsePower(ctx);
    for (;;) {
        SkipBlanks();
        if (!NotLast() || (Cur() != '*' && Cur() != '/'))
            return;
        const Opcode op = Cur() == '*' ? cmdMul : cmdDiv;
        ++Position;
        ParsePower(ctx);
        Commands.AddCommand(op);
    }
}

// The exponent is parsed by recursion, so powers group to the right: "2^3^2" is 2^9 = 512. A
// leading sign is taken by ParseSum around the whole term, so "-2^2" is -(2^2) = -4.
void Expr::ParsePower(Context ctx)
{
    const DepthGuard guard(*this);
    SkipBlanks();
    if (AtEnd())
        CompileError(2);
    ParsePrimary(ctx);
    SkipBlanks();
    if (NotLast() && Cur() == '^') {
        ++Position;
        ParsePower(ctx);
        Commands.AddCommand(cmdPow);
    }
}

// Called after '(' has been consumed. It also parses the argument of a named function.
void Expr::ParseParen(Context ctx)
{
    ParseSum(ctx);
    SkipBlanks();
    if (AtEnd() || Cur() != ')')
        CompileError(3);
    ++Position;
}

void Expr::ParsePrimary(Context ctx)
{
    const DepthGuard guard(*this);
    SkipBlanks();
    if (AtEnd())
        CompileError(2);
    const char c = Cur();
    if (c == '(') {
        ++Position;
        ParseParen(ctx);
    } else if (c == ')') {
        // A ')' where an operand is expected, as in "()" or "2*)", counts as an unexpected end.
        CompileError(2);
    } else if (IsDigit(c) || c == ',' || c == '.') {
        ParseNumber(ctx);
    } else {
        ParseName(ctx);
    }
}

void Expr::ParseNumber(Context ctx)
{
    int32_t n = 0;
    ReadDigits(n);
    const bool separator = !AtEnd() && (Cur() == ',' || Cur() == '.');
    // The prefix is passed on with the current substance, so "H2O.2.Cp" and "2.H2O.Cp" compile to
    // the same command.
    if (separator && !IsDigit(Ch(Position + 1))) {
        // A polynomial prefix: "2.Cp", "H2O_1.2.Cp".
        ++Position;
        ParsePrimary({ ctx.substance, n });
        return;
    }
    // Fraction digits are added at decreasing scale: "3.25" is 3 + 2·0.1 + 5·0.01. Both separators
    // are accepted, and ".5" reads as 0.5.
    long double value = n;
    if (separator) {
        ++Position;
        long double scale = 1;
        while (!AtEnd() && IsDigit(Cur())) {
            scale *= 0.1L;
            value += (Cur() - '0') * scale;
            ++Position;
        }
    }
    if (NotLast() && (Cur() == 'E' || Cur() == 'e')) {
        ++Position;
        bool negative = false;
        if (!AtEnd() && (Cur() == '+' || Cur() == '-')) {
            negative = Cur() == '-';
            ++Position;
        }
        int32_t exponent = 0;
        if (!ReadDigits(exponent))
            CompileError(7);
        // Step by step as written, but stop once the value can change no more: a huge exponent
        // must not cost a long loop.
        for (int32_t k = 0; k < exponent && value != 0; ++k) {
            // "1.5e3" is multiplied by 10 three times, giving 1500. "0e999999" ends at once
            // because the value is 0.
            value *= negative ? 0.1L : 10.0L;
            if (!std::isfinite(value))
                throw MathError(kFloatOverflow);
        }
    }
    // A long double can stay finite beyond the double range, as 2e308 does, so the range is
    // checked again before narrowing.
    if (std::fabs(value) > DBL_MAX)
        throw MathError(kFloatOverflow);
    Commands.AddConstant(static_cast<double>(value));
}

void Expr::ParseName(Context ctx)
{
    // Reading stops at the first delimiter, so a following '(', ',' or '.' is left as the next
    // character.
    ReadIdent();
    const char next = AtEnd() ? '\0' : Cur();
    if (next == ',' || next == '.') {
        // A substance prefix: the first substance of the list with exactly this name.
        const Substance* found = FindSubstance(Ident);
        if (!found)
            CompileError(11);
        ++Position;
        // The current polynomial number is kept for the primary that follows.
        ParsePrimary({ found, ctx.poly });
        return;
    }
    if (next == '(') {
        ++Position;
        const std::string upper = UpperText(Ident);
        for (const Function& f : kFunctions) {
            if (upper == f.name) {
                ParseParen(ctx);
                Commands.AddCommand(f.opcode);
                return;
            }
        }
        CompileError(13);
    }
    // Thermodynamic function names are compared exactly, case included, with FunctionName for each
    // index. They need a substance prefix (code 14), and a polynomial number above the substance's
    // count fails with code 15. A polynomial number of 0 leaves the choice to run time.
    for (int kind = kFuncCp; kind <= kFuncPhi; ++kind) {
        if (Ident != FunctionName(kind))
            continue;
        if (!ctx.substance)
            CompileError(14);
        if (ctx.poly != 0 && ctx.substance->PolyCount < ctx.poly)
            CompileError(15);
        Commands.AddCommand(cmdFunc, static_cast<uint16_t>(ctx.poly * 256 + kind), ctx.substance);
        return;
    }
    // Single-letter names are the temperature or constants, in either case. M takes the Mass of
    // the prefixed substance and needs a prefix (code 16). Any other single letter is code 8.
    if (Ident.size() == 1) {
        switch (Ident[0]) {
        case 'T':
        case 't':
            Commands.AddCommand(cmdTemp);
            return;
        case 'R':
        case 'r':
            Commands.AddConstant(static_cast<double>(GasConst));
            return;
        case 'K':
        case 'k':
            Commands.AddConstant(static_cast<double>(BoltzmannConst));
            return;
        case 'N':
        case 'n':
            Commands.AddConstant(kAvogadro);
            return;
        case 'M':
        case 'm':
            if (!ctx.substance)
                CompileError(16);
            Commands.AddConstant(ctx.substance->Mass);
            return;
        default:
            CompileError(8);
        }
    }
    // Two multi-letter constant names, matched exactly. Any other name falls through to code 8.
    if (Ident == "aem") {
        Commands.AddConstant(static_cast<double>(AtomicMassUnit));
        return;
    }
    if (Ident == W("эВ")) {
        Commands.AddConstant(static_cast<double>(ElectronVolt));
        return;
    }
    CompileError(8);
}

} // namespace termika
