/*
 * Wraps the test drivers that are loaded through DllLoader. The constructor loads the fault
 * driver, throws unless it is complete, and then resets it. Each control method looks up its qvf_*
 * export by name on every call and invokes it. realDriver and partialDriver only load the other
 * two drivers, and partialDriverCalls reads the partial driver's own call counter.
 */
#include "drivers.h"

#include <dlfcn.h>
#include <stdexcept>

namespace testsupport {

FaultDriver::FaultDriver()
    : loader_(std::make_unique<DllLoader>(VEX_FAULT_DRIVER_PATH))
{
    // Throws before any dlsym runs against the module.
    if (!loader_->complete())
        throw std::runtime_error("fault driver not loaded");
    // Every FaultDriver starts with zero counters and no armed faults.
    reset();
}

template <class Fn>
Fn FaultDriver::fn(const char* name)
{
    // Nothing is cached, and a missing export throws with the symbol name as its message.
    auto f = reinterpret_cast<Fn>(::dlsym(loader_->module, name));
    if (!f)
        throw std::runtime_error(name);
    return f;
}

void FaultDriver::reset() { fn<void (*)()>("qvf_reset")(); }
void FaultDriver::fail(const char* op, long long after, long long result, bool sticky)
{
    // The C export takes an int, so sticky goes over as 1 or 0.
    fn<void (*)(const char*, long long, long long, int)>("qvf_fail")(op, after, result, sticky ? 1 : 0);
}
void FaultDriver::writeLimit(unsigned n) { fn<void (*)(unsigned)>("qvf_write_limit")(n); }
long long FaultDriver::calls(const char* op) { return fn<long long (*)(const char*)>("qvf_calls")(op); }
long long FaultDriver::bytesWritten() { return fn<long long (*)()>("qvf_bytes_written")(); }
long long FaultDriver::bytesRead() { return fn<long long (*)()>("qvf_bytes_read")(); }
int FaultDriver::lastOpenFlags() { return fn<int (*)()>("qvf_last_open_flags")(); }

std::unique_ptr<DllLoader> realDriver() { return std::make_unique<DllLoader>(VEX_REAL_DRIVER_PATH); }
std::unique_ptr<DllLoader> partialDriver() { return std::make_unique<DllLoader>(VEX_PARTIAL_DRIVER_PATH); }

long long partialDriverCalls(DllLoader& partial)
{
    auto f = reinterpret_cast<long long (*)()>(::dlsym(partial.module, "qvp_calls"));
    // A missing qvp_calls gives -1, which a test can tell apart from zero calls.
    return f ? f() : -1;
}

} // namespace testsupport
