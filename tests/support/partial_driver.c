/* A driver that lacks qv_commit: it must count as not loaded, and none of its
 * entry points may be called. */
#include "qvru100.h"

#define EXPORT __attribute__((visibility("default")))

static long long calls;

EXPORT long long qvp_calls(void) { return calls; }
EXPORT int32_t qv_open(const char* p, int32_t f, int32_t m)
{
    (void)p;
    (void)f;
    (void)m;
    ++calls;
    return 1;
}
EXPORT int32_t qv_close(int32_t h)
{
    (void)h;
    ++calls;
    return 0;
}
EXPORT int32_t qv_read(int32_t h, void* b, uint32_t c)
{
    (void)h;
    (void)b;
    (void)c;
    ++calls;
    return 0;
}
EXPORT int32_t qv_write(int32_t h, const void* b, uint32_t c)
{
    (void)h;
    (void)b;
    (void)c;
    ++calls;
    return 0;
}
EXPORT int64_t qv_seek(int32_t h, int64_t o, int32_t w)
{
    (void)h;
    (void)o;
    (void)w;
    ++calls;
    return 0;
}
