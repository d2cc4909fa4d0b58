#pragma once
#include "driver/qvru100.h"
#include "util/nocopy.h"

#include <functional>
#include <string>

// Loads the raw file driver once and keeps its six entry points. The storage
// layer reaches the driver only through the process's current loader.
class DllLoader : QV::util::NoCopy {
public:
    // Empty path: libqvru100.so beside the executable, then the normal search path.
    explicit DllLoader(const std::string& libraryPath = {});
    ~DllLoader();

    // True when the library and all six entry points were found.
    bool complete() const;

    // Shown each time a file is opened while the driver is incomplete. The
    // application installs a message box here; storage itself has no widgets.
    std::function<void(const char* text, const char* caption)> missingDriverHook;

    static DllLoader* current();
    static void setCurrent(DllLoader* loader);

    static constexpr const char* MissingText = "Failed to load qvru100.dll\nReinstall software";
    static constexpr const char* MissingCaption = "Error";
    static constexpr const char* LibraryName = "libqvru100.so";

    void* module = nullptr;
    qv_seek_fn seek = nullptr;
    qv_read_fn read = nullptr;
    qv_write_fn write = nullptr;
    qv_open_fn open = nullptr;
    qv_close_fn close = nullptr;
    qv_commit_fn commit = nullptr;
};

// Makes a loader current for a scope and restores the previous one.
class ScopedDriver : QV::util::NoCopy {
public:
    explicit ScopedDriver(DllLoader& loader)
        : previous_(DllLoader::current())
    {
        DllLoader::setCurrent(&loader);
    }
    ~ScopedDriver() { DllLoader::setCurrent(previous_); }

private:
    DllLoader* previous_;
};
