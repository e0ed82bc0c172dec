/* Preloaded into vexmor by a test of threads that cannot be started: of
 * every VEXMOR_FAIL_THREAD_EVERY calls of pthread_create, the last fails
 * with EAGAIN, as it does when the process may start no more threads
 * (ulimit -u, or no address space left for a thread's stack under
 * ulimit -v), and the others start their thread as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                   void* argument) {
  static int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static long every = -2;
  static long calls = 0;
  if (real == NULL)
    real = (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))dlsym(
        RTLD_NEXT, "pthread_create");
  if (every == -2) {
    const char* text = getenv("VEXMOR_FAIL_THREAD_EVERY");
    every = text != NULL && *text != '\0' ? atol(text) : -1;
  }
  /* Only the calling thread starts threads in vexmor: no lock needed. */
  if (every > 0 && ++calls % every == 0) return EAGAIN;
  return real(thread, attributes, run, argument);
}
