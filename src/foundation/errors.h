#pragma once
// Failures of the core. Messages are Windows-1251 texts, like every core text; the user
// interfaces convert them at their boundary.

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace termika {

//! A general failure: files, stack, search.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! A mathematical failure: a number that cannot be read, a logarithm or division that has no
//! value, a result outside the range of a real.
class MathError : public Error {
public:
    using Error::Error;
};

//! A failure shown before its nested cause (an operation that names what became impossible, then
//! why), where other nested failures show the cause first.
class LeadingError : public Error {
public:
    using Error::Error;
};

//! One message of a failure and its nested causes; `codePage` when it is a core text
//! (Windows-1251), else the C++ library's own.
struct ErrorLine {
    std::string text;
    bool codePage = false;
};

//! The messages of a failure in the order they are shown: the innermost cause first, except that
//! a LeadingError stands before its causes.
inline std::vector<ErrorLine> ErrorChain(const std::exception& e)
{
    std::vector<ErrorLine> causes;
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        causes = ErrorChain(inner);
    }
    const ErrorLine own { e.what(), dynamic_cast<const Error*>(&e) != nullptr };
    causes.insert(dynamic_cast<const LeadingError*>(&e) ? causes.begin() : causes.end(), own);
    return causes;
}

// The floating-point messages the whole system shows, Windows-1251 bytes written out (a constant
// here cannot be converted from UTF-8).
//! «Деление на ноль»
inline constexpr const char* kFloatDivByZero = "\xC4\xE5\xEB\xE5\xED\xE8\xE5 \xED\xE0 \xED\xEE\xEB\xFC";
//! «Недопустимая операция с плавающей точкой» (0/0, a root of a negative number, …)
inline constexpr const char* kFloatInvalid = "\xCD\xE5\xE4\xEE\xEF\xF3\xF1\xF2\xE8\xEC\xE0\xFF "
                                             "\xEE\xEF\xE5\xF0\xE0\xF6\xE8\xFF \xF1 "
                                             "\xEF\xEB\xE0\xE2\xE0\xFE\xF9\xE5\xE9 \xF2\xEE\xF7\xEA\xEE\xE9";
//! «Переполнение: результат слишком велик»
inline constexpr const char* kFloatOverflow = "\xCF\xE5\xF0\xE5\xEF\xEE\xEB\xED\xE5\xED\xE8\xE5: "
                                              "\xF0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2 "
                                              "\xF1\xEB\xE8\xF8\xEA\xEE\xEC \xE2\xE5\xEB\xE8\xEA";
//! «Целочисленное переполнение»
inline constexpr const char* kIntOverflow
    = "\xD6\xE5\xEB\xEE\xF7\xE8\xF1\xEB\xE5\xED\xED\xEE\xE5 \xEF\xE5\xF0\xE5\xEF\xEE\xEB\xED\xE5\xED\xE8\xE5";

} // namespace termika
