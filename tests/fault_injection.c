/* Preloaded into vexmor by the fault tests: makes lseek, fsync or close fail
 * with EIO on files whose path holds the text of VEXMOR_FAIL_SEEK (only
 * once vexmor has written text that holds VEXMOR_ARM_AT_OUTPUT, when that
 * is set: a status line), VEXMOR_FAIL_FSYNC, VEXMOR_FAIL_CLOSE or VEXMOR_FAIL_PREAD, pwrite
 * fail with ENOSPC on
 * files whose path holds the text of VEXMOR_FAIL_PWRITE (a spill file: a full
 * directory), and open fail with EIO on paths
 * that hold the text of VEXMOR_FAIL_OPEN, so that the failure paths of those calls can be run.
 * close really closes the descriptor first, as a file system that reports
 * a deferred write error at close does. It also raises SIGTERM in the
 * process at one point of a run: once unlink has removed a path that holds
 * the text of VEXMOR_TERM_AFTER_UNLINK (the engine's journal, at the moment
 * a commit is made), once rename has put a file in place at a path that
 * holds the text of VEXMOR_TERM_AFTER_RENAME (a result file or page written
 * whole), or as open or fopen opens a path that holds the text of
 * VEXMOR_TERM_AT_OPEN (the engine's journal, as a write transaction's first
 * change begins) or VEXMOR_TERM_AT_FOPEN (a staging file that COPY loads),
 * or as write writes to a file whose path holds the text of
 * VEXMOR_TERM_IN_WRITE (the write then fails with EINTR, as a signal ends a
 * blocked write), or as close closes a file whose path holds the text of
 * VEXMOR_TERM_AT_CLOSE (a result file or page, its last bytes written,
 * before it is put in place), or as pread reads a file whose path holds the
 * text of VEXMOR_TERM_AT_PREAD (a transaction file whose written lines
 * take late rows). With VEXMOR_INT_AT_EXIT set it raises SIGINT as the
 * process exits, after main has returned: a signal that comes once the
 * command's work is done and kept. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int PathHolds(int fd, const char* variable) {
  const char* text = getenv(variable);
  if (text == NULL || *text == '\0') return 0;
  char link[64];
  char path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return 0;
  path[length] = '\0';
  return strstr(path, text) != NULL;
}

/* Whether VEXMOR_ARM_AT_OUTPUT's text has been written, or none is set. */
static int armed = -1;

static int Armed(void) {
  if (armed < 0) {
    const char* text = getenv("VEXMOR_ARM_AT_OUTPUT");
    armed = text == NULL || *text == '\0';
  }
  return armed;
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static ssize_t (*real)(int, const void*, size_t);
  if (real == NULL) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (!Armed()) {
    const char* text = getenv("VEXMOR_ARM_AT_OUTPUT");
    if (memmem(buffer, size, text, strlen(text)) != NULL) armed = 1;
  }
  static int term_sent = 0;
  if (!term_sent && PathHolds(fd, "VEXMOR_TERM_IN_WRITE")) {
    /* A signal that ends a write blocked on a slow disk. */
    term_sent = 1;
    raise(SIGTERM);
    errno = EINTR;
    return -1;
  }
  return real(fd, buffer, size);
}

/* lseek64 is the engine's: its files are opened for large offsets. */
#define VEXMOR_LSEEK(name, offset_type)                                                      \
  offset_type name(int fd, offset_type offset, int whence) {                                 \
    static offset_type (*real)(int, offset_type, int);                                       \
    if (real == NULL) real = (offset_type(*)(int, offset_type, int))dlsym(RTLD_NEXT, #name); \
    if (Armed() && PathHolds(fd, "VEXMOR_FAIL_SEEK")) {                                      \
      errno = EIO;                                                                           \
      return -1;                                                                             \
    }                                                                                        \
    return real(fd, offset, whence);                                                         \
  }

VEXMOR_LSEEK(lseek, off_t)
VEXMOR_LSEEK(lseek64, off64_t)

int fsync(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (PathHolds(fd, "VEXMOR_FAIL_FSYNC")) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

int close(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "close");
  if (PathHolds(fd, "VEXMOR_TERM_AT_CLOSE")) raise(SIGTERM);
  const int fail = PathHolds(fd, "VEXMOR_FAIL_CLOSE");
  const int result = real(fd);
  if (!fail) return result;
  errno = EIO;
  return -1;
}

/* Whether this read of a file that VEXMOR_FAIL_PREAD names fails: every
 * one after the first VEXMOR_FAIL_PREAD_AFTER of them (none when unset), so
 * that a file can go bad after it was first read. */
static int PreadFails(void) {
  static long reads = 0;
  const char* after = getenv("VEXMOR_FAIL_PREAD_AFTER");
  return reads++ >= (after == NULL ? 0 : atol(after));
}

#define VEXMOR_PREAD(name, offset_type)                                                            \
  ssize_t name(int fd, void* buffer, size_t size, offset_type offset) {                            \
    static ssize_t (*real)(int, void*, size_t, offset_type);                                       \
    if (real == NULL) real = (ssize_t(*)(int, void*, size_t, offset_type))dlsym(RTLD_NEXT, #name); \
    if (PathHolds(fd, "VEXMOR_TERM_AT_PREAD")) raise(SIGTERM);                                     \
    if (PathHolds(fd, "VEXMOR_FAIL_PREAD") && PreadFails()) {                                      \
      errno = EIO;                                                                                 \
      return -1;                                                                                   \
    }                                                                                              \
    return real(fd, buffer, size, offset);                                                         \
  }

VEXMOR_PREAD(pread, off_t)
VEXMOR_PREAD(pread64, off64_t)

#define VEXMOR_PWRITE(name, offset_type)                                                 \
  ssize_t name(int fd, const void* buffer, size_t size, offset_type offset) {            \
    static ssize_t (*real)(int, const void*, size_t, offset_type);                       \
    if (real == NULL)                                                                    \
      real = (ssize_t(*)(int, const void*, size_t, offset_type))dlsym(RTLD_NEXT, #name); \
    if (PathHolds(fd, "VEXMOR_FAIL_PWRITE")) {                                           \
      errno = ENOSPC;                                                                    \
      return -1;                                                                         \
    }                                                                                    \
    return real(fd, buffer, size, offset);                                               \
  }

VEXMOR_PWRITE(pwrite, off_t)
VEXMOR_PWRITE(pwrite64, off64_t)

static int PathNamed(const char* path, const char* variable) {
  const char* text = getenv(variable);
  return text != NULL && *text != '\0' && strstr(path, text) != NULL;
}

#define VEXMOR_OPEN(name)                                                             \
  int name(const char* path, int flags, ...) {                                        \
    static int (*real)(const char*, int, ...);                                        \
    if (real == NULL) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, #name); \
    va_list arguments;                                                                \
    va_start(arguments, flags);                                                       \
    const mode_t mode = (flags & O_CREAT) ? va_arg(arguments, int) : 0;               \
    va_end(arguments);                                                                \
    if (PathNamed(path, "VEXMOR_FAIL_OPEN")) {                                        \
      errno = EIO;                                                                    \
      return -1;                                                                      \
    }                                                                                 \
    if (PathNamed(path, "VEXMOR_TERM_AT_OPEN")) raise(SIGTERM);                       \
    return real(path, flags, mode);                                                   \
  }

VEXMOR_OPEN(open)
VEXMOR_OPEN(open64)

int unlink(const char* path) {
  static int (*real)(const char*);
  if (real == NULL) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
  const int result = real(path);
  const int error = errno;
  if (PathNamed(path, "VEXMOR_TERM_AFTER_UNLINK")) raise(SIGTERM);
  errno = error;
  return result;
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (real == NULL) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  const int result = real(from, to);
  const int error = errno;
  if (PathNamed(to, "VEXMOR_TERM_AFTER_RENAME")) raise(SIGTERM);
  errno = error;
  return result;
}

#define VEXMOR_FOPEN(name)                                                                   \
  FILE* name(const char* path, const char* mode) {                                           \
    static FILE* (*real)(const char*, const char*);                                          \
    if (real == NULL) real = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, #name); \
    if (PathNamed(path, "VEXMOR_TERM_AT_FOPEN")) raise(SIGTERM);                             \
    return real(path, mode);                                                                 \
  }

VEXMOR_FOPEN(fopen)
VEXMOR_FOPEN(fopen64)

/* Runs among the exit handlers, after main has returned. */
__attribute__((destructor)) static void InterruptAtExit(void) {
  if (getenv("VEXMOR_INT_AT_EXIT") != NULL) raise(SIGINT);
}
