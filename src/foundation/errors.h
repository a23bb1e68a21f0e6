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

// The floating-point messages the whole system shows.
inline constexpr const char* kFloatDivByZero = "Floating point division by zero";
inline constexpr const char* kFloatInvalid = "Invalid floating point operation";
inline constexpr const char* kFloatOverflow = "Floating point overflow";
inline constexpr const char* kIntOverflow = "Integer overflow";

} // namespace termika
