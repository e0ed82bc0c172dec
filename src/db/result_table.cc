#include "db/result_table.h"

#include <sqlite.h>

#include <cstdarg>

#include "db/database.h"

namespace vexmor {

ResultTable::ResultTable(Database* database)
    : ResultBase(database), cells_(nullptr), row_count_(0), column_count_(0) {}

ResultTable::~ResultTable() { Release(); }

void ResultTable::Release() {
  if (cells_ != nullptr) sqlite_free_table(cells_);
  cells_ = nullptr;
  row_count_ = 0;
  column_count_ = 0;
  columns_.clear();
}

bool ResultTable::Execute(const char* format, ...) {
  Release();
  last_error_.clear();
  char* message = nullptr;
  int rc;
  {
    DatabaseLock held(database_);
    if (held.Handle() == nullptr) {
      last_error_ = kNotOpenMessage;
      return false;
    }
    va_list args;
    va_start(args, format);
    rc = sqlite_get_table_vprintf(held.Handle(), format, &cells_, &row_count_, &column_count_,
                                  &message, args);
    va_end(args);
  }
  // A statement the progress callback stopped (Database::StopOnInterrupt)
  // comes back as SQLITE_OK with no result at all, and a message about a
  // callback; every finished statement has at least its header row.
  const bool stopped = rc == SQLITE_OK && cells_ == nullptr;
  if (stopped) rc = SQLITE_INTERRUPT;
  if (rc != SQLITE_OK) {
    last_error_ = message != nullptr && !stopped ? message : sqlite_error_string(rc);
    if (message != nullptr) {
      DatabaseLock held(database_);
      sqlite_freemem(message);
    }
    Release();
    return false;
  }
  BuildColumnMap(const_cast<const char**>(cells_), column_count_);
  return true;
}

}  // namespace vexmor
