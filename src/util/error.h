#pragma once
#include <stdexcept>

namespace QV::util {

// Failures carry one short fixed text and nothing else.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace errors {
inline constexpr const char* CantOpen = "Can't open file";
inline constexpr const char* Seek = "file seek error";
inline constexpr const char* Read = "file read error";
inline constexpr const char* Write = "file write error";
inline constexpr const char* Assertion = "assertion failure";
} // namespace errors

} // namespace QV::util
