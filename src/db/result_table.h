// A statement's whole result held in memory as a grid of texts, fetched in
// one call. Used for statements whose result is small or not read at all.
#ifndef VEXMOR_DB_RESULT_TABLE_H_
#define VEXMOR_DB_RESULT_TABLE_H_

#include <string>

#include "db/result_base.h"

class ResultTable : public ResultBase {
 public:
  explicit ResultTable(Database* database);
  ~ResultTable();
  ResultTable(const ResultTable&) = delete;
  ResultTable& operator=(const ResultTable&) = delete;

  // Releases the previous result, then formats `format` with the engine's
  // SQL formatter and runs it. On failure no result is held and LastError()
  // holds the engine's message.
  bool Execute(const char* format, ...);

  int RowCount() const { return rowCount; }
  int ColumnCount() const { return columnCount; }

  // Data cell (row, column), row 0 being the first row after the header;
  // null for SQL NULL. Valid until the next Execute; indexes not checked.
  const char* Cell(int row, int column) const {
    return cells[(row + 1) * columnCount + column];
  }

  const std::string& LastError() const { return lastError; }

 private:
  void Release();

  char** cells;
  int rowCount;
  int columnCount;
  std::string lastError;
};

#endif  // VEXMOR_DB_RESULT_TABLE_H_
