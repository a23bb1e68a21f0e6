#pragma once
// Expressions over the thermodynamic functions of named substances, compiled in one pass into a
// postfix command list:
//   sum     = [+|-] term {(+|-) term}        term  = power {(*|/) power}
//   power   = primary [^ power]               primary = ( sum ) | number | prefix primary
//   prefix  = substance-name (.|,)  |  polynomial-number (.|,)
//   primary = LN|LOG|EXP|SQR|SQRT|ABS ( sum ) | Cp|S|H|G|Ф | T|R|K|N|M | aem | эВ
// Texts are Windows-1251; positions count characters from 1.

#include "database/substance.h"
#include "expression/commands.h"

#include <string>
#include <string_view>
#include <vector>

namespace termika {

//! An expression evaluated at a temperature.
class TemperatureFunction {
public:
    virtual ~TemperatureFunction() = default;
    bool InRange = false; //!< after Evaluate: every function was inside its polynomial's interval
    double T = 0; //!< [K] temperature of the next evaluation

    //! The value at T; sets InRange.
    virtual long double Evaluate() = 0;
    virtual std::string GetText() const = 0;
};

class Expr : public TemperatureFunction {
public:
    //! A new expression holds the empty text, so it is in the error state "Неожиданный конец строки ".
    //! Substances are looked up in `substances` when a text is compiled.
    explicit Expr(const SubstanceList& substances = FoundSubstances);
    //! Substances are looked up among these only, in order: an expression that must name exactly
    //! these objects (two substances of one name in the list would otherwise give the first).
    explicit Expr(std::vector<const Substance*> substances);

    CommandList Commands;
    std::string ErrorText; //!< message of the last compilation error; empty after a success
    int ErrorCode = 0; //!< its code (2, 3, 6, 7, 8, 11, 13, 14, 15, 16), −1 for another error, 0 none
    //! How deep brackets, powers and prefixes may nest before the compiler refuses the text.
    static constexpr int kMaxDepth = 1000;
    //! The longest text a window's field takes (texts are at most 255 characters).
    static constexpr std::size_t kMaxTextLength = 255;
    //! Throws Error "Выражение длиннее 255 символов (N)" for a longer text.
    static void CheckLength(std::string_view text);
    int32_t Position = 0; //!< where scanning stands; after a failure, where the fault was found
    std::string Ident; //!< the identifier read last, at most 30 characters
    std::string Text; //!< the text last compiled

    //! Compiles a text; never throws: a failure is kept in ErrorText and Position.
    void SetText(std::string_view text);
    //! Raises the compilation error, if any; else runs the commands at T (0 for an empty list).
    long double Evaluate() override;
    std::string GetText() const override { return Text; }
    //! Raises an Error with ErrorText when the last compilation failed.
    virtual void CheckError() const;

    //! Evaluates at every temperature of a series under one hold of the evaluation lock (a graph
    //! line): each point is a full run as Evaluate does it. Raises the compilation error, if any.
    void EvaluateSeries(
        const double* temperatures, std::size_t count, long double* values, CommandList::Outcome* outcomes);

private:
    struct Context {
        const Substance* substance = nullptr;
        int poly = 0; //!< 0: chosen by temperature
    };

    [[noreturn]] void CompileError(int code);
    bool AtEnd() const { return Position > static_cast<int32_t>(Text.size()); }
    char Ch(int32_t p) const { return p >= 1 && p <= static_cast<int32_t>(Text.size()) ? Text[static_cast<std::size_t>(p - 1)] : '\0'; }
    char Cur() const { return Ch(Position); }
    //! A binary operator (or exponent letter) is taken only when it is not the text's last character.
    bool NotLast() const { return Position < static_cast<int32_t>(Text.size()); }
    void SkipBlanks();
    void ReadIdent();
    bool ReadDigits(int32_t& value);

    void ParseSum(Context ctx);
    void ParseTerm(Context ctx);
    void ParsePower(Context ctx);
    void ParseParen(Context ctx);
    void ParsePrimary(Context ctx);
    void ParseNumber(Context ctx);
    void ParseName(Context ctx);

    //! Nesting of the recursive routines: a text of 255 characters nests at most 255 deep, so the
    //! limit only stops a longer text from exhausting the stack.
    struct DepthGuard;
    int depth_ = 0;

    //! The first substance of this name, or null; the list itself or a chosen few.
    const SubstanceList* list_ = nullptr;
    std::vector<const Substance*> chosen_;
    const Substance* FindSubstance(const std::string& name) const;
};

} // namespace termika
