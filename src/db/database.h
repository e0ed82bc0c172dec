// One connection to one SQLite 2 database file, with the lock that guards
// the engine handle and the engine's message for the last failed Open.
#ifndef VEXMOR_DB_DATABASE_H_
#define VEXMOR_DB_DATABASE_H_

#include <wx/thread.h>

#include <string>

struct sqlite;

class Database {
 public:
  // Opens `fileName` unless it is empty; the result of that Open is dropped,
  // so callers that care construct with "" and call Open themselves.
  explicit Database(const std::string& fileName);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Closes any open connection, then opens `fileName`. On failure the
  // Database stays closed and LastError() holds the engine's message.
  bool Open(const std::string& fileName);
  // Always true; closing a closed Database does nothing.
  bool Close();

  bool IsOpen() const { return handle != nullptr; }
  const std::string& LastError() const { return lastError; }

  // Asks the engine to stop the statement it is running. Safe to call from
  // a signal handler: it only sets a flag in the connection.
  void Interrupt();

 private:
  friend class DatabaseLock;

  sqlite* volatile handle;
  wxCriticalSection lock;
  std::string lastError;
};

// Holds a Database's lock for exactly its own scope; the only way the access
// layer reaches the engine handle.
class DatabaseLock {
 public:
  explicit DatabaseLock(Database* database);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  sqlite* Handle() const { return database->handle; }

 private:
  Database* database;
  wxCriticalSection* lock;
};

// The message of a statement run on a Database that is not open.
extern const char kNotOpenMessage[];

#endif  // VEXMOR_DB_DATABASE_H_
