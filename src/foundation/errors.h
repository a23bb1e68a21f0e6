#pragma once
// Failures of the core. Messages are Windows-1251 texts, like every core text; the user
// interfaces convert them at their boundary.

#include <stdexcept>
#include <string>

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

// The floating-point messages the whole system shows.
inline constexpr const char* kFloatDivByZero = "Floating point division by zero";
inline constexpr const char* kFloatInvalid = "Invalid floating point operation";
inline constexpr const char* kFloatOverflow = "Floating point overflow";
inline constexpr const char* kIntOverflow = "Integer overflow";

} // namespace termika
