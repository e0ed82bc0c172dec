// Turns SIGINT, SIGTERM and SIGHUP into an orderly stop of a command, and
// keeps the signals of failed writes from killing the process.
#ifndef VEXMOR_BASE_INTERRUPT_H_
#define VEXMOR_BASE_INTERRUPT_H_

#include <csignal>

namespace vexmor {

// While an InterruptWatch lives, SIGINT, SIGTERM and SIGHUP do not end the
// process at once: the signal handler only raises a flag, which the command
// checks between records (and the engine between instructions, for a
// database that asks it to; see Database::StopOnInterrupt). The command then
// stops where nothing is left half-done. The handler does not restart
// system calls, so a read or write blocked on a pipe, FIFO or terminal
// returns early and sees the flag. A signal the process inherited as
// ignored (as nohup leaves SIGHUP) stays ignored. The previous handlers come
// back when the watch goes away, unless it lasts until the process exits
// (kUntilExit: the watch of a command's run, so that a signal after the run
// has kept its work, as the process ends, changes neither that work nor its
// exit status). One watch at a time.
class InterruptWatch {
 public:
  enum Span { kScope, kUntilExit };

  explicit InterruptWatch(Span span = kScope);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Interrupted() const;

 private:
  const Span span_;
};

// The flag itself: true once a signal arrived under the current watch.
// Safe to poll from anywhere, the engine's progress callback included.
bool InterruptRequested();

// Blocks the stop signals in the calling thread while it lives. A thread
// started meanwhile keeps them blocked for its whole life, so that a signal
// always reaches the main thread, whose blocked write or wait it ends.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked();
  ~StopSignalsBlocked();
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t previous_mask_;
};

// Waits until descriptor `fd` is ready for `events` (poll's POLLIN or
// POLLOUT; an error or hang-up counts as ready, for the next call to
// report) or, with `timeout_ms` of 0 or more, until that time has passed;
// an `fd` of -1 waits for the time only. False, at once or during the wait,
// when the interrupt flag is raised: the flag is checked with the stop
// signals blocked, and the wait unblocks them atomically, so that a signal
// arriving just before the wait still ends it.
bool WaitUnlessInterrupted(int fd, short events, int timeout_ms = -1);

// Ignores SIGPIPE and SIGXFSZ for the whole process, so that a write to a
// pipe nobody reads or past the file-size limit fails with EPIPE or EFBIG
// and takes the ordinary failure path (the file named, what was written
// taken back) instead of killing the process with the file half-written.
void IgnoreWriteSignals();

}  // namespace vexmor

#endif  // VEXMOR_BASE_INTERRUPT_H_
