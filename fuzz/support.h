#pragma once
// What the targets that work on real files share: one temporary folder per
// process, removed at exit, and the real driver loaded through the loader.
#include "check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VEX_DRIVER_PATH
#include "storage/dll_loader.h"
#endif

namespace fuzzsupport {

// The one file a target works on, in a temporary folder of its own that is
// removed at exit.
inline const std::string& tempFile()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        static std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexfuzz-XXXXXX";
        FUZZ_CHECK(::mkdtemp(dir.data()) != nullptr, "no temporary directory");
        std::atexit([] {
            ::unlink((dir + "/file").c_str());
            ::rmdir(dir.c_str());
        });
        return dir + "/file";
    }();
    return path;
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr, "cannot write %s", path.c_str());
    FUZZ_CHECK(std::fwrite(data, 1, size, f) == size, "short write to %s", path.c_str());
    FUZZ_CHECK(std::fclose(f) == 0, "cannot close %s", path.c_str());
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    writeFile(path, bytes.data(), bytes.size());
}

#ifdef VEX_DRIVER_PATH
// Loads the driver built beside the targets once and makes it current.
inline void useRealDriver()
{
    static DllLoader loader(VEX_DRIVER_PATH);
    static ScopedDriver scoped(loader);
    FUZZ_CHECK(loader.complete(), "the driver %s did not load", VEX_DRIVER_PATH);
}
#endif

} // namespace fuzzsupport
