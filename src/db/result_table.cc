#include "db/result_table.h"

#include <sqlite.h>

#include <cstdarg>

#include "db/database.h"

ResultTable::ResultTable(Database* database)
    : ResultBase(database), cells(nullptr), rowCount(0), columnCount(0) {}

ResultTable::~ResultTable() { Release(); }

void ResultTable::Release() {
  if (cells != nullptr) sqlite_free_table(cells);
  cells = nullptr;
  rowCount = 0;
  columnCount = 0;
  columns.clear();
}

bool ResultTable::Execute(const char* format, ...) {
  Release();
  lastError.clear();
  char* message = nullptr;
  int rc;
  {
    DatabaseLock held(database);
    if (held.Handle() == nullptr) {
      lastError = kNotOpenMessage;
      return false;
    }
    va_list args;
    va_start(args, format);
    rc = sqlite_get_table_vprintf(held.Handle(), format, &cells, &rowCount,
                                  &columnCount, &message, args);
    va_end(args);
  }
  if (rc != SQLITE_OK) {
    lastError = message != nullptr ? message : sqlite_error_string(rc);
    if (message != nullptr) {
      DatabaseLock held(database);
      sqlite_freemem(message);
    }
    Release();
    return false;
  }
  BuildColumnMap(const_cast<const char**>(cells), columnCount);
  return true;
}
