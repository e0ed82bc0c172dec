// How each column of a table is written to SQLite 3: the type it is
// declared with there, and how its values are bound. Columns keep their
// declared types; a column declared without one gets INTEGER or REAL when
// every value is a number that reads back as its stored text (see
// stored_value.h), else TEXT.
#ifndef VEXMOR_CONVERT_COLUMN_PLAN_H_
#define VEXMOR_CONVERT_COLUMN_PLAN_H_

#include <string>
#include <vector>

#include "convert/stored_schema.h"
#include "convert/stored_value.h"

namespace vexmor {

struct ColumnPlan {
  std::string type;  // the declared type in SQLite 3; empty for none
  // How values are bound: kInteger as integers, kReal as reals, anything
  // else as texts (or blobs, when not UTF-8).
  ColumnKind::Kind bind = ColumnKind::kText;
  // A declared type whose affinity would have changed some of the column's
  // values (texts turned into numbers, or integers beyond a double's
  // precision into reals), replaced by TEXT or INTEGER.
  bool retyped = false;
};

// True when `table` and `column` name one of the tool's columns that hold
// texts whatever they look like (db/mining_schema.h), in any letter case.
bool IsTextColumn(const std::string& table, const std::string& column);

// True when the column's values need looking at before its plan is made:
// those of a column that is a text in any case are not.
bool NeedsValues(const StoredTable& table, int column);

// The plan of `column` of `table`, whose values were `values`.
ColumnPlan PlanColumn(const StoredTable& table, int column, const ColumnKind& values);

// `table`'s CREATE TABLE statement for SQLite 3 with the columns as planned.
std::string CreateTableSql(const StoredTable& table, const std::vector<ColumnPlan>& plans);

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_COLUMN_PLAN_H_
