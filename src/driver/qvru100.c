/* A thin layer over the 64-bit POSIX file calls. It never creates or
 * truncates a file: O_CREAT and O_TRUNC are never passed. */
#define _GNU_SOURCE /* SEEK_DATA, SEEK_HOLE */
#define _FILE_OFFSET_BITS 64
#include "qvru100.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#define QV_EXPORT __attribute__((visibility("default")))

/* POSIX descriptors start at 0; the contract wants positive handles. */
static int to_fd(int32_t handle) { return handle - 1; }

QV_EXPORT int32_t qv_open(const char* path, int32_t flags, int32_t mode)
{
    (void)mode;
    if (!path)
        return -1;
    int access = (flags & 3) == QV_ACCESS_READWRITE ? O_RDWR : O_RDONLY;
    int fd;
    do {
        fd = open(path, access | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (fd >= INT32_MAX - 1) {
        close(fd);
        return -1;
    }
    return fd + 1;
}

QV_EXPORT int32_t qv_close(int32_t handle)
{
    if (handle <= 0)
        return -1;
    return close(to_fd(handle)) == 0 ? 0 : -1;
}

QV_EXPORT int32_t qv_read(int32_t handle, void* buffer, uint32_t count)
{
    if (handle <= 0 || !buffer || count > INT32_MAX)
        return -1;
    /* Linux refuses a read whose end would pass 2^63 - 1; near there the
     * count shrinks to what is left, as for any read near the end. */
    off_t at = lseek(to_fd(handle), 0, SEEK_CUR);
    if (at >= 0 && (uint64_t)count > (uint64_t)(INT64_MAX - at))
        count = (uint32_t)(INT64_MAX - at);
    ssize_t n;
    do {
        n = read(to_fd(handle), buffer, count);
    } while (n < 0 && errno == EINTR);
    return (int32_t)n;
}

QV_EXPORT int32_t qv_write(int32_t handle, const void* buffer, uint32_t count)
{
    if (handle <= 0 || !buffer || count > INT32_MAX)
        return -1;
    ssize_t n;
    do {
        n = write(to_fd(handle), buffer, count);
    } while (n < 0 && errno == EINTR);
    return (int32_t)n;
}

QV_EXPORT int64_t qv_seek(int32_t handle, int64_t offset, int32_t origin)
{
    if (handle <= 0)
        return -1;
    int whence;
    if (origin == QV_SEEK_SET)
        whence = SEEK_SET;
    else if (origin == QV_SEEK_END)
        whence = SEEK_END;
    else if (origin == 1)
        whence = SEEK_CUR;
    else if (origin == QV_SEEK_DATA)
        whence = SEEK_DATA;
    else if (origin == QV_SEEK_HOLE)
        whence = SEEK_HOLE;
    else
        return -1;
    const int fd = to_fd(handle);
    off_t r = lseek(fd, (off_t)offset, whence);
    /* No data between the offset and the end is an answer, not a failure:
     * the caller may skip to the end. Only an offset inside the file gets
     * it, so a caller never skips bytes it could read. */
    if (r < 0 && whence == SEEK_DATA && errno == ENXIO && offset >= 0) {
        const off_t end = lseek(fd, 0, SEEK_END);
        if (end > (off_t)offset)
            return (int64_t)end;
        return -1;
    }
    return r < 0 ? -1 : (int64_t)r;
}

QV_EXPORT int32_t qv_commit(int32_t handle)
{
    if (handle <= 0)
        return -1;
    return fsync(to_fd(handle)) == 0 ? 0 : -1;
}
