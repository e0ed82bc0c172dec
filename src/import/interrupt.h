// Turns SIGINT and SIGTERM into an orderly stop of an import.
#ifndef VEXMOR_IMPORT_INTERRUPT_H_
#define VEXMOR_IMPORT_INTERRUPT_H_

class Database;

// While an InterruptWatch lives, SIGINT and SIGTERM do not end the process
// at once: they set a flag that the import checks between lines, and ask the
// engine to stop the statement it is running, so that the import can roll
// its transaction back and remove its staging files. The previous handlers
// come back when the watch goes away. One watch at a time.
class InterruptWatch {
 public:
  explicit InterruptWatch(Database* database);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Interrupted() const;
};

#endif  // VEXMOR_IMPORT_INTERRUPT_H_
