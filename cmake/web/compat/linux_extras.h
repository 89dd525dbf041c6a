// Included first in every browser-build source: Linux calls that emscripten's C library lacks,
// answering as a kernel without them would, so the callers take their portable fallbacks.
#pragma once

#include <errno.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

#ifdef __cplusplus
extern "C" {
#endif
static inline int renameat2(int, const char*, int, const char*, unsigned int) {
  errno = ENOSYS;
  return -1;
}
#ifdef __cplusplus
}
#endif
