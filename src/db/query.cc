#include "db/query.h"

#include <sqlite.h>

#include <cstdarg>
#include <stdexcept>

#include "db/database.h"

Query::Query(Database* database)
    : ResultBase(database), vm(nullptr), columnCount(-1), values(nullptr),
      columnNames(nullptr), firstStep(false) {}

Query::~Query() { Finalize(); }

bool Query::Execute(const char* format, ...) {
  Finalize();
  lastError.clear();
  va_list args;
  va_start(args, format);
  char* sql = sqlite_vmprintf(format, args);
  va_end(args);

  DatabaseLock held(database);
  if (held.Handle() == nullptr) {
    lastError = kNotOpenMessage;
  } else if (sql == nullptr) {
    lastError = "out of memory";
  } else {
    const char* tail = nullptr;
    char* message = nullptr;
    const int rc = sqlite_compile(held.Handle(), sql, &tail, &vm, &message);
    if (rc != SQLITE_OK) {
      vm = nullptr;
      lastError = message != nullptr ? message : sqlite_error_string(rc);
      if (message != nullptr) sqlite_freemem(message);
    } else if (vm != nullptr) {
      firstStep = true;
      Next();
    }
  }
  if (sql != nullptr) sqlite_freemem(sql);
  return lastError.empty();
}

bool Query::Next() {
  if (vm == nullptr) return false;
  int n = 0;
  values = nullptr;
  const int rc = sqlite_step(vm, &n, &values, &columnNames);
  if (firstStep || n != columnCount) {
    firstStep = false;
    columnCount = n;
    BuildColumnMap(columnNames, n);
  }
  if (rc == SQLITE_ROW) return true;
  Finalize();
  return false;
}

const char* Query::Value(std::string_view name) const {
  const int index = ColumnIndex(name);
  if (index < 0)
    throw std::runtime_error("Unknown field name <" + std::string(name) + ">");
  return Value(index);
}

bool Query::Finalize() {
  if (vm == nullptr) return true;
  lastError.clear();
  char* message = nullptr;
  const int rc = sqlite_finalize(vm, &message);
  if (rc != SQLITE_OK) {
    lastError = message != nullptr ? message : sqlite_error_string(rc);
  }
  if (message != nullptr) sqlite_freemem(message);
  vm = nullptr;
  values = nullptr;
  return rc == SQLITE_OK;
}
