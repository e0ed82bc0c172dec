#include "db/database.h"

#include <sqlite.h>

const char kNotOpenMessage[] = "database is not open";

Database::Database(const std::string& fileName) : handle(nullptr) {
  if (!fileName.empty()) Open(fileName);
}

Database::~Database() { Close(); }

bool Database::Open(const std::string& fileName) {
  Close();
  char* message = nullptr;
  {
    DatabaseLock held(this);
    handle = sqlite_open(fileName.c_str(), 0, &message);
  }
  if (handle != nullptr) return true;
  if (message != nullptr) {
    lastError = message;
    DatabaseLock held(this);
    sqlite_freemem(message);
  }
  return false;
}

bool Database::Close() {
  if (handle != nullptr) {
    DatabaseLock held(this);
    sqlite_close(handle);
    handle = nullptr;
  }
  return true;
}

void Database::Interrupt() {
  sqlite* connection = handle;
  if (connection != nullptr) sqlite_interrupt(connection);
}

DatabaseLock::DatabaseLock(Database* database)
    : database(database), lock(&database->lock) {
  lock->Enter();
}

DatabaseLock::~DatabaseLock() { lock->Leave(); }
