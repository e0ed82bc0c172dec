// One connection to one SQLite 2 database file, with the lock that guards
// the engine handle and the engine's message for the last failed Open.
#ifndef VEXMOR_DB_DATABASE_H_
#define VEXMOR_DB_DATABASE_H_

#include <mutex>
#include <string>

#include "base/status.h"

struct sqlite;

namespace vexmor {

class Database {
 public:
  // Opens `file_name` unless it is empty; the result of that Open is
  // dropped, so callers that care construct with "" and call Open.
  explicit Database(const std::string& file_name);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Closes any open connection, then opens `file_name`. On failure the
  // Database stays closed and LastError() holds the engine's message.
  bool Open(const std::string& file_name);
  // Always true; closing a closed Database does nothing.
  bool Close();

  bool IsOpen() const { return handle_ != nullptr; }
  const std::string& LastError() const { return last_error_; }

  // While `on`, the engine polls the interrupt flag (base/interrupt.h) as
  // it runs a statement and aborts the statement once the flag is up; the
  // signal handler never touches the connection itself. A caller that must
  // not lose a statement half-way (a cursor whose rows it is writing out)
  // leaves it off and checks the flag between rows. REQUIRES: IsOpen().
  void StopOnInterrupt(bool on);

 private:
  friend class DatabaseLock;

  sqlite* handle_;
  std::mutex lock_;
  std::string last_error_;
};

// Holds a Database's lock for exactly its own scope; the only way the access
// layer reaches the engine handle.
class DatabaseLock {
 public:
  explicit DatabaseLock(Database* database);
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  sqlite* Handle() const { return database_->handle_; }

 private:
  Database* database_;
  std::lock_guard<std::mutex> held_;
};

// Points the engine's temporary files (temporary tables, statement
// journals) at the command's temporary directory (file/temp_file.h) once it
// is found usable; left alone, the engine passes over an unusable directory
// to one of its own choice without a word. A failure names the directory.
Status UseTempDirectoryForEngine();

// The message of a statement run on a Database that is not open.
extern const char kNotOpenMessage[];

// What an engine message says, for the failures that the commands expect
// and treat as harmless. A CREATE TABLE or CREATE INDEX failed because the
// table or index is already there: the case of every merge or import after
// the first.
bool SaysAlreadyExists(const std::string& message);
// A statement named a table that the database does not have.
bool SaysNoSuchTable(const std::string& message);

}  // namespace vexmor

#endif  // VEXMOR_DB_DATABASE_H_
