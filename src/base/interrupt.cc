#include "base/interrupt.h"

#include <poll.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace vexmor {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// Atomic, not only volatile: f's worker threads poll it while the handler
// runs on the main thread; a lock-free atomic is safe in a handler.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "the flag is set from a signal handler");
struct sigaction previous[kStopSignalCount];

// Only raises the flag: nothing else is safe inside a signal handler.
void OnSignal(int) { interrupted.store(1, std::memory_order_relaxed); }

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

InterruptWatch::InterruptWatch(Span span) : span_(span) {
  interrupted.store(0, std::memory_order_relaxed);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: blocked reads and writes return
  for (int i = 0; i < kStopSignalCount; ++i) {
    sigaction(kStopSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

InterruptWatch::~InterruptWatch() {
  if (span_ == kUntilExit) return;
  for (int i = 0; i < kStopSignalCount; ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
}

bool InterruptWatch::Interrupted() const { return InterruptRequested(); }

bool InterruptRequested() { return interrupted.load(std::memory_order_relaxed) != 0; }

StopSignalsBlocked::StopSignalsBlocked() {
  const sigset_t stop = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stop, &previous_mask_);
}

// Restores the whole earlier mask instead of unblocking, so a signal blocked before this object
// existed stays blocked.
StopSignalsBlocked::~StopSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

bool WaitUnlessInterrupted(int fd, short events, int timeout_ms) {
  const sigset_t stop = StopSignals();
  sigset_t unblocked;
  sigprocmask(SIG_BLOCK, &stop, &unblocked);
  // 2500 ms becomes 2 s and 500,000,000 ns. A negative timeout never reaches ppoll, which gets
  // null and waits without limit.
  struct timespec timeout = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  struct pollfd target = {fd, events, 0};
  // EINTR goes round to test the flag again: a stop signal ends the loop there, while another
  // handled signal resumes the wait. Readiness, timeout and other errors break out.
  while (!InterruptRequested()) {
    if (ppoll(&target, 1, timeout_ms < 0 ? nullptr : &timeout, &unblocked) >= 0 || errno != EINTR)
      break;
  }
  // A stop signal still pending is delivered as the mask is restored, so the flag must be tested
  // after this.
  sigprocmask(SIG_SETMASK, &unblocked, nullptr);
  return !InterruptRequested();
}

void IgnoreWriteSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace vexmor
