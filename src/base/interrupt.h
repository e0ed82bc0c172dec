// Turns SIGINT and SIGTERM into an orderly stop of a command.
#ifndef VEXMOR_BASE_INTERRUPT_H_
#define VEXMOR_BASE_INTERRUPT_H_

// While an InterruptWatch lives, SIGINT and SIGTERM do not end the process
// at once: the signal handler only raises a flag, which the command checks
// between records (and the engine between instructions, for a database
// that asks it to; see Database::StopOnInterrupt). The command then stops
// where nothing is left half-done. The previous handlers come back when the
// watch goes away. One watch at a time.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Interrupted() const;
};

// The flag itself: true once a signal arrived under the current watch.
// Safe to poll from anywhere, the engine's progress callback included.
bool InterruptRequested();

#endif  // VEXMOR_BASE_INTERRUPT_H_
