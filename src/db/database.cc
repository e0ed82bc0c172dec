#include "db/database.h"

#include <sqlite.h>

#include "base/interrupt.h"
#include "file/temp_file.h"

// The directory of the engine's temporary files; not in its header.
extern "C" const char* sqlite_temp_directory;

const char kNotOpenMessage[] = "database is not open";

namespace {

// Virtual-machine instructions between two polls of the interrupt flag:
// a few microseconds of work, so a stop is felt at once and costs nothing.
constexpr int kInstructionsPerPoll = 1000;

int AbortWhenInterrupted(void*) { return InterruptRequested() ? 1 : 0; }

// The engine's temporary files (temporary tables, sorts) go where the
// command's own go. The engine unlinks each as soon as it has opened it, so
// none outlives the process, however it ends.
void UseProjectTempDirectory() {
  static const std::string directory = TempDirectory();
  sqlite_temp_directory = directory.c_str();
}

}  // namespace

Database::Database(const std::string& file_name) : handle_(nullptr) {
  if (!file_name.empty()) Open(file_name);
}

Database::~Database() { Close(); }

bool Database::Open(const std::string& file_name) {
  Close();
  UseProjectTempDirectory();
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

void Database::StopOnInterrupt(bool on) {
  DatabaseLock held(this);
  sqlite_progress_handler(held.Handle(), kInstructionsPerPoll,
                          on ? AbortWhenInterrupted : nullptr, nullptr);
}

DatabaseLock::DatabaseLock(Database* database)
    : database_(database), held_(database->lock_) {}
