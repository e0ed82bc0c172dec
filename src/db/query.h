// A row-by-row cursor over one statement. Values point into the engine's row
// buffer and stay valid until the next step, so a Query never holds more
// than its current row however large the result is.
#ifndef VEXMOR_DB_QUERY_H_
#define VEXMOR_DB_QUERY_H_

#include <cassert>
#include <string>
#include <string_view>

#include "db/result_base.h"

struct sqlite_vm;

namespace vexmor {

class Query : public ResultBase {
 public:
  explicit Query(Database* database);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Finalizes the active statement, formats `format` with the engine's SQL
  // formatter (text from outside the program goes in as an argument, never
  // into the format), compiles the first statement of the result and steps
  // it once. True when neither the compile nor that step reported an error,
  // whether or not a row is current.
  bool Execute(const char* format, ...);

  // True when no statement is active: after the last row, after an error,
  // after a failed Execute and in a new Query.
  bool Eof() const { return vm_ == nullptr; }

  // Steps to the next row; true when one is current.
  bool Next();

  // Column `index` of the current row, or null for SQL NULL.
  // REQUIRES: !Eof() and 0 <= index < ColumnCount().
  const char* Value(int index) const {
    assert(!Eof() && index >= 0 && index < column_count_);
    return values_[index];
  }

  // The column called `name` (any letter case); throws std::runtime_error
  // "Unknown field name <name>" when the statement has no such column.
  // REQUIRES: !Eof().
  const char* Value(std::string_view name) const;

  // Ends the active statement; true when the engine reported no error.
  bool Finalize();

  int ColumnCount() const { return column_count_; }
  const std::string& LastError() const { return last_error_; }

 private:
  sqlite_vm* vm_;
  int column_count_;
  const char** values_;
  const char** column_names_;
  std::string last_error_;
  bool first_step_;
};

}  // namespace vexmor

#endif  // VEXMOR_DB_QUERY_H_
