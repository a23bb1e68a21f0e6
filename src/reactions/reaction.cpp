/*
 * Reads the text of a chemical equation into signed terms and resolves each substance against a
 * substance list. It then either balances the reaction by exact rational elimination or checks the
 * coefficients that were typed. Fraction keeps a 64-bit numerator and denominator and works
 * through 128-bit intermediates; overflow raises MathError, which ParseReaction turns into a
 * ReactionError for the whole reaction. A parsed Reaction prints its equation and calculator text,
 * and sums its substances' functions, weighted by signed coefficients, at a temperature. Those
 * sums feed the search for temperatures where ΔrG changes sign and the rows of a temperature
 * table.
 */
#include "reactions/reaction.h"

#include "database/formula.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/roots.h"
#include "foundation/units.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <numeric>

namespace termika {

// ---- fractions ----

namespace {

// Products of two 64-bit numbers, exact.
__extension__ typedef __int128 Wide;

// Every result that leaves 64 bits ends here, so callers catch one MathError kind for all
// overflow.
[[noreturn]] void Overflow()
{
    throw MathError(kIntOverflow);
}

// The lower bound is -INT64_MAX, not INT64_MIN, so any stored value can be negated; operator-
// relies on this when it builds Fraction(-b.num_, b.den_).
int64_t Narrow(Wide v)
{
    if (v > INT64_MAX || v < -INT64_MAX)
        Overflow();
    return static_cast<int64_t>(v);
}

// Works on absolute values, so the result is never negative. Gcd(0, x) is |x|, which reduces a
// zero numerator to 0/1; Gcd(0, 0) is 0.
Wide Gcd(Wide a, Wide b)
{
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Brings any 128-bit ratio to the canonical form (denominator positive, lowest terms) before
// narrowing. A result can therefore fit in 64 bits even when its unreduced parts did not, e.g.
// (2^62·4)/(4·3) narrows as 2^62/3.
Fraction Reduced(Wide num, Wide den)
{
    if (den == 0)
        throw MathError(kFloatDivByZero);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const Wide g = Gcd(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return Fraction(Narrow(num), Narrow(den));
}

} // namespace

// Same normalisation as Reduced, done in 128 bits so that negating an extreme denominator cannot
// overflow. Because 0/5 becomes 0/1, the defaulted operator== can compare fields directly.
Fraction::Fraction(int64_t numerator, int64_t denominator)
{
    if (denominator == 0)
        throw MathError(kFloatDivByZero);
    Wide n = numerator, d = denominator;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const Wide g = Gcd(n, d);
    num_ = Narrow(g > 1 ? n / g : n);
    den_ = Narrow(g > 1 ? d / g : d);
}

std::string Fraction::Text() const
{
    return den_ == 1 ? std::to_string(num_) : std::to_string(num_) + "/" + std::to_string(den_);
}

// a/b + c/d = (ad + cb)/bd. Each product of two 64-bit values fits in 128 bits, and so does their
// sum, since INT64_MIN never appears.
Fraction operator+(const Fraction& a, const Fraction& b)
{
    return Reduced(
        static_cast<Wide>(a.num_) * b.den_ + static_cast<Wide>(b.num_) * a.den_, static_cast<Wide>(a.den_) * b.den_);
}

// Subtraction adds the negation; Narrow's symmetric range keeps -b.num_ representable.
Fraction operator-(const Fraction& a, const Fraction& b)
{
    return a + Fraction(-b.num_, b.den_);
}

Fraction operator*(const Fraction& a, const Fraction& b)
{
    return Reduced(static_cast<Wide>(a.num_) * b.num_, static_cast<Wide>(a.den_) * b.den_);
}

// A zero divisor gives a zero denominator, and Reduced throws kFloatDivByZero for it.
Fraction operator/(const Fraction& a, const Fraction& b)
{
    return Reduced(static_cast<Wide>(a.num_) * b.den_, static_cast<Wide>(a.den_) * b.num_);
}

// Cross-multiplication preserves the order only because both denominators are kept positive.
bool operator<(const Fraction& a, const Fraction& b)
{
    return static_cast<Wide>(a.num_) * b.den_ < static_cast<Wide>(b.num_) * a.den_;
}

// ---- reading an equation ----

namespace {

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Where a name ends: a blank, "+", "=" or the "->" arrow.
bool EndsName(std::string_view text, std::size_t at)
{
    const char c = text[at];
    // A lone "-" stays inside a name; only "-" followed by ">" ends it as an arrow.
    return IsBlank(c) || c == '+' || c == '=' || (c == '-' && at + 1 < text.size() && text[at + 1] == '>');
}

// Either bracket style counts, so the condensed-phase hint below is not offered for a name that
// already asks for it.
bool MarkedCondensed(const std::string& name)
{
    return name.find(W("[к]")) != std::string::npos || name.find(W("(к)")) != std::string::npos;
}

// A name of the list, or a formula resolved in the lowest-numbered database that has it.
const Substance* Resolve(const std::string& name, const SubstanceList& list)
{
    // Lookups are tried in turn: the exact list name first, then the name with round brackets
    // changed to square ones, then each database number 0 to 3 through SubstanceNameOf. The first
    // hit wins.
    if (const Substance* s = list.FindByName(name))
        return s;
    // A full name typed with the brackets of the stored formula: CaCO3(к)_1.
    std::string squared = name;
    for (char& c : squared)
        c = c == '(' ? '[' : c == ')' ? ']' : c;
    if (const Substance* s = list.FindByName(squared))
        return s;
    // Lower database numbers are tried first, so a formula held by several databases resolves to
    // the lowest-numbered one.
    for (int db = 0; db <= 3; ++db)
        if (const Substance* s = list.FindByName(SubstanceNameOf(name, db)))
            return s;
    return nullptr;
}

// A single-pass cursor over the equation text. Each error carries the 1-based caret position at
// which it was found.
class Reader {
public:
    Reader(std::string_view text, const SubstanceList& list)
        : text_(text)
        , list_(list)
    {
    }

    // Alternates a term with a separator. "+" keeps the side, and the first "=" or "->" switches
    // it from -1 to +1. After any separator, blanks are skipped and the end is checked, so
    // reaching a sign at the loop top means two signs in a row or a leading sign.
    std::vector<ReactionTerm> Read()
    {
        std::vector<ReactionTerm> terms;
        // Terms read before the first "=" or "->" are starting substances (-1).
        int side = -1;
        bool sawSides = false;
        SkipBlanks();
        if (AtEnd())
            throw ReactionError(W("Реакция не задана"), 1);
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                throw ReactionError(
                    side < 0 ? W("Нет знака «=» между частями реакции") : W("Пустая правая часть реакции"), Caret());
            // A sign here cannot follow a term directly, because the term branch below always
            // consumes the separator after a term.
            const bool sign = Cur() == '=' || (Cur() == '-' && Next() == '>');
            if (sign || Cur() == '+') {
                if (terms.empty())
                    throw ReactionError(
                        sign ? W("Пустая левая часть реакции") : W("Пропущено вещество перед «+»"), Caret());
                // Terms exist, so this is a separator directly after another separator, such as "A
                // + + B" or "A = + B".
                throw ReactionError(W("Пропущено вещество"), Caret());
            }
            terms.push_back(ReadTerm(side));
            SkipBlanks();
            if (AtEnd()) {
                if (!sawSides)
                    throw ReactionError(W("Нет знака «=» между частями реакции"), Caret());
                break;
            }
            // The end is checked right after "+", so "A +" reports the missing substance at the
            // end rather than an empty term.
            if (Cur() == '+') {
                ++at_;
                SkipBlanks();
                if (AtEnd())
                    throw ReactionError(W("Пропущено вещество после «+»"), Caret());
                continue;
            }
            // Arrow length in characters: 1 for "=", 2 for "->", 0 for anything else that followed
            // a term.
            const std::size_t arrow = Cur() == '=' ? 1 : (Cur() == '-' && Next() == '>') ? 2 : 0;
            if (arrow == 0)
                throw ReactionError(W("Ожидается «+» или «=»"), Caret());
            // A reaction has exactly two sides, so a second separator is rejected at its own
            // position.
            if (sawSides)
                throw ReactionError(W("Лишний знак «=» или «->»: у реакции две части"), Caret());
            sawSides = true;
            side = 1;
            at_ += arrow;
            SkipBlanks();
            if (AtEnd())
                throw ReactionError(W("Пустая правая часть реакции"), Caret());
        }
        return terms;
    }

private:
    // A view, not a copy: the text must outlive the Reader; ParseReaction uses it only within one
    // call.
    std::string_view text_;
    const SubstanceList& list_;
    // The 0-based index of the next unread character.
    std::size_t at_ = 0;

    bool AtEnd() const { return at_ >= text_.size(); }
    char Cur() const { return AtEnd() ? '\0' : text_[at_]; }
    char Next() const { return at_ + 1 < text_.size() ? text_[at_ + 1] : '\0'; }
    // The same place, 1-based, as ReactionError positions expect.
    int Caret() const { return static_cast<int>(at_) + 1; }
    void SkipBlanks()
    {
        while (!AtEnd() && IsBlank(Cur()))
            ++at_;
    }

    // Digits as a whole number; `scale` counts them (for a decimal fraction). Every 64-bit number is
    // taken, so that a coefficient the reader made reads back from the equation it prints.
    int64_t Digits(int64_t* scale = nullptr)
    {
        // Accumulated in 128 bits and checked after each digit, so the 19th digit that would pass
        // INT64_MAX is rejected before it can overflow Wide.
        Wide v = 0, s = 1;
        const int start = Caret();
        while (!AtEnd() && IsDigitChar(Cur())) {
            v = v * 10 + (Cur() - '0');
            if (scale)
                s *= 10;
            // With scale requested, 19 decimal digits push s to 10^19, beyond INT64_MAX, so at
            // most 18 digits after the separator are accepted.
            if (v > INT64_MAX || s > INT64_MAX)
                throw ReactionError(W("Слишком длинный коэффициент"), start);
            ++at_;
        }
        // E.g. "25" after a separator gives 25 with scale 100, i.e. 0.25.
        if (scale)
            *scale = static_cast<int64_t>(s);
        return static_cast<int64_t>(v);
    }

    // Returns nothing when no digit starts the term; the caller then uses coefficient 1 with
    // Written false.
    std::optional<Fraction> Coefficient()
    {
        if (!IsDigitChar(Cur()))
            return std::nullopt;
        const int start = Caret();
        try {
            return ReadCoefficient(start);
        } catch (const MathError&) { // a fraction beyond 64 bits
            throw ReactionError(W("Слишком длинный коэффициент"), start);
        }
    }

    Fraction ReadCoefficient(int start)
    {
        Fraction c(Digits());
        // "2." or "2,x" is rejected, with the caret just after the separator, where the missing
        // digit belongs.
        if ((Cur() == '.' || Cur() == ',') && !IsDigitChar(Next()))
            throw ReactionError(W("Ожидается цифра после десятичного разделителя"), Caret() + 1);
        if ((Cur() == '.' || Cur() == ',') && IsDigitChar(Next())) {
            ++at_;
            int64_t scale = 1;
            const int64_t decimals = Digits(&scale);
            // "1.5" gives 1 + 5/10 = 3/2; Fraction keeps it reduced.
            c = c + Fraction(decimals, scale);
        }
        // The denominator applies to the whole decimal value: "1.5/2" becomes (3/2)/2 = 3/4. A "/"
        // without a digit after it is left in place for the name scan.
        if (Cur() == '/' && IsDigitChar(Next())) {
            ++at_;
            const int64_t den = Digits();
            if (den == 0)
                throw ReactionError(W("Деление на ноль в коэффициенте"), start);
            c = c / Fraction(den);
        }
        // "0", "0.0" and "0/5" all reach here as zero and are rejected at the coefficient's start.
        if (c.IsZero())
            throw ReactionError(W("Коэффициент должен быть больше нуля"), start);
        SkipBlanks();
        // An optional "*" separates a coefficient from the name, as in "2*H2O"; blanks around it
        // are allowed.
        if (Cur() == '*') {
            ++at_;
            SkipBlanks();
        }
        return c;
    }

    // Parses an optional coefficient and then a name up to the next blank, "+", "=" or "->". The
    // name is resolved against the list; when it is unknown, the error is made as precise as the
    // text allows.
    ReactionTerm ReadTerm(int side)
    {
        ReactionTerm t;
        t.Side = side;
        t.Position = Caret();
        // A minus here would otherwise be read as the start of a name, so a negative coefficient
        // gets the coefficient error instead.
        if (Cur() == '-') // no formula starts so: a sign
            throw ReactionError(W("Коэффициент должен быть больше нуля"), Caret());
        if (auto c = Coefficient()) {
            t.Coefficient = *c;
            t.Written = true;
        } else {
            t.Coefficient = Fraction(1);
        }
        const int nameAt = Caret();
        const std::size_t start = at_;
        // The name takes every character up to a separator, so brackets, digits and "_" all belong
        // to it.
        while (!AtEnd() && !EndsName(text_, at_))
            ++at_;
        t.Text = std::string(text_.substr(start, at_ - start));
        if (t.Text.empty())
            throw ReactionError(W("Ожидается вещество"), nameAt);
        t.Subject = Resolve(t.Text, list_);
        if (!t.Subject) {
            // A bracket without its pair is the fault to show, at its own place.
            std::vector<std::size_t> open;
            for (std::size_t i = 0; i < t.Text.size(); ++i) {
                const char c = t.Text[i];
                // Only nesting depth is tracked, not bracket kind. The first unmatched closing
                // bracket is reported at its own character, and otherwise the last unclosed
                // opening bracket is.
                if (c == '(' || c == '[')
                    open.push_back(i);
                else if ((c == ')' || c == ']') && open.empty())
                    throw ReactionError(W("Закрывающая скобка без открывающей"), nameAt + static_cast<int>(i));
                else if (c == ')' || c == ']')
                    open.pop_back();
            }
            if (!open.empty())
                throw ReactionError(W("Открывающая скобка без закрывающей"), nameAt + static_cast<int>(open.back()));
            std::string message = W("Неизвестное вещество ") + t.Text + W(" (нет среди найденных веществ)");
            // When the typed formula exists only with "[к]" appended, the message names that
            // condensed substance instead of calling the name unknown.
            if (!MarkedCondensed(t.Text))
                if (const Substance* cond = Resolve(t.Text + W("[к]"), list_))
                    message = W("Нет газа ") + t.Text + W(" среди найденных веществ; конденсированное — ") + cond->Name;
            throw ReactionError(message, nameAt);
        }
        return t;
    }
};

// The elements of the terms, with each term's atom count.
std::map<int, std::vector<int>> ElementCounts(const std::vector<ReactionTerm>& terms)
{
    // Maps element number to atoms per term. Column j is term j, and a term without the element
    // keeps 0 there.
    std::map<int, std::vector<int>> counts;
    for (std::size_t j = 0; j < terms.size(); ++j) {
        const Composition& c = terms[j].Subject->Comp;
        // The composition is read as five (element number, count) pairs at indices 0..9; a pair
        // with element number 0 is skipped.
        for (std::size_t k = 0; k + 1 < 10; k += 2) {
            if (c[k] == 0)
                continue;
            auto& row = counts[c[k]];
            // Only the first resize grows the row; later calls find it already at full length and
            // keep the counts.
            row.resize(terms.size(), 0);
            row[j] += c[k + 1];
        }
    }
    return counts;
}

std::string ElementSymbol(int n)
{
    return n >= 1 && n <= kElementCount ? Element(n).Symbol : "#" + std::to_string(n);
}

// Checks every element's atoms on the two sides and reports every unbalanced element in one
// message, at position 0 because the fault is the whole reaction's.
void CheckBalance(const std::vector<ReactionTerm>& terms)
{
    std::string faults;
    for (const auto& [element, row] : ElementCounts(terms)) {
        // Default Fractions are 0/1, the empty sums.
        Fraction left, right;
        for (std::size_t j = 0; j < terms.size(); ++j) {
            const Fraction atoms = terms[j].Coefficient * Fraction(row[j]);
            (terms[j].Side < 0 ? left : right) = (terms[j].Side < 0 ? left : right) + atoms;
        }
        // Exact comparison is possible because both sums are reduced fractions.
        if (left == right)
            continue;
        faults += (faults.empty() ? W("Не сбалансирован ") : std::string("; ")) + ElementSymbol(element) + W(": слева ")
            + left.Text() + W(", справа ") + right.Text();
    }
    if (!faults.empty())
        throw ReactionError(faults, 0);
}

// The one balance of the composition matrix, in smallest whole numbers, or the reason there is none.
void FindCoefficients(std::vector<ReactionTerm>& terms)
{
    // Row per element, column per term, entry Side·count. A balance is a vector x with a·x = 0.
    // For H2 + O2 = H2O the rows are H [-2, 0, 2] and O [0, -2, 1].
    const auto counts = ElementCounts(terms);
    const std::size_t n = terms.size();
    std::vector<std::vector<Fraction>> a;
    for (const auto& [element, row] : counts) {
        std::vector<Fraction> r(n);
        for (std::size_t j = 0; j < n; ++j)
            r[j] = Fraction(terms[j].Side * row[j]);
        a.push_back(std::move(r));
    }
    // Reduced row echelon form.
    std::vector<std::size_t> pivotColumn;
    std::size_t rank = 0;
    // Gauss–Jordan: each pivot is scaled to 1 and cleared from every other row. In the example the
    // rows become [1, 0, -1] and [0, 1, -1/2], with pivots in columns 0 and 1.
    for (std::size_t col = 0; col < n && rank < a.size(); ++col) {
        std::size_t p = rank;
        while (p < a.size() && a[p][col].IsZero())
            ++p;
        if (p == a.size())
            continue;
        // Rows above `rank` already hold pivots, so the search and the swap use only the rows
        // below them.
        std::swap(a[p], a[rank]);
        const Fraction pivot = a[rank][col];
        for (Fraction& x : a[rank])
            x = x / pivot;
        for (std::size_t r = 0; r < a.size(); ++r) {
            if (r == rank || a[r][col].IsZero())
                continue;
            const Fraction f = a[r][col];
            for (std::size_t k = 0; k < n; ++k)
                a[r][k] = a[r][k] - f * a[rank][k];
        }
        pivotColumn.push_back(col);
        ++rank;
    }
    // The null space has one dimension per column without a pivot. Only exactly one gives a
    // balance that is unique up to scale.
    const std::size_t freedom = n - rank;
    if (freedom == 0)
        throw ReactionError(W("Реакция не уравнивается: никакие коэффициенты не сохраняют все элементы"), 0);
    if (freedom > 1)
        throw ReactionError(W("Коэффициенты не определяются однозначно (независимых балансов: ")
                + std::to_string(freedom) + W("); укажите их"),
            0);
    // The first column without a pivot; in the example this is column 2 (H2O).
    std::size_t free = 0;
    while (std::find(pivotColumn.begin(), pivotColumn.end(), free) != pivotColumn.end())
        ++free;
    std::vector<Fraction> x(n);
    x[free] = Fraction(1);
    // With x[free] = 1, each pivot row r reads x[pivot] + a[r][free] = 0. The example gives x =
    // [1, 1/2, 1].
    for (std::size_t r = 0; r < rank; ++r)
        x[pivotColumn[r]] = Fraction(0) - a[r][free];
    // Of the two signs, the one that leaves more terms where they were written (the first term
    // where they tie).
    const auto positive = static_cast<std::size_t>(
        std::count_if(x.begin(), x.end(), [](const Fraction& f) { return Fraction(0) < f; }));
    const auto negative = static_cast<std::size_t>(
        std::count_if(x.begin(), x.end(), [](const Fraction& f) { return f < Fraction(0); }));
    // The null vector's sign is arbitrary. Flipping it makes as many coefficients as possible
    // positive, and when the counts tie the first term decides.
    if (negative > positive || (negative == positive && x[0] < Fraction(0)))
        for (Fraction& f : x)
            f = Fraction(0) - f;
    // After the flip, a zero or a negative entry means the typed equation itself can only be
    // balanced by removing or moving that term. The error names the term's position.
    for (std::size_t j = 0; j < n; ++j) {
        if (x[j].IsZero())
            throw ReactionError(W("Реакция уравнивается лишь без ") + terms[j].Subject->Name, terms[j].Position);
        if (x[j] < Fraction(0))
            throw ReactionError(
                W("Реакция уравнивается, лишь если ") + terms[j].Subject->Name + W(" перенести в другую часть"),
                terms[j].Position);
    }
    // Whole numbers without a common divisor.
    const auto times = [](Wide a, Wide b) {
        // __builtin_mul_overflow checks the 128-bit products, which can exceed even Wide when many
        // denominators are multiplied together.
        Wide p = 0;
        if (__builtin_mul_overflow(a, b, &p))
            Overflow();
        return p;
    };
    // Least common multiple of all denominators: 2 for [1, 1/2, 1].
    Wide lcm = 1;
    for (const Fraction& f : x)
        lcm = times(lcm / Gcd(lcm, f.Den()), f.Den());
    Wide g = 0;
    // Gcd of the scaled numerators removes a common factor. In the example they are 2, 1, 2 with
    // gcd 1, so the coefficients are 2, 1, 2.
    for (const Fraction& f : x)
        g = Gcd(g, times(f.Num(), lcm / f.Den()));
    for (std::size_t j = 0; j < n; ++j)
        terms[j].Coefficient = Fraction(Narrow(times(x[j].Num(), lcm / x[j].Den()) / g));
}

} // namespace

// Reads the terms and rejects a substance named twice, on the same side or on both. Then a single
// typed coefficient anywhere switches from finding coefficients to checking them.
Reaction ParseReaction(std::string_view text, const SubstanceList& substances)
{
    Reaction r;
    r.Terms = Reader(text, substances).Read();
    // Compares resolved substances, not texts, so "H2O" and "H2O_1" count as the same substance
    // when both resolve to it.
    for (std::size_t j = 0; j < r.Terms.size(); ++j)
        for (std::size_t k = 0; k < j; ++k)
            if (r.Terms[k].Subject == r.Terms[j].Subject)
                throw ReactionError(W("Вещество ") + r.Terms[j].Subject->Name
                        + (r.Terms[k].Side == r.Terms[j].Side ? W(" указано дважды") : W(" в обеих частях реакции")),
                    r.Terms[j].Position);
    // Terms without a typed coefficient hold 1 from ReadTerm, so CheckBalance treats them as 1.
    const bool given = std::any_of(r.Terms.begin(), r.Terms.end(), [](const ReactionTerm& t) { return t.Written; });
    try {
        if (given) {
            CheckBalance(r.Terms);
        } else {
            FindCoefficients(r.Terms);
            r.Balanced = true;
        }
    } catch (const MathError&) { // sums or coefficients beyond 64 bits
        // Overflow anywhere in balancing is reported as one reaction-wide error at position 0.
        throw ReactionError(W("Числители или знаменатели коэффициентов не помещаются в 64 бита"), 0);
    }
    return r;
}

// Each arrow is a multi-byte UTF-8 sequence replaced by one "=" byte. The search resumes after the
// inserted "=", so consecutive arrows are all replaced.
std::string ArrowsToEquals(std::string_view utf8)
{
    std::string out(utf8);
    for (const char* arrow : { "\u2192", "\u21CC", "\u21C4" }) {
        const std::string a(arrow);
        // The loop runs once per arrow kind; later kinds search the text with the earlier ones
        // already replaced.
        for (auto at = out.find(a); at != std::string::npos; at = out.find(a, at + 1))
            out.replace(at, a.size(), "=");
    }
    return out;
}

// ---- the reaction's texts and functions ----


std::string Reaction::Equation() const
{
    // Without any coefficient written the equation is balanced anew when it is read: where that
    // would give other coefficients (or none, two independent balances), the first one is written.
    bool writeFirst = std::all_of(Terms.begin(), Terms.end(), [](const ReactionTerm& t) { return t.Coefficient == Fraction(1); });
    // Balancing a copy tells whether reading the printed equation back would reproduce these
    // coefficients. If balancing throws (no balance, or several), writeFirst stays true.
    if (writeFirst) {
        std::vector<ReactionTerm> anew = Terms;
        try {
            FindCoefficients(anew);
            // Writing "1" before the first term makes the printed equation carry a coefficient, so
            // reading it back checks the coefficients instead of balancing anew.
            writeFirst = !std::equal(anew.begin(), anew.end(), Terms.begin(),
                [](const ReactionTerm& a, const ReactionTerm& b) { return a.Coefficient == b.Coefficient; });
        } catch (const Error&) {
        }
    }
    std::string out;
    int side = 0;
    for (const ReactionTerm& t : Terms) {
        if (side != 0)
            out += t.Side == side ? " + " : " = ";
        side = t.Side;
        // A coefficient is written directly before the name, e.g. "2O2_1" or "1/2O2_1".
        if (!(t.Coefficient == Fraction(1)) || writeFirst)
            out += t.Coefficient.Text();
        // Only the first term takes the forced "1".
        writeFirst = false;
        out += t.Subject->Name;
    }
    return out;
}

namespace {

// The calculator reads whole numbers up to 2^31 - 1; a larger one goes with an exponent
// ("1.5E10"), which it reads to the same double.
std::string CalculatorNumber(int64_t n)
{
    // E.g. 15000000000 has 11 digits, so the exponent is "E10"; trailing zeros are stripped to
    // "15", giving "1.5E10". 3000000000 becomes "3E9".
    std::string digits = std::to_string(n);
    if (n <= INT32_MAX)
        return digits;
    const std::string exponent = "E" + std::to_string(digits.size() - 1);
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits.size() == 1 ? digits + exponent : digits.substr(0, 1) + "." + digits.substr(1) + exponent;
}

} // namespace

// Builds products minus starting substances. A coefficient that is not 1 precedes the term as "n*"
// or "n/d*", and the K family wraps the G sum.
std::string Reaction::FunctionText(ReactionFunction f) const
{
    // Every choice other than Cp, H, S and Phi sums G, which the ln K, lg K and K forms below are
    // built on.
    const int kind = f == ReactionFunction::Cp ? kFuncCp
        : f == ReactionFunction::H             ? kFuncH
        : f == ReactionFunction::S             ? kFuncS
        : f == ReactionFunction::Phi           ? kFuncPhi
                                               : kFuncG;
    std::string sum;
    // Products come first without a sign except "+" between them; each starting substance then
    // takes "-". The sum never starts with "+".
    for (int side : { 1, -1 })
        for (const ReactionTerm& t : Terms) {
            if (t.Side != side)
                continue;
            if (side < 0)
                sum += '-';
            else if (!sum.empty())
                sum += '+';
            // Numerator and denominator go through CalculatorNumber separately, e.g. "1/2*O2_1.G".
            if (t.Coefficient.Den() != 1)
                sum += CalculatorNumber(t.Coefficient.Num()) + "/" + CalculatorNumber(t.Coefficient.Den()) + "*";
            else if (t.Coefficient.Num() != 1)
                sum += CalculatorNumber(t.Coefficient.Num()) + "*";
            sum += t.Subject->Name + "." + FunctionName(kind);
        }
    // The gas constant of the data, as the window's values use it, not the calculator's R.
    const std::string R = DataGasConstantText();
    // ln K = -ΔrG/(RT). lg K divides by ln 10 as well, and K is e raised to ln K.
    switch (f) {
    case ReactionFunction::LnK:
        return "-(" + sum + ")/(" + R + "*T)";
    case ReactionFunction::LgK:
        return "-(" + sum + ")/(" + R + "*T*LN(10))";
    case ReactionFunction::K:
        return "EXP(-(" + sum + ")/(" + R + "*T))";
    default:
        return sum;
    }
}

// Starts at 0 and takes the largest Tmin. With no terms the interval is [0, DBL_MAX].
double Reaction::MinT() const
{
    double t = 0;
    for (const ReactionTerm& term : Terms)
        t = std::max(t, term.Subject->MinT());
    return t;
}

// Starts at DBL_MAX and takes the smallest Tmax. When it falls below MinT the terms share no
// temperature.
double Reaction::MaxT() const
{
    double t = DBL_MAX;
    for (const ReactionTerm& term : Terms)
        t = std::min(t, term.Subject->MaxT());
    return t;
}

// Sums each function over the terms, weighted by Side·coefficient, and derives ln K, lg K and K
// from ΔrG.
ReactionValues Reaction::At(double T) const
{
    // The substances' Calc functions take T/10000. The test !(w > 0) also catches NaN.
    const double w = T / 10000;
    if (!(w > 0))
        detail::ThrowNoValueAt(w);
    const long double lnW = std::log(static_cast<long double>(w));
    ReactionValues v;
    v.T = T;
    v.TermInRange.reserve(Terms.size());
    for (const ReactionTerm& t : Terms) {
        // A negative weight for starting substances makes the sums product minus reactant.
        const long double nu = t.Side * t.Coefficient.Value();
        const Substance& s = *t.Subject;
        bool in = true;
        // PolyIndex picks the polynomial for T and reports whether T lies inside its interval; one
        // term outside clears InRange for the whole row.
        const int i = s.PolyIndex(T, &in);
        v.TermInRange.push_back(in);
        v.InRange = v.InRange && in;
        v.Cp += nu * s.CalcCp(i, w);
        v.H += nu * s.CalcH(i, w);
        v.S += nu * s.CalcSLn(i, w, lnW);
        v.Phi += nu * s.CalcPhiLn(i, w, lnW);
        v.G += nu * s.CalcGLn(i, w, lnW);
    }
    // ln K = -ΔrG/(RT), with the gas constant of the data so that it matches the units of G.
    v.LnK = -v.G / (DataGasConstant() * static_cast<long double>(T));
    v.LgK = v.LnK / std::log(10.0L);
    const long double k = std::exp(v.LnK);
    // exp can overflow to infinity or underflow to 0; K then stays empty while LnK and LgK remain
    // valid.
    if (std::isfinite(k) && k > 0)
        v.K = k;
    return v;
}

// Computes only the G sum of At, without range flags, for the many calls the root search makes.
long double Reaction::DeltaG(double T) const
{
    const double w = T / 10000;
    if (!(w > 0))
        detail::ThrowNoValueAt(w);
    const long double lnW = std::log(static_cast<long double>(w));
    long double g = 0;
    for (const ReactionTerm& t : Terms) {
        const int i = t.Subject->PolyIndex(T);
        g += t.Side * t.Coefficient.Value() * t.Subject->CalcGLn(i, w, lnW);
    }
    return g;
}

// Samples ΔrG on [MinT, MaxT], bisects each sign change and keeps only roots whose residual is
// small. Exact zeros at sample points are kept as they are.
std::vector<double> EquilibriumTemperatures(const Reaction& r)
{
    std::vector<double> roots;
    const double lo = r.MinT(), hi = r.MaxT();
    if (!(lo < hi))
        return roots;
    // A temperature where a function has no value gives NaN, so the scan skips that interval
    // instead of aborting.
    const auto g = [&r](double T) -> long double {
        try {
            return r.DeltaG(T);
        } catch (const MathError&) {
            return NAN;
        }
    };
    long double coefficients = 0;
    for (const ReactionTerm& t : r.Terms)
        coefficients += t.Coefficient.Value();
    // Grows with the sum of coefficients, e.g. 2 + 1 + 2 gives 5 J/mol, scaled to the current
    // energy unit.
    const long double jointTolerance = 1 * coefficients * EnergyFactor; // 1 J/mol a term
    // Steps of at most 10 K: two roots closer than that are a curiosity no database resolves.
    const int steps = std::clamp(static_cast<int>(std::ceil((hi - lo) / 10)), 200, 5000);
    // The step count is the span over 10 K, clamped to 200..5000: 298..6000 K gives 571 steps of
    // about 10 K, and 1000 K of span gives 200 steps of 5 K.
    double t0 = lo;
    long double g0 = g(t0);
    for (int k = 1; k <= steps; ++k) {
        // The last sample is exactly hi, so rounding of lo + (hi - lo)·k/steps cannot miss the
        // end.
        const double t1 = k == steps ? hi : lo + (hi - lo) * k / steps;
        const long double g1 = g(t1);
        // A zero at t1 is not bisected here (g1 != 0 below); it becomes g0 on the next step and is
        // recorded once.
        if (g0 == 0 && std::isfinite(g0))
            roots.push_back(t0);
        else if (std::isfinite(g0) && std::isfinite(g1) && g1 != 0 && (g0 < 0) != (g1 < 0)) {
            // Bisection starts from the bracket [t0, t1] and the known value g0 at t0.
            const auto root = static_cast<double>(BisectRoot(g, t0, t1, g0));
            const long double residual = g(root);
            // A sign change across a jump of ΔrG (polynomials that do not meet) leaves a residual
            // of the size of the jump; a true root one of the last bracket's width, or of the
            // hundredths of a joule by which fitted polynomials miss each other at a joint.
            if (std::isfinite(residual)
                && std::fabs(residual) <= std::max(1e-6L * (std::fabs(g0) + std::fabs(g1)), jointTolerance))
                roots.push_back(root);
        }
        t0 = t1;
        g0 = g1;
    }
    // The last sample hi has no following step, so an exact zero there is recorded here.
    if (g0 == 0 && std::isfinite(g0))
        roots.push_back(t0);
    return roots;
}

// Validates the range, then fills one row per temperature. A MathError at a temperature gives an
// empty row, so row indices stay aligned with temperatures.
std::vector<std::optional<ReactionValues>> ReactionTable(const Reaction& r, double from, double to, double step)
{
    if (!(step > 0) || !(to >= from) || (to - from) / step > 1e6)
        throw Error(W("Шаг должен быть положительным, начало не больше конца, строк не больше миллиона"));
    if (!(from > 0))
        throw Error(NotAboveZeroText());
    // The 1e-9 keeps a step count that rounding left just under a whole number, e.g.
    // 2.9999999999999996, from losing the last row. 300 to 1000 by 100 gives 7 rows.
    const auto count = static_cast<std::size_t>(std::floor((to - from) / step + 1e-9)) + 1;
    std::vector<std::optional<ReactionValues>> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each T is computed from i and not accumulated step by step, so rounding errors do not
        // add up over a million rows.
        const double T = static_cast<double>(from + static_cast<long double>(i) * step);
        try {
            rows.emplace_back(r.At(T));
        } catch (const MathError&) {
            rows.emplace_back(std::nullopt);
        }
    }
    return rows;
}

} // namespace termika
