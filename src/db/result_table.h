// A statement's whole result held in memory as a grid of texts, fetched in
// one call. Used for statements whose result is small or not read at all.
#ifndef VEXMOR_DB_RESULT_TABLE_H_
#define VEXMOR_DB_RESULT_TABLE_H_

#include <cassert>
#include <string>

#include "db/result_base.h"

namespace vexmor {

class ResultTable : public ResultBase {
 public:
  explicit ResultTable(Database* database);
  ~ResultTable();
  ResultTable(const ResultTable&) = delete;
  ResultTable& operator=(const ResultTable&) = delete;

  // Releases the previous result, then formats `format` with the engine's
  // SQL formatter and runs it. On failure (a statement the engine stopped
  // on an interrupt included) no result is held and LastError() holds the
  // engine's message.
  bool Execute(const char* format, ...);

  int RowCount() const { return row_count_; }
  int ColumnCount() const { return column_count_; }

  // Data cell (row, column), row 0 being the first row after the header;
  // null for SQL NULL. Valid until the next Execute.
  // REQUIRES: 0 <= row < RowCount() and 0 <= column < ColumnCount().
  const char* Cell(int row, int column) const {
    assert(row >= 0 && row < row_count_ && column >= 0 && column < column_count_);
    return cells_[(row + 1) * column_count_ + column];
  }

  const std::string& LastError() const { return last_error_; }

 private:
  void Release();

  char** cells_;
  int row_count_;
  int column_count_;
  std::string last_error_;
};

}  // namespace vexmor

#endif  // VEXMOR_DB_RESULT_TABLE_H_
