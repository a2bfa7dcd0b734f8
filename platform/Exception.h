#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The error type every module raises: a message in the system's 8-bit texts.
// Kinds derive from it, as the class library's exception classes do.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The error of a list read outside 0 to Count - 1.
[[noreturn]] inline void ListIndexError(std::int32_t index)
{
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

// A text that does not convert to the number asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An object that must be given or bound was not.
class EInvalidPointer : public Exception {
public:
    using Exception::Exception;
};
