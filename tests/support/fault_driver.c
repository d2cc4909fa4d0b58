/* A driver for tests: the real POSIX calls, with counters and faults that a
 * test arms through the qvf_* controls. */
#define _GNU_SOURCE /* SEEK_DATA, SEEK_HOLE */
#define _FILE_OFFSET_BITS 64
#include "qvru100.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

/* "dataseek" counts and fails the seeks for data or holes (origins 3, 4);
 * "seek" the others. */
enum { OP_OPEN, OP_CLOSE, OP_READ, OP_WRITE, OP_SEEK, OP_COMMIT, OP_DATASEEK, OP_COUNT };

static long long calls[OP_COUNT];
static long long fail_at[OP_COUNT]; /* call number (from 1) that fails; 0 = none */
static int fail_sticky[OP_COUNT]; /* every call from fail_at on fails */
static long long fail_result[OP_COUNT];
static long long bytes_written, bytes_read;
static unsigned write_limit; /* most bytes one write takes; 0 = all */
static int32_t last_open_flags = -1;

static int op_index(const char* op)
{
    static const char* names[OP_COUNT] = {"open", "close", "read", "write", "seek", "commit", "dataseek"};
    for (int i = 0; i < OP_COUNT; ++i)
        if (strcmp(op, names[i]) == 0)
            return i;
    return -1;
}

/* Counts the call; returns 1 when this call must fail. */
static int tick(int op)
{
    long long n = ++calls[op];
    if (!fail_at[op])
        return 0;
    int failing = fail_sticky[op] ? n >= fail_at[op] : n == fail_at[op];
    if (failing)
        errno = EIO; /* a reason for the message, as a real failure gives */
    return failing;
}

EXPORT void qvf_reset(void)
{
    memset(calls, 0, sizeof calls);
    memset(fail_at, 0, sizeof fail_at);
    memset(fail_sticky, 0, sizeof fail_sticky);
    memset(fail_result, 0, sizeof fail_result);
    bytes_written = bytes_read = 0;
    write_limit = 0;
    last_open_flags = -1;
}

/* The after-th next call of op (1 = the very next) returns result. */
EXPORT void qvf_fail(const char* op, long long after, long long result, int sticky)
{
    int i = op_index(op);
    if (i < 0)
        return;
    fail_at[i] = after > 0 ? calls[i] + after : 0;
    fail_result[i] = result;
    fail_sticky[i] = sticky;
}

EXPORT void qvf_write_limit(unsigned limit) { write_limit = limit; }
EXPORT long long qvf_calls(const char* op)
{
    int i = op_index(op);
    return i < 0 ? -1 : calls[i];
}
EXPORT long long qvf_bytes_written(void) { return bytes_written; }
EXPORT long long qvf_bytes_read(void) { return bytes_read; }
EXPORT int32_t qvf_last_open_flags(void) { return last_open_flags; }

EXPORT int32_t qv_open(const char* path, int32_t flags, int32_t mode)
{
    (void)mode;
    last_open_flags = flags;
    if (tick(OP_OPEN))
        return (int32_t)fail_result[OP_OPEN];
    int fd = open(path, ((flags & 3) == 2 ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    return fd < 0 ? -1 : fd + 1;
}

EXPORT int32_t qv_close(int32_t h)
{
    tick(OP_CLOSE);
    return close(h - 1);
}

EXPORT int32_t qv_read(int32_t h, void* buf, uint32_t count)
{
    if (tick(OP_READ))
        return (int32_t)fail_result[OP_READ];
    ssize_t n = read(h - 1, buf, count);
    if (n > 0)
        bytes_read += n;
    return (int32_t)n;
}

EXPORT int32_t qv_write(int32_t h, const void* buf, uint32_t count)
{
    if (tick(OP_WRITE))
        return (int32_t)fail_result[OP_WRITE];
    if (write_limit && count > write_limit)
        count = write_limit;
    ssize_t n = write(h - 1, buf, count);
    if (n > 0)
        bytes_written += n;
    return (int32_t)n;
}

EXPORT int64_t qv_seek(int32_t h, int64_t offset, int32_t origin)
{
    if (origin == 3 || origin == 4) {
        if (tick(OP_DATASEEK))
            return fail_result[OP_DATASEEK];
        off_t r = lseek(h - 1, (off_t)offset, origin == 3 ? SEEK_DATA : SEEK_HOLE);
        if (r < 0 && origin == 3 && errno == ENXIO && offset >= 0) {
            off_t end = lseek(h - 1, 0, SEEK_END);
            return end > (off_t)offset ? (int64_t)end : -1;
        }
        return r < 0 ? -1 : (int64_t)r;
    }
    if (tick(OP_SEEK))
        return fail_result[OP_SEEK];
    off_t r = lseek(h - 1, (off_t)offset, origin == 2 ? SEEK_END : SEEK_SET);
    return r < 0 ? -1 : (int64_t)r;
}

EXPORT int32_t qv_commit(int32_t h)
{
    if (tick(OP_COMMIT))
        return (int32_t)fail_result[OP_COMMIT];
    return fsync(h - 1);
}
