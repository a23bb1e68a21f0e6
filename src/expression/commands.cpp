/*
 * Runs compiled expressions as a postfix stack machine and builds the command lists it runs. While
 * commands are added, Track follows the stack depth each one would leave. Run and RunSeries use
 * this to choose between two executions: an unchecked one when the whole list provably stays
 * within the stack and ends with one value, and a checked one otherwise. Every run holds EvalLock
 * and uses the one shared EvalStack, keeping the top value in a local variable and only the values
 * beneath it in the stack's slots. Arithmetic goes through helpers that turn non-finite results
 * and bad operands into MathError.
 */
#include "expression/commands.h"

#include "database/substance.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"

#include <cmath>
#include <limits>

namespace termika {

// Shared by every CommandList. Execute resets it at the start of each run, so its contents matter
// only while EvalLock is held.
Stack EvalStack;
CriticalSection EvalLock;

// Never returns. Codes 1 to 3 have their own messages; any other code, including the 4 raised by
// Execute, gives the balance message.
void Stack::StackError(int code)
{
    switch (code) {
    case 1:
        throw Error(W("Переполнение стека. Выражение слишком сложное."));
    case 2:
        throw Error(W("Стек пуст."));
    case 3:
        throw Error(W("Неизвестная команда."));
    default:
        throw Error(W("Нет баланса стека."));
    }
}

// Every listed command pushes one value; binary operators first pop two and functions pop one. For
// "2*T+1" the depth goes: constant 1, T 2, multiply 1, constant 2, add 1, so the list stays safe
// and ends at depth 1. Once stackSafe_ is false it stays false until Clear.
void CommandList::Track(uint8_t opcode)
{
    int pops = 0, pushes = 1;
    switch (opcode) {
    case cmdFunc:
    case cmdConst:
    case cmdTemp:
        break;
    case cmdAdd:
    case cmdSub:
    case cmdMul:
    case cmdDiv:
    case cmdPow:
        pops = 2;
        break;
    case cmdNeg:
    case cmdLog:
    case cmdLn:
    case cmdExp:
    case cmdSqr:
    case cmdSqrt:
    case cmdAbs:
        pops = 1;
        break;
    default:
        stackSafe_ = false; // an unknown command: the checked run reports it
        return;
    }
    // A pop below zero means the list would read a missing operand. The flag is set, but counting
    // goes on for the later commands.
    depth_ -= pops;
    if (depth_ < 0)
        stackSafe_ = false;
    depth_ += pushes;
    if (depth_ >= Stack::kSlots) // 49 values fit, the 50th push fails
        stackSafe_ = false;
}

void CommandList::AddCommand(uint8_t opcode, uint16_t argument, const Substance* substance)
{
    Command c;
    c.Op = opcode;
    c.Argument = argument;
    c.Subject = substance;
    commands_.push_back(c);
    Track(opcode);
}

void CommandList::AddConstant(double value)
{
    Command c;
    c.Op = cmdConst;
    c.Value = value;
    commands_.push_back(c);
    Track(cmdConst);
}

// Resets the depth tracking along with the commands, so a list can be rebuilt from nothing.
void CommandList::Clear()
{
    commands_.clear();
    depth_ = 0;
    stackSafe_ = true;
}

// The unchecked run is chosen only if Track never flagged the list and the list leaves exactly one
// value. Anything else, an empty list included, takes the checked run, which raises the matching
// stack error.
long double CommandList::Run()
{
    const std::lock_guard<CriticalSection> lock(EvalLock);
    if (stackSafe_ && depth_ == 1)
        return Execute<false>();
    return Execute<true>();
}

namespace {

    using Ext = long double;

    [[noreturn, gnu::cold, gnu::noinline]] void ThrowMath(const char* message) { throw MathError(message); }

    // A result beyond the extended range is an overflow; underflow quietly gives what it gives (0).
    inline Ext Finite(Ext r)
    {
        // The negated comparison also catches NaN, which compares false with everything: NaN gives
        // the invalid-operation message, an infinity the overflow message.
        if (!(std::fabs(r) <= std::numeric_limits<Ext>::max())) [[unlikely]]
            ThrowMath(std::isnan(r) ? kFloatInvalid : kFloatOverflow);
        return r;
    }

    inline Ext Divide(Ext a, Ext b)
    {
        // 0/0 is reported as invalid; any other number divided by zero is reported as division by
        // zero.
        if (b == 0) [[unlikely]]
            ThrowMath(a == 0 ? kFloatInvalid : kFloatDivByZero);
        return Finite(a / b);
    }

    // a raised to b, by the rules of the language: whole exponents by multiplication (square and
    // multiply, so a huge exponent costs a few dozen steps), others through the logarithm.
    Ext Power(Ext a, Ext b)
    {
        // Any base raised to 0 gives 1, including 0 and NaN. Zero raised to a positive power gives
        // 0.
        if (b == 0)
            return 1;
        if (a == 0 && b > 0)
            return 0;
        // For b = 5 (binary 101), result takes a and base becomes a², then base becomes a⁴, and
        // result ends as a·a⁴ = a⁵. A negative whole exponent inverts the product, so 0 raised to
        // -2 reports division by zero.
        if (b == std::trunc(b) && std::fabs(b) <= 2147483647) {
            uint64_t n = static_cast<uint64_t>(std::fabs(b));
            Ext result = 1, base = a;
            while (n) {
                if (n & 1)
                    result = Finite(result * base);
                n >>= 1;
                if (n)
                    base = Finite(base * base);
            }
            return b < 0 ? Divide(1, result) : result;
        }
        // Fractional exponents are computed as exp(b·ln a), so a negative base has no value here.
        if (a < 0)
            ThrowMath(kFloatInvalid);
        if (a == 0)
            ThrowMath(kFloatDivByZero); // ln 0 with a negative fractional exponent
        return Finite(std::exp(b * std::log(a)));
    }

    [[noreturn, gnu::cold, gnu::noinline]] void ThrowLog()
    {
        throw MathError(W("Попытка вычислить логарифм неположительного числа"));
    }
    [[noreturn, gnu::cold, gnu::noinline]] void ThrowSqrt()
    {
        throw MathError(W("Попытка извлечь квадратный корень из отрицательного числа"));
    }

} // namespace

// T is set before each run and keeps the last temperature afterwards. The safety choice is made
// once for the whole series, as in Run. Any std::exception from a run, math or stack, marks only
// that point Failed with value 0, and the loop goes on.
void CommandList::RunSeries(const double* temperatures, std::size_t count, long double* values, Outcome* outcomes)
{
    const std::lock_guard<CriticalSection> lock(EvalLock);
    const bool safe = stackSafe_ && depth_ == 1;
    for (std::size_t k = 0; k < count; ++k) {
        T = temperatures[k];
        try {
            values[k] = safe ? Execute<false>() : Execute<true>();
            // Execute sets InRange to true at its start, and any function evaluated outside its
            // interval clears it.
            outcomes[k] = InRange ? Outcome::Inside : Outcome::Outside;
        } catch (const std::exception&) {
            values[k] = 0;
            outcomes[k] = Outcome::Failed;
        }
    }
}

template <bool kCheckStack> long double CommandList::Execute()
{
    Stack& st = EvalStack;
    st.Clear();
    InRange = true;
    // The top of the stack is kept in a register (tos), the values below it in EvalStack's slots.
    // With kCheckStack every push and pop is checked against the depth; otherwise the list was
    // shown safe when it was built.
    Ext* sp = st.slots_.data();
    // The first push stores this initial 0 in slot 0 beneath the real value, so n values on the
    // machine fill n slots. The check in push refuses a 50th value.
    Ext tos = 0;
    // Counted only in the checked run. In the unchecked run it stays 0 and need checks nothing.
    int32_t depth = 0;
    const auto push = [&](Ext v) {
        if constexpr (kCheckStack) {
            if (depth + 1 >= Stack::kSlots)
                Stack::StackError(1);
            ++depth;
        }
        *sp++ = tos;
        tos = v;
    };
    const auto need = [&](int32_t n) {
        if constexpr (kCheckStack) {
            if (depth < n)
                Stack::StackError(2);
        }
    };
    // Replaces the top two values a (below) and b (on top) by op(a, b).
    const auto binary = [&](auto&& op) {
        need(2);
        const Ext b = tos;
        // a is the value pushed first, so "8/2" gives a = 8 and b = 2.
        const Ext a = *--sp;
        if constexpr (kCheckStack)
            --depth;
        tos = op(a, b);
    };
    const auto unary = [&](auto&& op) {
        need(1);
        tos = op(tos);
    };
    // T and w = T·0.0001 as the functions take them, rounded to doubles once for the run.
    const double tD = static_cast<double>(T);
    // For example, 2500 K gives w = 0.25.
    const double w = static_cast<double>(T * Ext(0.0001L));
    // Computed at most once per run, at the first S, G or Ф that takes the shared path, and reused
    // by every later one.
    Ext lnW = 0;
    bool haveLnW = false;
    for (const Command& c : commands_) {
        switch (c.Op) {
        case cmdFunc: {
            const Substance* s = c.Subject;
            // The high byte selects the polynomial, with 0 meaning the one chosen for this
            // temperature; the low byte selects the function. An argument of 2·256 plus the Cp
            // index asks for Cp from polynomial 2.
            const int n = c.Argument >> 8;
            const int f = c.Argument & 0xFF;
            if (!s || f < kFuncCp || f > kFuncPhi || n > kMaxPolys) [[unlikely]]
                Stack::StackError(3);
            int poly = n;
            if (n == 0) {
                // Receives the temperature as a double and InRange by pointer.
                poly = s->PolyIndex(tD, &InRange);
            } else {
                const PolyRec& p = s->Polys[static_cast<std::size_t>(n - 1)];
                // A fixed polynomial is still evaluated outside its interval; only InRange records
                // that it was.
                if (T > p.Tmax || T < p.Tmin)
                    InRange = false;
            }
            double v;
            if (f == kFuncCp) {
                v = s->CalcCp(poly, w);
            } else if (f == kFuncH) {
                v = s->CalcH(poly, w);
            } else if (!(w > 0) || !ShareLogarithm) {
                // The plain routines report a temperature of 0 K or below with their own errors.
                v = f == kFuncS ? s->CalcS(poly, w) : f == kFuncG ? s->CalcG(poly, w) : s->CalcPhi(poly, w);
            } else {
                if (!haveLnW) {
                    lnW = std::log(static_cast<Ext>(w));
                    haveLnW = true;
                }
                v = f == kFuncS ? s->CalcSLn(poly, w, lnW)
                    : f == kFuncG ? s->CalcGLn(poly, w, lnW)
                                  : s->CalcPhiLn(poly, w, lnW);
            }
            push(v);
            break;
        }
        case cmdAdd:
            binary([](Ext a, Ext b) { return Finite(a + b); });
            break;
        case cmdSub:
            binary([](Ext a, Ext b) { return Finite(a - b); });
            break;
        case cmdMul:
            binary([](Ext a, Ext b) { return Finite(a * b); });
            break;
        case cmdDiv:
            binary([](Ext a, Ext b) { return Divide(a, b); });
            break;
        case cmdNeg:
            // Negation and absolute value cannot turn a finite value into an infinite one, so they
            // skip Finite.
            unary([](Ext a) { return -a; });
            break;
        case cmdLog:
            unary([](Ext a) {
                // The negated test also rejects NaN.
                if (!(a > 0)) [[unlikely]]
                    ThrowLog();
                return std::log10(a);
            });
            break;
        case cmdLn:
            unary([](Ext a) {
                if (!(a > 0)) [[unlikely]]
                    ThrowLog();
                return std::log(a);
            });
            break;
        case cmdPow:
            binary([](Ext a, Ext b) { return Power(a, b); });
            break;
        case cmdExp:
            unary([](Ext a) { return Finite(std::exp(a)); });
            break;
        case cmdSqr:
            unary([](Ext a) { return Finite(a * a); });
            break;
        case cmdSqrt:
            unary([](Ext a) {
                if (a < 0) [[unlikely]]
                    ThrowSqrt();
                return std::sqrt(a);
            });
            break;
        case cmdAbs:
            unary([](Ext a) { return std::fabs(a); });
            break;
        case cmdConst:
            push(c.Value);
            break;
        case cmdTemp:
            push(T);
            break;
        default:
            Stack::StackError(3);
        }
    }
    // The list must leave exactly one value: an empty stack is error 2, more than one value is
    // error 4. The unchecked run drops both checks.
    need(1);
    if constexpr (kCheckStack)
        if (depth != 1)
            Stack::StackError(4);
    return tos;
}

} // namespace termika
