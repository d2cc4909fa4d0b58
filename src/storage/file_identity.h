#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace QV::util {

// What the file system says a path names: enough to tell whether it still
// names the file that was opened.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool regular = false;
    int64_t size = 0;
};

// Empty when the path names nothing (or cannot be examined).
std::optional<FileIdentity> identify(const std::string& path);

// Empty while the path still names the opened file at the size measured when
// it was opened; otherwise what happened since, as a short phrase.
std::string changeSinceOpen(const FileIdentity& opened, int64_t openedSize, const std::string& path);

// The size a file offers for opening: a regular file's length, a block
// device's capacity, and 0 for anything without a size (FIFO, socket,
// character device). -1 when the path cannot be opened for reading. Never
// blocks and never takes a controlling terminal.
int64_t querySize(const std::string& path);

// The file system's read-only attribute: no write permission bit at all, or
// none for this user (which also covers root).
bool readOnlyAttribute(const std::string& path);

// The system's reason for an error number, or a note that none was given.
std::string systemReason(int errnum);

// A failure text: the fixed first line, then the path and what went wrong.
std::string failureText(const char* text, const std::string& path, const std::string& what);

} // namespace QV::util
