#pragma once
// Number text and small text services: reading numbers typed with a comma or a point, the five
// number formats, the grid markup of formulas and exponents, and a few numeric helpers.
// Every routine is stateless; texts are Windows-1251.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace termika {

//! The decimal separator of the C library's current locale ('.' unless the program set one).
char DefaultDecimalSeparator();

//! Reads a real written with "," or "." as the decimal separator: leading blanks, optional sign,
//! digits, optional fraction, optional exponent, nothing after. Throws MathError
//! "Float point number error" for anything else and for values beyond the range of a double.
double StrToReal(std::string_view text);
//! True when StrToReal's grammar takes the text, whatever the size of the number (a text that is
//! a number too large for a double is one).
bool IsNumberText(std::string_view text);

//! General format with `precision` significant digits (limited to 2..18).
std::string RealToStrG(int precision, long double value, char separator = DefaultDecimalSeparator());
//! General format, 18 significant digits.
std::string RealToStrG18(double value, char separator = DefaultDecimalSeparator());
//! Fixed format, 3 decimals, precision 15.
std::string RealToStrF3(double value, char separator = DefaultDecimalSeparator());
//! Fixed format, 1 decimal, precision 15.
std::string RealToStrF1(double value, char separator = DefaultDecimalSeparator());
//! Fixed format, 2 decimals, precision 10.
std::string RealToStrF2(double value, char separator = DefaultDecimalSeparator());
//! Fixed format with `decimals` decimals; beyond `precision` integer digits, the general format.
std::string RealToStrFixed(long double value, int precision, int decimals, char separator = DefaultDecimalSeparator());

//! Grid markup of a formula or substance name: digit runs blue, atom counts also lowered.
std::string FormulaToMarkup(std::string_view text);
//! Grid markup of a number in scientific notation: the exponent raised, small and red.
std::string ExponentToMarkup(std::string_view text);
//! a-z to A-Z; every other character, Cyrillic included, unchanged.
std::string UpperText(std::string_view text);
//! The text before its last "(" or "["; the whole text when it has neither.
std::string CutQualifier(std::string_view text);
//! Removes characters with codes 0..32 from both ends.
std::string TrimText(std::string_view text);
//! Greatest common divisor by repeated subtraction; throws MathError "Integer overflow" when a
//! difference does not fit in 32 bits.
int32_t SubtractGcd(int32_t a, int32_t b);

inline constexpr int kSecantMaxIterations = 200;
//! Secant iteration for F(x) = 0 from x0 and x1, until a step is smaller than eps. F receives its
//! argument rounded to a double. Throws MathError when two successive values of F are equal
//! (the step has no value) and when `maxIterations` steps do not converge.
long double SecantRoot(const std::function<long double(double)>& F, long double eps, long double x1, long double x0,
    int maxIterations = kSecantMaxIterations);

} // namespace termika
