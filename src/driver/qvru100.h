/* Raw file driver: six C entry points on signed 64-bit offsets.
 * Handles are positive; seeks return the new position or a negative value;
 * reads and writes return a count or a negative value. */
#ifndef QVRU100_H
#define QVRU100_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QV_ACCESS_RAW 0x8000
#define QV_ACCESS_READ 0
#define QV_ACCESS_READWRITE 2
#define QV_SEEK_SET 0
#define QV_SEEK_END 2
/* The next data at or after the offset, or the end of the file when only a
 * hole follows; the next hole (the end counts as one) at or after it.
 * Negative where the file system cannot tell or the offset is at or past
 * the end. */
#define QV_SEEK_DATA 3
#define QV_SEEK_HOLE 4

typedef int32_t (*qv_open_fn)(const char* path, int32_t flags, int32_t mode);
typedef int32_t (*qv_close_fn)(int32_t handle);
typedef int32_t (*qv_read_fn)(int32_t handle, void* buffer, uint32_t count);
typedef int32_t (*qv_write_fn)(int32_t handle, const void* buffer, uint32_t count);
typedef int64_t (*qv_seek_fn)(int32_t handle, int64_t offset, int32_t origin);
typedef int32_t (*qv_commit_fn)(int32_t handle);

#ifdef __cplusplus
}
#endif
#endif
