#include "db/database.h"

#include <sqlite.h>

#include "base/interrupt.h"

const char kNotOpenMessage[] = "database is not open";

namespace {

// Virtual-machine instructions between two polls of the interrupt flag:
// a few microseconds of work, so a stop is felt at once and costs nothing.
constexpr int kInstructionsPerPoll = 1000;

int AbortWhenInterrupted(void*) { return InterruptRequested() ? 1 : 0; }

}  // namespace

Database::Database(const std::string& file_name) : handle_(nullptr) {
  if (!file_name.empty()) Open(file_name);
}

Database::~Database() { Close(); }

bool Database::Open(const std::string& file_name) {
  Close();
  char* message = nullptr;
  {
    DatabaseLock held(this);
    handle_ = sqlite_open(file_name.c_str(), 0, &message);
  }
  if (handle_ != nullptr) return true;
  if (message != nullptr) {
    last_error_ = message;
    DatabaseLock held(this);
    sqlite_freemem(message);
  }
  return false;
}

bool Database::Close() {
  if (handle_ != nullptr) {
    DatabaseLock held(this);
    sqlite_close(handle_);
    handle_ = nullptr;
  }
  return true;
}

void Database::StopOnInterrupt() {
  DatabaseLock held(this);
  sqlite_progress_handler(held.Handle(), kInstructionsPerPoll, AbortWhenInterrupted,
                          nullptr);
}

DatabaseLock::DatabaseLock(Database* database)
    : database_(database), held_(database->lock_) {}
