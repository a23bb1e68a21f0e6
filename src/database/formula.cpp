/*
 * Turns a chemical formula text into the 12-byte Composition, and gives helpers for a
 * composition's mass and for a name built from a formula. ParseFormula drops a trailing bracketed
 * qualifier and splits the rest into hydrate parts at '*' or byte 164. It then runs a
 * recursive-descent Reader over each part; each bracketed group gets its own Reader and count map,
 * which are multiplied and merged back. Totals are kept in a std::map, so elements come out in
 * order of element number. A total over 255, or more than five elements, is refused with an Error.
 */
#include "database/formula.h"

#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"

#include <map>

namespace termika {
namespace {

    bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
    bool Lower(char c) { return c >= 'a' && c <= 'z'; }
    bool Digit(char c) { return c >= '0' && c <= '9'; }

    [[noreturn]] void Refuse(const std::string& message) { throw Error(message); }

    // Brackets nest at most this deep: the reading recurses once per level, and a text from
    // anywhere must not exhaust the stack (formulas of the windows are 20 characters anyway).
    constexpr int kMaxNesting = 64;

    // A recursive-descent reading of one part of a formula into element counts.
    class Reader {
    public:
        Reader(std::string_view text, std::map<int, long>& counts)
            : t_(text)
            , counts_(counts)
        {
        }

        // Whole fails if reading stops early, as at a '\0' in the text, which Group takes for its
        // closing character.
        void Whole()
        {
            Group(1, '\0');
            if (i_ < t_.size())
                Unexpected();
        }

    private:
        // Reads the atom count after an element or bracket, where no digits mean 1: "H2" gives 2
        // and "H0" is refused. The 255 check inside the loop stops a long digit run before long
        // can overflow.
        long Count()
        {
            if (i_ >= t_.size() || !Digit(t_[i_]))
                return 1;
            long n = 0;
            while (i_ < t_.size() && Digit(t_[i_])) {
                n = n * 10 + (t_[i_++] - '0');
                if (n > 255)
                    Refuse(W("Слишком большое число атомов в формуле (больше 255)"));
            }
            if (n == 0)
                Refuse(W("Число атомов в формуле не может быть нулём"));
            return n;
        }

        // Counts are summed per element, so "HOH" gives H 2 and O 1.
        void Add(int element, long n)
        {
            long& c = counts_[element];
            c += n;
            if (c > 255)
                Refuse(W("Слишком большое число атомов ") + Element(element).Symbol + W(" в формуле (больше 255)"));
        }

        // Elements and groups until the closing character (or the end).
        void Group(long factor, char close)
        {
            while (i_ < t_.size() && t_[i_] != close) {
                const char c = t_[i_];
                // A bracket is read by a sub-Reader that shares the text and starts just past the
                // bracket. It collects into its own map, so the count after the closing bracket
                // multiplies only the inner atoms: "Ca(OH)2" gives Ca 1, O 2, H 2.
                if (c == '(' || c == '[') {
                    const char end = c == '(' ? ')' : ']';
                    ++i_;
                    std::map<int, long> inner;
                    Reader sub(t_, inner);
                    sub.i_ = i_;
                    sub.depth_ = depth_ + 1;
                    if (sub.depth_ > kMaxNesting)
                        Refuse(W("Слишком глубокая вложенность скобок в формуле (больше ") + std::to_string(kMaxNesting) + ")");
                    sub.Group(1, end);
                    // The sub-reader stops at its closing character or at the end of the text;
                    // stopping at the end means the bracket was never closed.
                    if (sub.i_ >= t_.size())
                        Refuse(W("Скобка в формуле не закрыта"));
                    i_ = sub.i_ + 1;
                    const long n = Count();
                    for (const auto& [e, k] : inner)
                        Add(e, k * n * factor);
                } else if (Upper(c)) {
                    int element = 0;
                    // A capital followed by a small letter is looked up as one two-letter symbol
                    // before anything else.
                    if (i_ + 1 < t_.size() && Lower(t_[i_ + 1]))
                        element = ElementBySymbol(std::string(t_.substr(i_, 2)));
                    if (element) {
                        i_ += 2;
                    } else if (i_ + 1 < t_.size() && Lower(t_[i_ + 1])) {
                        // A capital and a small letter are one symbol ("Og"), never O and a stray g.
                        Refuse(W("Неизвестный элемент ") + std::string(t_.substr(i_, 2)) + W(" в формуле"));
                    } else {
                        // Reached only when no small letter follows, so the capital alone is
                        // looked up as a one-letter symbol.
                        element = ElementBySymbol(std::string(1, c));
                        if (!element) {
                            const std::size_t len = i_ + 1 < t_.size() && Lower(t_[i_ + 1]) ? 2 : 1;
                            Refuse(W("Неизвестный элемент ") + std::string(t_.substr(i_, len)) + W(" в формуле"));
                        }
                        ++i_;
                    }
                    Add(element, Count() * factor);
                } else {
                    Unexpected();
                }
            }
        }

        [[noreturn]] void Unexpected()
        {
            // i_ points at the offending character. A small letter, a digit and any other
            // character each get their own message.
            const char c = t_[i_];
            if (Lower(c))
                Refuse(W("Неизвестный элемент ") + std::string(1, c) + W(" в формуле (символ начинается с заглавной буквы)"));
            if (Digit(c))
                Refuse(W("Формула не может начинаться с числа"));
            Refuse(W("Недопустимый символ \"") + std::string(1, c) + W("\" в формуле"));
        }

        std::string_view t_;
        std::size_t i_ = 0;
        int depth_ = 0;
        std::map<int, long>& counts_;
    };

    // A trailing qualifier: a last group in () or [] without a capital Latin letter, as "(к)".
    std::string_view WithoutQualifier(std::string_view f)
    {
        // For example, "Al2O3(к)" gives "Al2O3", while "Ca(OH)" keeps its group because the group
        // holds capitals. A text that is one bracket group from its first character is kept whole.
        if (f.empty() || (f.back() != ')' && f.back() != ']'))
            return f;
        const char open = f.back() == ')' ? '(' : '[';
        const auto start = f.rfind(open);
        if (start == std::string_view::npos || start == 0)
            return f;
        for (char c : f.substr(start))
            if (Upper(c))
                return f;
        return f.substr(0, start);
    }

} // namespace

Composition ParseFormula(std::string_view formula)
{
    std::string_view f = WithoutQualifier(formula);
    std::map<int, long> counts;
    std::size_t start = 0;
    for (;;) {
        // Both '*' and byte 164, the byte SubstanceNameOf writes in place of '*', separate parts.
        const auto star = f.find_first_of(std::string_view("*\xA4", 2), start);
        std::string_view part = f.substr(start, star == std::string_view::npos ? std::string_view::npos : star - start);
        long factor = 1;
        if (start > 0) {
            // A hydrate part: a leading count applies to all of it.
            std::size_t k = 0;
            long n = 0;
            // The leading count is capped at 1000 as it is read, so a long digit run cannot
            // overflow. In "CuSO4*5H2O" the factor is 5, giving H 10 and O 4 + 5 = 9.
            while (k < part.size() && Digit(part[k]))
                n = std::min(n * 10 + (part[k++] - '0'), 1000L);
            if (k > 0)
                factor = n;
            if (k > 0 && n == 0)
                Refuse(W("Число перед частью формулы после \"*\" не может быть 0"));
            part = part.substr(k);
        }
        // A part that is empty after its count is refused, as in "CuSO4*" or "CuSO4*5". An empty
        // text with no '*' passes here and then fails below for having no element.
        if (part.empty() && (start > 0 || star != std::string_view::npos))
            Refuse(W("Пустая часть формулы около \"*\""));
        std::map<int, long> partCounts;
        Reader(part, partCounts).Whole();
        for (const auto& [e, n] : partCounts) {
            long& c = counts[e];
            c += n * factor;
            if (c > 255)
                Refuse(W("Слишком большое число атомов ") + Element(e).Symbol + W(" в формуле (больше 255)"));
        }
        if (star == std::string_view::npos)
            break;
        start = star + 1;
    }
    if (counts.empty())
        Refuse(W("В формуле нет ни одного элемента"));
    if (counts.size() > 5)
        Refuse(W("В формуле больше пяти элементов"));
    // Bytes 10 and 11 stay 0, so no state code is set here.
    Composition comp {};
    std::size_t k = 0;
    for (const auto& [e, n] : counts) { // in order of element number
        comp[k++] = static_cast<uint8_t>(e);
        comp[k++] = static_cast<uint8_t>(n);
    }
    return comp;
}

float CompositionMass(const Composition& comp)
{
    float mass = 0;
    // Reads up to five element and count pairs, stopping at the first element number 0.
    for (std::size_t k = 0; k < 10; k += 2) {
        const int element = comp[k];
        if (element == 0)
            break;
        mass = static_cast<float>(mass + comp[k + 1] * Element(element).AtomicMass);
    }
    return mass;
}

std::string SubstanceNameOf(std::string_view formula, int db)
{
    std::string name(formula);
    // Round brackets become square brackets, and '*' becomes byte 164, the other hydrate separator
    // ParseFormula accepts.
    for (char& c : name) {
        if (c == '(')
            c = '[';
        else if (c == ')')
            c = ']';
        else if (c == '*')
            c = static_cast<char>(164);
    }
    // "_" and the database number are added before the cut to 20 characters. So a formula of 19
    // characters keeps the "_" but loses the digit, and one of 20 or more loses the whole suffix.
    return (name + "_" + std::to_string(db)).substr(0, 20);
}

} // namespace termika
