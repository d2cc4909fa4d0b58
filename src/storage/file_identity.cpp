/*
 * Thin wrappers over POSIX stat, open, fstat and access that report what a path names now and
 * build failure messages. identify takes a snapshot of a path's device, inode, type and size.
 * changeSinceOpen compares a later snapshot with one taken at open and reports removal,
 * replacement or resizing. querySize and readOnlyAttribute examine a path before it is opened, and
 * systemReason and failureText build the two-line error text.
 */
#include "storage/file_identity.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QV::util {

std::optional<FileIdentity> identify(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino), S_ISREG(st.st_mode), int64_t(st.st_size)};
}

std::string changeSinceOpen(const FileIdentity& opened, int64_t openedSize, const std::string& path)
{
    const auto now = identify(path);
    if (!now)
        return "removed since it was opened";
    // The device and inode pair identifies the file itself. A rename or a new file over the same
    // path gives a different pair.
    if (now->device != opened.device || now->inode != opened.inode)
        return "replaced by another file since it was opened";
    // A device's st_size says nothing about its capacity.
    if (now->regular && now->size != openedSize)
        return "resized since it was opened (" + std::to_string(openedSize) + " bytes then, "
            + std::to_string(now->size) + " now)";
    return {};
}

int64_t querySize(const std::string& path)
{
    // Non-blocking: opening a FIFO without a writer would wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all; it has no size either.
        struct stat st { };
        // When the open fails, a socket still yields size 0 and anything else yields -1.
        return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? 0 : -1;
    }
    struct stat st { };
    int64_t size = -1;
    if (::fstat(fd, &st) == 0) {
        if (S_ISREG(st.st_mode))
            size = int64_t(st.st_size);
        else if (S_ISBLK(st.st_mode))
            size = int64_t(::lseek(fd, 0, SEEK_END));
        else
            size = 0;
    }
    ::close(fd);
    return size;
}

bool readOnlyAttribute(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // With no write bit set at all, the answer needs no access() call.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    // access() tests write access for this user. For root it can succeed without any write bit,
    // which is why the bit test comes first.
    return ::access(path.c_str(), W_OK) != 0;
}

std::string systemReason(int errnum)
{
    if (errnum == 0)
        return "the driver gave no reason";
    return std::strerror(errnum);
}

std::string failureText(const char* text, const std::string& path, const std::string& what)
{
    // For example, "file write error", "/data/x.bin" and "removed since it was opened" give "file
    // write error\n/data/x.bin: removed since it was opened".
    return std::string(text) + "\n" + path + ": " + what;
}

} // namespace QV::util
