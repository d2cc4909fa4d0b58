#pragma once
// The drivers a test can load through the real loader: the real one, a
// fault-injecting one with counters, and one that lacks an entry point.
#include "storage/dll_loader.h"

#include <memory>

namespace testsupport {

class FaultDriver {
public:
    FaultDriver();
    DllLoader& loader() { return *loader_; }

    void reset();
    // The after-th next call of op ("open", "close", "read", "write", "seek",
    // "commit", "dataseek" for the seeks to data or holes) returns result;
    // sticky: that call and every later one.
    void fail(const char* op, long long after, long long result, bool sticky = false);
    void writeLimit(unsigned bytesPerWrite);
    long long calls(const char* op);
    long long bytesWritten();
    long long bytesRead();
    int lastOpenFlags();

private:
    template <class Fn>
    Fn fn(const char* name);
    std::unique_ptr<DllLoader> loader_;
};

std::unique_ptr<DllLoader> realDriver();
std::unique_ptr<DllLoader> partialDriver();
long long partialDriverCalls(DllLoader& partial);

} // namespace testsupport
