// Turns SIGINT and SIGTERM into an orderly stop of a command.
#ifndef VEXMOR_FILE_INTERRUPT_H_
#define VEXMOR_FILE_INTERRUPT_H_

class Database;

// While an InterruptWatch lives, SIGINT and SIGTERM do not end the process
// at once: they set a flag that the command checks between records and,
// when a database is given, ask the engine to stop the statement it is
// running. The command then stops where nothing is left half-done. The
// previous handlers come back when the watch goes away. One watch at a time.
class InterruptWatch {
 public:
  // `database` may be null: the flag alone is then raised.
  explicit InterruptWatch(Database* database);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Interrupted() const;
};

#endif  // VEXMOR_FILE_INTERRUPT_H_
