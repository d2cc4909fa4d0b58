/*
 * Opens the driver library with dlopen and looks up its six entry points by name. A missing
 * library or symbol leaves the matching pointer null, and complete() reports that. One
 * process-wide pointer names the current loader, and ScopedDriver swaps it for a scope. A loader's
 * destructor clears that pointer if it still names this loader, then closes the library.
 */
#include "storage/dll_loader.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace {

DllLoader* g_current = nullptr;

std::string executableDir()
{
    // Reads the executable's directory, with its trailing slash, from /proc/self/exe. It returns
    // empty when the link cannot be read, so the caller then tries the bare library name.
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, size_t(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

template <class Fn>
Fn lookup(void* module, const char* name)
{
    // With no module, every lookup yields null, so complete() is false.
    return module ? reinterpret_cast<Fn>(::dlsym(module, name)) : nullptr;
}

} // namespace

DllLoader::DllLoader(const std::string& libraryPath)
{
    if (!libraryPath.empty()) {
        module = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    } else {
        // The copy beside the executable is tried first. Only if it fails to load does the loader
        // search the system's normal library path.
        const std::string beside = executableDir() + LibraryName;
        module = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            module = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    }
    seek = lookup<qv_seek_fn>(module, "qv_seek");
    read = lookup<qv_read_fn>(module, "qv_read");
    write = lookup<qv_write_fn>(module, "qv_write");
    open = lookup<qv_open_fn>(module, "qv_open");
    close = lookup<qv_close_fn>(module, "qv_close");
    commit = lookup<qv_commit_fn>(module, "qv_commit");
}

DllLoader::~DllLoader()
{
    if (g_current == this)
        g_current = nullptr;
    if (module)
        ::dlclose(module);
}

bool DllLoader::complete() const { return module && seek && read && write && open && close && commit; }

DllLoader* DllLoader::current() { return g_current; }

void DllLoader::setCurrent(DllLoader* loader) { g_current = loader; }
