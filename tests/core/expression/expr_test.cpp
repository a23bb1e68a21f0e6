/*
 * Tests the expression compiler and its command-list evaluator against a shared substance fixture.
 * Each text goes through SetText, which compiles it into Commands or records ErrorCode, ErrorText
 * and Position. Evaluate then runs the commands at the temperature in T. It either returns a long
 * double and sets InRange, or throws the kept compile error or a MathError. Energy unit and
 * temperature scale are process-wide settings, so each fixture test resets them first. Separate
 * tests drive CommandList directly to reach stack limits that compiled text cannot.
 */
#include "expression/expr.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/units.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace termika;
using namespace termika::testing;

namespace {

// H2O_1 with polynomials [300, 1000] and [1000, 3000]; O2_1 with one; a twin named H2O_1 later in
// the list; and a name of 20 characters.
struct Substances {
    // Owns every substance; the raw pointers below point at the elements Add returns, so they stay
    // valid for the life of the list.
    SubstanceList list;
    GasSubstance* h2o;
    GasSubstance* o2;
    // Same name as h2o but added later, so any lookup that picks it instead of h2o shows up in the
    // compiled Subject.
    GasSubstance* twin;

    // Polynomial indices start at 1. The H2O_1 polynomials meet at 1000, which the value cases use
    // to check which one owns the shared bound.
    Substances()
    {
        auto a = std::make_unique<GasSubstance>();
        a->Name = "H2O_1";
        a->Mass = 18.015f;
        a->PolyCount = 2;
        a->Poly(1) = ConstantCpPoly(300, 1000, 33.6, 298.15, -241826, 188.83);
        a->Poly(2) = ConstantCpPoly(1000, 3000, 41.3, 1000, -218244, 229.5);
        h2o = static_cast<GasSubstance*>(&list.Add(std::move(a)));
        auto b = std::make_unique<GasSubstance>();
        b->Name = "O2_1";
        b->Mass = 31.998f;
        b->PolyCount = 1;
        b->Poly(1) = ConstantCpPoly(298.15f, 6000, 29.38, 298.15, 0, 205.04);
        o2 = static_cast<GasSubstance*>(&list.Add(std::move(b)));
        auto c = std::make_unique<GasSubstance>();
        c->Name = "H2O_1";
        c->Mass = 99;
        c->PolyCount = 1;
        c->Poly(1) = ConstantCpPoly(300, 3000, 99, 298.15, 0, 0);
        twin = static_cast<GasSubstance*>(&list.Add(std::move(c)));
        // Mass is left unset; only Cp is read from this substance, and the constant 20 makes its
        // expected value exactly 20 at any temperature.
        auto d = std::make_unique<GasSubstance>();
        d->Name = "ABCDEFGHIJKLMNOPQRST";
        d->PolyCount = 1;
        d->Poly(1) = ConstantCpPoly(300, 3000, 20, 298.15, 0, 0);
        list.Add(std::move(d));
    }
};

// Built once, on first call, and then shared by every test. Tests must not change these
// substances.
Substances& Fixture()
{
    static Substances s;
    return s;
}

struct ExprTest : ::testing::Test {
    // Runs before each TEST_F because ConstantsAreFrozen switches the energy unit to calories, and
    // that setting would otherwise carry into later tests.
    void SetUp() override
    {
        ApplyEnergyUnit(false);
        SetKelvin();
    }
};

double Cp(const Substance& s, int i, double T)
{
    return s.CalcCp(i, T / 10000);
}

struct ValueCase {
    const char* text; // UTF-8
    double T;
    double value;
    // Expected InRange after evaluation. It is false when the temperature lies outside the
    // polynomial used, even though a value is still returned.
    bool inRange = true;
};

// Values computed independently from the substance functions and plain arithmetic.
std::vector<ValueCase> ValueCases()
{
    const auto& f = Fixture();
    const Substance& h = *f.h2o;
    // These cases show that unary minus binds looser than ^ (-2^2 is -4), that ^ groups from the
    // right (2^3^2 is 2^9 = 512), and that a comma works as a decimal point. A space is allowed
    // between E and its exponent. A leading "2." before T does not multiply: at 300 it still gives
    // 300. For a substance, an index prefix selects the polynomial and 0 means automatic choice.
    // Outside every range, the nearest end polynomial is used with InRange false. An inner
    // substance prefix, as in H2O_1.O2_1, replaces the outer one.
    return {
        { "2+3*4", 300, 14 },
        { "(2+3)*4", 300, 20 },
        { "-2^2", 300, -4 },
        { "2^3^2", 300, 512 },
        { "-2*3", 300, -6 },
        { "+5", 300, 5 },
        { "10-4-3", 300, 3 },
        { "2/4/2", 300, 0.25 },
        { "1E5", 300, 1e5 },
        { "1e+5", 300, 1e5 },
        { "1E 5", 300, 1e5 },
        { "1,5", 300, 1.5 },
        { "1.5", 300, 1.5 },
        { ",15E1", 300, 1.5 },
        { ".5", 300, 0.5 },
        { "2.5", 300, 2.5 },
        { "2.T", 300, 300 },
        { "25E-1", 300, 2.5 },
        { " 1 + 2 ", 300, 3 },
        { "T", 500, 500 },
        { "t*2", 500, 1000 },
        { "R", 300, 8.31441 },
        { "r", 300, 8.31441 },
        { "K", 300, 1.380662e-23 },
        { "N", 300, 6.022045e23 },
        { "aem", 300, 1.6605655e-27 },
        { "эВ", 300, 1.6021892e-19 },
        { "ln(2)", 300, std::log(2.0) },
        { "Ln(2)", 300, std::log(2.0) },
        { "LOG(1000)", 300, 3 },
        { "EXP(1)", 300, std::exp(1.0) },
        { "SQR(3)", 300, 9 },
        { "SQRT(16)", 300, 4 },
        { "SQRT(0)", 300, 0 },
        { "ABS(-2)", 300, 2 },
        { "0^0", 300, 1 },
        { "0^2", 300, 0 },
        { "(-8)^3", 300, -512 },
        { "2^(-1)", 300, 0.5 },
        { "2^0.5", 300, std::sqrt(2.0) },
        { "H2O_1.Cp", 500, Cp(h, 1, 500) },
        { "H2O_1,Cp", 500, Cp(h, 1, 500) },
        { "H2O_1.Cp", 1000, Cp(h, 1, 1000) }, // a bound belongs to the lower polynomial
        { "H2O_1.Cp", 1001, Cp(h, 2, 1001) },
        { "H2O_1.2.Cp", 500, Cp(h, 2, 500), false },
        { "2.H2O_1.Cp", 500, Cp(h, 2, 500), false },
        { "H2O_1.0.Cp", 500, Cp(h, 1, 500) },
        { "H2O_1.2.Cp", 3000, Cp(h, 2, 3000) }, // an explicit polynomial at its upper bound
        { "H2O_1.2.Cp", 3001, Cp(h, 2, 3001), false },
        { "H2O_1.Cp", 250, Cp(h, 1, 250), false },
        { "H2O_1.Cp", 3500, Cp(h, 2, 3500), false },
        { "H2O_1.(H-T*S)", 700, h.CalcH(1, 0.07) - 700 * h.CalcS(1, 0.07) },
        { "H2O_1.LN(Cp)", 700, std::log(Cp(h, 1, 700)) },
        { "H2O_1.O2_1.Cp", 700, Cp(*f.o2, 1, 700) },
        { "H2O_1.R", 700, 8.31441 },
        { "H2O_1.M", 700, 18.015f },
        { "O2_1.m*2", 700, 2 * static_cast<double>(31.998f) },
        { "H2O_1.G", 700, h.CalcG(1, 0.07) },
        { "H2O_1.Ф", 700, h.CalcPhi(1, 0.07) },
        { "(H2O_1.Cp)*T", 700, Cp(h, 1, 700) * 700 },
        { "-H2O_1.2.Cp*T+1", 700, -(Cp(h, 2, 700) * 700) + 1, false },
        { "ABCDEFGHIJKLMNOPQRST.Cp", 700, 20 },
    };
}

struct ErrorCase {
    const char* text;
    int code;
    // Position counts from 1. An empty text reports 1, while a new expression that never compiled
    // reports 0.
    const char* message; // UTF-8; for code 2 the text follows
    int position;
};

std::vector<ErrorCase> ErrorCases()
{
    // Several cases show that whitespace ends a token: "LN (2)" reads LN as a constant, and "H2O_1
    // .Cp" reads H2O_1 as one. Identifiers are case-sensitive. Lowercase "cp" is an unknown
    // constant, and "h2o_1" is an unknown substance. Integer and float conversion failures come
    // through with code -1 and the library's own message.
    return {
        { "", 2, "Неожиданный конец строки ", 1 },
        { "   ", 2, "Неожиданный конец строки    ", 4 },
        { "2+", 6, "Нет баланса скобок либо незавершенная строка", 2 },
        { "2+ ", 2, "Неожиданный конец строки 2+ ", 4 },
        { "(2", 3, "Скобка не закрыта", 3 },
        { "2)", 6, "Нет баланса скобок либо незавершенная строка", 2 },
        { "()", 2, "Неожиданный конец строки ()", 2 },
        { "LN (2)", 8, "Неизвестная константа", 3 },
        { "LN(2", 3, "Скобка не закрыта", 5 },
        { "2+*3", 8, "Неизвестная константа", 3 },
        { "2*-3", 8, "Неизвестная константа", 3 },
        { "cp", 8, "Неизвестная константа", 3 },
        { "H2O_1.cp", 8, "Неизвестная константа", 9 },
        { "h2o_1.Cp", 11, "Неизвестное вещество", 6 },
        { "H2X.Cp", 11, "Неизвестное вещество", 4 },
        { "1E", 6, "Нет баланса скобок либо незавершенная строка", 2 },
        { "1E+", 7, "Не указан порядок числа", 4 },
        { "5.", 2, "Неожиданный конец строки 5.", 3 },
        { "2.Cp", 14, "Для термодинамической функции не указано вещество", 5 },
        { "Cp", 14, "Для термодинамической функции не указано вещество", 3 },
        { "H2O_1.3.Cp", 15, "Указан несуществующий номер полинома", 11 },
        { "M", 16, "Для молекулярной массы не указано вещество", 2 },
        { "SIN(1)", 13, "Неизвестная функция", 5 },
        { "X", 8, "Неизвестная константа", 2 },
        { "2 3", 6, "Нет баланса скобок либо незавершенная строка", 3 },
        { "H2O_1 .Cp", 8, "Неизвестная константа", 6 },
        { "99999999999", -1, "'99999999999' is not a valid integer value", 12 },
        { "1E99999", -1, "Floating point overflow", 8 },
        { "2^", 6, "Нет баланса скобок либо незавершенная строка", 2 },
    };
}

// ASSERT_EQ here returns only from this helper, so a compile failure skips the checks for this
// case but not the calling loop. The tolerance is relative for values above 1 and absolute at
// 1e-12 below. For example, 1e5 allows an error of 1e-7.
void ExpectValue(Expr& e, const ValueCase& c, const std::string& where)
{
    e.SetText(W(c.text));
    ASSERT_EQ(e.ErrorText, "") << where << ": " << WinToUtf8(e.ErrorText);
    e.T = c.T;
    const long double v = e.Evaluate();
    EXPECT_NEAR(static_cast<double>(v), c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << where;
    EXPECT_EQ(e.InRange, c.inRange) << where;
}

} // namespace

TEST_F(ExprTest, Values)
{
    const auto cases = ValueCases();
    // Reused for every case, so any state left by one SetText would change the next result.
    Expr shared(Fixture().list);
    for (const auto& c : cases) {
        ExpectValue(shared, c, std::string("shared: ") + c.text);
        // A fresh expression must give the same: nothing leaks from one compilation to the next.
        Expr fresh(Fixture().list);
        ExpectValue(fresh, c, std::string("fresh: ") + c.text);
    }
}

TEST_F(ExprTest, Errors)
{
    Expr shared(Fixture().list);
    for (const auto& c : ErrorCases()) {
        // Each case runs on the reused expression and on a new heap one, which is deleted at the
        // end of the inner loop.
        for (Expr* e : { &shared, new Expr(Fixture().list) }) {
            e->SetText(W(c.text));
            EXPECT_EQ(e->ErrorCode, c.code) << c.text;
            EXPECT_EQ(WinToUtf8(e->ErrorText), c.message) << c.text;
            EXPECT_EQ(e->Position, c.position) << c.text;
            // A failed compile must leave no partial command list behind.
            EXPECT_EQ(e->Commands.Count(), 0u) << c.text;
            // Every evaluation raises the kept error.
            try {
                e->Evaluate();
                ADD_FAILURE() << c.text;
            } catch (const Error& err) {
                EXPECT_EQ(WinToUtf8(err.what()), c.message) << c.text;
            }
            // Only the expression created in this iteration is deleted; shared lives on the stack.
            if (e != &shared)
                delete e;
        }
    }
}

TEST_F(ExprTest, ANewExpressionIsInTheEmptyTextError)
{
    Expr e(Fixture().list);
    EXPECT_EQ(WinToUtf8(e.ErrorText), "Неожиданный конец строки ");
    EXPECT_EQ(e.Position, 0);
    // CheckError throws while the initial error is kept and stops throwing once a valid text
    // compiles.
    EXPECT_THROW(e.CheckError(), Error);
    e.SetText("1+1");
    EXPECT_NO_THROW(e.CheckError());
    EXPECT_EQ(e.GetText(), "1+1");
}

TEST_F(ExprTest, NestingIsBoundedButEveryTextOf255CharactersCompiles)
{
    // Builds n copies of open, then middle, then n copies of close. For example, ("(", 2, "1",
    // ")") gives "((1))".
    const auto nested = [](const std::string& open, std::size_t n, const std::string& middle, const std::string& close) {
        std::string t;
        for (std::size_t k = 0; k < n; ++k)
            t += open;
        t += middle;
        for (std::size_t k = 0; k < n; ++k)
            t += close;
        return t;
    };
    // The deepest texts of 255 characters: brackets, signs inside brackets, powers, prefixes.
    // The code is what the language gives them; a power chain compiles (its run then overflows the
    // 49-slot stack, as it must), so only the brackets are run.
    const struct {
        std::string text;
        int code;
        bool run;
    } deep[] = {
        { nested("(", 127, "2", ")"), 0, true },
        { nested("(-", 84, "2", ")"), 0, true }, // 84 signs: an even count
        { nested("1^", 127, "1", ""), 0, false },
        { nested("O2_1.", 50, "Cp", ""), 0, false },
    };
    for (const auto& c : deep) {
        // Keeps each deep case within the 255-character text limit the test name refers to.
        ASSERT_LE(c.text.size(), 255u);
        Expr e(Fixture().list);
        e.SetText(c.text);
        EXPECT_EQ(e.ErrorCode, c.code) << c.text << ": " << WinToUtf8(e.ErrorText);
        if (c.run) {
            e.T = 300;
            // An even number of negations leaves +2, so every runnable deep case yields exactly 2.
            EXPECT_EQ(static_cast<double>(e.Evaluate()), 2) << c.text;
        }
    }
    // Far deeper texts are refused with a message, never a stack overflow, and the expression
    // compiles again afterwards.
    Expr e(Fixture().list);
    // One expression goes through all four refusals: a bare run of brackets, balanced brackets, a
    // power chain and a prefix chain. Each must give code -1 with an empty command list.
    for (const std::string& text : { std::string(100000, '('), nested("(", 600, "1", ")"), nested("1^", 2000, "1", ""),
             nested("O2_1.", 100000, "Cp", "") }) {
        e.SetText(text);
        EXPECT_EQ(e.ErrorCode, -1);
        EXPECT_EQ(WinToUtf8(e.ErrorText), "Слишком глубокая вложенность выражения");
        EXPECT_EQ(e.Commands.Count(), 0u);
    }
    // Compiling normally after those refusals shows that the depth counter is reset by each
    // SetText.
    e.SetText(nested("(", 127, "3", ")"));
    EXPECT_EQ(e.ErrorCode, 0);
}

TEST_F(ExprTest, CompiledCommands)
{
    Expr e(Fixture().list);
    e.SetText("-H2O_1.2.Cp*T+1");
    // The commands are in postfix order: the substance function, T, multiply, negate, 1, add.
    // Negation comes after the product, as in the -2^2 case.
    ASSERT_EQ(e.Commands.Count(), 6u);
    EXPECT_EQ(e.Commands[0].Op, cmdFunc);
    // This pins the exact Argument that polynomial 2 and Cp compile to for a cmdFunc command.
    EXPECT_EQ(e.Commands[0].Argument, 513);
    EXPECT_EQ(e.Commands[0].Subject, Fixture().h2o);
    EXPECT_EQ(e.Commands[1].Op, cmdTemp);
    EXPECT_EQ(e.Commands[2].Op, cmdMul);
    EXPECT_EQ(e.Commands[3].Op, cmdNeg);
    EXPECT_EQ(e.Commands[4].Op, cmdConst);
    EXPECT_EQ(e.Commands[4].Value, 1);
    EXPECT_EQ(e.Commands[5].Op, cmdAdd);
    // The first of two substances of one name is used; a long identifier is cut to 30 characters.
    e.SetText("H2O_1.Cp");
    EXPECT_EQ(e.Commands[0].Subject, Fixture().h2o);
    e.SetText("ABCDEFGHIJKLMNOPQRST.Cp");
    EXPECT_EQ(e.ErrorText, "");
    // 31 characters are cut to the first 30, and that shorter name matches no substance, so the
    // error is an unknown substance rather than a length error.
    e.SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ12345.Cp");
    EXPECT_EQ(e.ErrorCode, 11);
    EXPECT_EQ(e.Ident, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
}

TEST_F(ExprTest, ConstantsAreFrozenAtCompileTimeFunctionsFollowTheUnit)
{
    // The joule values of the constants (R, k, eV), and each compiled again in calories.
    const struct {
        const char* text;
        long double joules;
    } constants[] = { { "R", 8.31441L }, { "K", 1.380662e-23L }, { "\xFD\xC2", 1.6021892e-19L } }; // эВ
    std::vector<std::unique_ptr<Expr>> frozen;
    for (const auto& c : constants) {
        frozen.push_back(std::make_unique<Expr>(Fixture().list));
        frozen.back()->SetText(c.text);
        ASSERT_EQ(frozen.back()->ErrorCode, 0) << c.text;
    }
    Expr cp(Fixture().list);
    cp.SetText("O2_1.Cp");
    cp.T = 500;
    const long double joules = cp.Evaluate();
    ApplyEnergyUnit(true);
    // Substance functions are converted at evaluation time: the same compiled O2_1.Cp, run after
    // the switch, gives its joule value divided by 4.1855.
    EXPECT_NEAR(static_cast<double>(cp.Evaluate()), static_cast<double>(joules / 4.1855L), 1e-12);
    for (std::size_t k = 0; k < std::size(constants); ++k) {
        const auto& c = constants[k];
        // Compiled in joules, a constant keeps its joule value after the switch.
        EXPECT_EQ(frozen[k]->Evaluate(), static_cast<long double>(static_cast<double>(c.joules))) << c.text;
        Expr again(Fixture().list);
        again.SetText(c.text);
        // Compiled after the switch, the constant takes its calorie value, for example R = 8.31441
        // / 4.1855.
        EXPECT_EQ(again.Evaluate(), static_cast<long double>(static_cast<double>(c.joules / 4.1855L))) << c.text;
    }
}

TEST_F(ExprTest, MathErrors)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        { "LN(0)", "Попытка вычислить логарифм неположительного числа" },
        { "LOG(0)", "Попытка вычислить логарифм неположительного числа" },
        { "LN(-1)", "Попытка вычислить логарифм неположительного числа" },
        { "SQRT(-1)", "Попытка извлечь квадратный корень из отрицательного числа" },
        { "(-8)^(1/3)", "Invalid floating point operation" },
        { "0^(-0.5)", "Floating point division by zero" },
        { "0^(-1)", "Floating point division by zero" },
        { "1/0", "Floating point division by zero" },
        { "0/0", "Invalid floating point operation" },
        { "EXP(100000)", "Floating point overflow" },
        { "10^5000*10^5000", "Floating point overflow" },
        { "2^2147483647", "Floating point overflow" },
        { "1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300*1E300", "Floating point overflow" },
    };
    // One expression is reused. Each text must compile without error and then fail only when run,
    // and the failure must be a MathError carrying the given message.
    Expr e(Fixture().list);
    for (const auto& c : cases) {
        e.SetText(c.text);
        ASSERT_EQ(e.ErrorText, "") << c.text;
        try {
            e.Evaluate();
            ADD_FAILURE() << c.text;
        } catch (const MathError& err) {
            EXPECT_EQ(WinToUtf8(err.what()), c.message) << c.text;
        }
    }
    // Underflow quietly gives zero; a large whole power is quick.
    e.SetText("EXP(-100000)");
    EXPECT_EQ(e.Evaluate(), 0);
    // 1.0000001 raised to 2^31−1 is about e^214.7, roughly 1e93. This checks the result size of a
    // power with a large whole exponent.
    e.SetText("1.0000001^2147483647");
    EXPECT_GT(e.Evaluate(), 1e90);
    // A substance without polynomials.
    SubstanceList list;
    auto empty = std::make_unique<GasSubstance>();
    empty->Name = "X_0";
    list.Add(std::move(empty));
    // With no polynomials, every temperature lies outside the range, so Cp fails at run time
    // instead of at compile time.
    Expr x(list);
    x.SetText("X_0.Cp");
    try {
        x.Evaluate();
        FAIL();
    } catch (const MathError& err) {
        EXPECT_EQ(WinToUtf8(err.what()), "Указанная температура лежит вне области определения полиномов");
    }
}

TEST_F(ExprTest, TwoThreadsEvaluateAtOnce)
{
    const auto& f = Fixture();
    std::atomic<int> wrong { 0 };
    // Each thread compiles its own expression from the shared list and checks it at 20000
    // temperatures from 300 to 2999. A miss counts if the relative error is above 1e-9 or the
    // value is near zero.
    auto worker = [&](const char* text, auto expected) {
        Expr e(f.list);
        e.SetText(text);
        for (int k = 0; k < 20000; ++k) {
            const double T = 300 + k % 2700;
            e.T = T;
            if (std::fabs(static_cast<double>(e.Evaluate()) - expected(T)) > 1e-9 * std::fabs(expected(T)) + 1e-12)
                ++wrong;
        }
    };
    // The explicit polynomial 1 is used above its 1000 bound as well, so the expected value always
    // calls polynomial 1.
    std::thread a(worker, "H2O_1.1.Cp*T", [&](double T) { return f.h2o->CalcCp(1, T / 10000) * T; });
    std::thread b(worker, "(O2_1.H-1000)/(R*T)+SQR(2)",
        [&](double T) { return (f.o2->CalcH(1, T / 10000) - 1000) / (8.31441 * T) + 4; });
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(CommandList, StackErrors)
{
    const auto message = [](CommandList& list) {
        try {
            list.Run();
        } catch (const Error& e) {
            return WinToUtf8(e.what());
        }
        return std::string("no error");
    };
    CommandList list;
    for (int k = 0; k < 49; ++k)
        list.AddConstant(k);
    for (int k = 0; k < 48; ++k)
        list.AddCommand(cmdAdd);
    // Pushing 0 to 48 and then adding 48 times gives 48·49/2 = 1176 with all 49 slots full at the
    // peak.
    EXPECT_EQ(list.Run(), 48 * 49 / 2) << "49 values at once fit";
    CommandList deep;
    for (int k = 0; k < 50; ++k)
        deep.AddConstant(k);
    // The fiftieth push fails before any add runs.
    EXPECT_EQ(message(deep), "Переполнение стека. Выражение слишком сложное.");
    // Fifty values at once, even in a list that would end balanced.
    for (int k = 0; k < 49; ++k)
        deep.AddCommand(cmdAdd);
    EXPECT_EQ(message(deep), "Переполнение стека. Выражение слишком сложное.");
    CommandList lone;
    // An operator with nothing to pop reports an empty stack. So does an empty list, which leaves
    // no result.
    lone.AddCommand(cmdAdd);
    EXPECT_EQ(message(lone), "Стек пуст.");
    CommandList two;
    two.AddConstant(1);
    two.AddConstant(2);
    // Two values left at the end are refused instead of returning the top one.
    EXPECT_EQ(message(two), "Нет баланса стека.");
    CommandList unknown;
    unknown.AddCommand(15);
    EXPECT_EQ(message(unknown), "Неизвестная команда.");
    CommandList badFunc;
    // A cmdFunc whose Argument selects no known function is refused with the same message as an
    // unknown opcode.
    badFunc.AddCommand(cmdFunc, 6, Fixture().h2o);
    EXPECT_EQ(message(badFunc), "Неизвестная команда.");
    CommandList nothing;
    EXPECT_EQ(message(nothing), "Стек пуст.");
    // The lock is released after a failure: a next run works.
    CommandList ok;
    ok.AddConstant(7);
    EXPECT_EQ(ok.Run(), 7);
}

TEST(CommandList, NarrowToDouble)
{
    // Values below the double range become zeros of their sign; the rest convert as usual.
    EXPECT_EQ(NarrowToDouble(1e-553L), 0.0);
    EXPECT_TRUE(std::signbit(NarrowToDouble(-1e-4806L)));
    EXPECT_EQ(NarrowToDouble(static_cast<long double>(DBL_TRUE_MIN)), DBL_TRUE_MIN);
    EXPECT_EQ(NarrowToDouble(3531.78L), static_cast<double>(3531.78L));
    EXPECT_EQ(NarrowToDouble(1e-300L), 1e-300);
}
