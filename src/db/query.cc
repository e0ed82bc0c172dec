/*
 * Steps one statement at a time through the engine, with vm_ as the shared state: non-null while a
 * row is current, null once the statement has ended or failed. Execute compiles and takes the
 * first step through Next, so a caller reads the current row before calling Next again. When a
 * step yields no row, Next calls Finalize, which collects any error into last_error_, and Execute
 * derives its result from that text.
 */
#include "db/query.h"

#include <sqlite.h>

#include <cassert>
#include <cstdarg>
#include <stdexcept>

#include "db/database.h"

namespace vexmor {

Query::Query(Database* database)
    : ResultBase(database), vm_(nullptr), column_count_(-1), values_(nullptr),
      column_names_(nullptr), first_step_(false) {}

Query::~Query() { Finalize(); }

bool Query::Execute(const char* format, ...) {
  // This ends the current row before the arguments are formatted, so no argument may point into
  // this query's own Value().
  Finalize();
  last_error_.clear();
  va_list args;
  va_start(args, format);
  char* sql = sqlite_vmprintf(format, args);
  va_end(args);

  DatabaseLock held(database_);
  if (held.Handle() == nullptr) {
    last_error_ = kNotOpenMessage;
  } else if (sql == nullptr) {
    last_error_ = "out of memory";
  } else {
    const char* tail = nullptr;
    char* message = nullptr;
    const int rc = sqlite_compile(held.Handle(), sql, &tail, &vm_, &message);
    if (rc != SQLITE_OK) {
      vm_ = nullptr;
      last_error_ = message != nullptr ? message : sqlite_error_string(rc);
      if (message != nullptr) sqlite_freemem(message);
    } else if (vm_ != nullptr) {
      // Forces a new column map even when the count is unchanged: after a two-column statement,
      // another with two different columns would otherwise keep the old names.
      first_step_ = true;
      Next();
    }
  }
  if (sql != nullptr) sqlite_freemem(sql);
  return last_error_.empty();
}

bool Query::Next() {
  if (vm_ == nullptr) return false;
  int n = 0;
  values_ = nullptr;
  const int rc = sqlite_step(vm_, &n, &values_, &column_names_);
  if (first_step_ || n != column_count_) {
    first_step_ = false;
    column_count_ = n;
    BuildColumnMap(column_names_, n);
  }
  if (rc == SQLITE_ROW) return true;
  Finalize();
  return false;
}

const char* Query::Value(std::string_view name) const {
  assert(!Eof());
  const int index = ColumnIndex(name);
  if (index < 0) throw std::runtime_error("Unknown field name <" + std::string(name) + ">");
  return Value(index);
}

bool Query::Finalize() {
  // Leaves last_error_ alone, so a failed step's message survives further Next calls.
  if (vm_ == nullptr) return true;
  last_error_.clear();
  char* message = nullptr;
  const int rc = sqlite_finalize(vm_, &message);
  if (rc != SQLITE_OK) {
    last_error_ = message != nullptr ? message : sqlite_error_string(rc);
  }
  if (message != nullptr) sqlite_freemem(message);
  vm_ = nullptr;
  values_ = nullptr;
  return rc == SQLITE_OK;
}

}  // namespace vexmor
