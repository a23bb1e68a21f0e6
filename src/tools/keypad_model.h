#pragma once
// The keypad calculator without a window: how a numeric field's text is read and coloured, how
// typed keys are normalised, and what each keypad key does to the field's text and to the pending
// calculation of the field it serves. Texts are Windows-1251 (they hold only ASCII here).

#include <functional>
#include <optional>
#include <string>

namespace termika {

//! The field's text as a number: commas become points, then an optional sign, digits with an
//! optional point (at least one digit), an optional exponent with E or e. Throws Error "Ошибка".
long double KeypadParse(const std::string& text);

//! How a field shows its text: black, blue when the owner's validator refuses the number, red when
//! the text is no number.
enum class FieldColour { Normal, Refused, Invalid };
FieldColour ClassifyField(const std::string& text, const std::function<bool(long double)>& validator);

//! A typed character after the keypad's rules: a blank is swallowed (nothing), a point becomes
//! the decimal separator, anything else passes.
std::optional<char> FilterTypedKey(char key, char separator);

//! Which keypad keys may be pressed; digits and "C" always may.
struct KeypadKeys {
    bool Separator = false, Exponent = false, Operators = false, Equals = false, Backspace = false, Sign = false;
    friend bool operator==(const KeypadKeys&, const KeypadKeys&) = default;
};

//! The pending calculation of one field. Every key takes the field's text and returns the new one.
class KeypadState {
public:
    char PendingOp = ' '; //!< '+', '-', '*', '/' waiting for the second operand, ' ' for none
    long double Accumulator = 0; //!< the first operand, later the result
    bool NewEntry = false; //!< the next digit replaces the text instead of being appended

    //! A digit, the decimal separator or "E": appended (to an empty text after an operator or "=").
    std::string Digit(const std::string& text, char key);
    //! "+", "-", "*", "/": a pending operation is finished first; the text becomes the first operand.
    std::string Operator(const std::string& text, char op, char separator);
    //! "=": the pending operation; "/" with no second number typed gives 1/x. The result with 7
    //! significant digits, or the error's message; either way the next digit starts a new entry.
    std::string Equals(const std::string& text, char separator);
    //! "C".
    std::string Clear();
    //! "<": the last character removed.
    std::string Backspace(const std::string& text);
    //! "/-/": the sign of the exponent when there is one, else of the number.
    std::string ToggleSign(const std::string& text);

    KeypadKeys Keys(const std::string& text) const;

private:
    bool failed_ = false; //!< the last "=" wrote an error into the field
};

} // namespace termika
