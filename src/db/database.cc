#include "db/database.h"

#include <cassert>

#include <sqlite.h>

#include "base/interrupt.h"
#include "file/temp_file.h"

namespace vexmor {

// The directory of the engine's temporary files; not in its header.
extern "C" const char* sqlite_temp_directory;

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
  // The engine gives no message when the schema of a damaged file cannot
  // be read.
  last_error_ = message != nullptr && *message != '\0'
                    ? message
                    : "the engine cannot read it (a damaged database?)";
  if (message != nullptr) {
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
  assert(IsOpen());
  DatabaseLock held(this);
  sqlite_progress_handler(held.Handle(), kInstructionsPerPoll, on ? AbortWhenInterrupted : nullptr,
                          nullptr);
}

Status UseTempDirectoryForEngine() {
  // The engine writes each name into a buffer of kEngineTempNameSize bytes:
  // the directory, "/sqlite_", 15 random characters and a NUL.
  constexpr size_t kEngineTempNameSize = 200;
  constexpr size_t kLongestDirectory = kEngineTempNameSize - sizeof("/sqlite_") - 15;
  static std::string directory;
  VEXMOR_RETURN_IF_ERROR(FindTempDirectory(&directory));
  if (directory.size() > kLongestDirectory)
    return Status::Failure(
        "can't use temporary directory '%s': its path is longer than the %zu "
        "bytes the engine takes",
        directory.c_str(), kLongestDirectory);
  sqlite_temp_directory = directory.c_str();
  return Status();
}

bool SaysAlreadyExists(const std::string& message) {
  return message.find("already exists") != std::string::npos;
}

bool SaysNoSuchTable(const std::string& message) {
  return message.find("no such table") != std::string::npos;
}

DatabaseLock::DatabaseLock(Database* database) : database_(database), held_(database->lock_) {}

}  // namespace vexmor
