/* Preloaded into vexmor by a test of running out of memory: malloc fails
 * with ENOMEM for every request of at least VEXMOR_FAIL_MALLOC_FROM bytes,
 * as it does for a large request under a tight address-space limit
 * (ulimit -v), and works as usual for smaller ones. Not for sanitized
 * builds, whose runtime owns malloc. */
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t size);

void* malloc(size_t size) {
  static long from = -2;
  if (from == -2) {
    const char* text = getenv("VEXMOR_FAIL_MALLOC_FROM");
    from = text != NULL && *text != '\0' ? atol(text) : -1;
  }
  if (from >= 0 && size >= (size_t)from) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(size);
}
