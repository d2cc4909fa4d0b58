#pragma once

namespace QV::util {

// Base class for objects that own a resource and must never be duplicated.
class NoCopy {
protected:
    NoCopy() = default;
    ~NoCopy() = default;

public:
    NoCopy(const NoCopy&) = delete;
    NoCopy& operator=(const NoCopy&) = delete;
};

} // namespace QV::util
