/*
 * Decides how a table's columns are declared and bound in SQLite 3 so that its type affinity
 * leaves the stored values unchanged. PlanColumn weighs the declared type's affinity against the
 * kind of values found, and retypes the column where the two conflict. NeedsValues tells which
 * columns must have their values examined first, and CreateTableSql turns the finished plans into
 * the statement.
 */
#include "convert/column_plan.h"

#include <strings.h>

#include <cstring>

#include "db/mining_schema.h"
#include "db/sqlite3_database.h"

namespace vexmor {

namespace {

// The affinity SQLite 3 gives a declared type, by its rules in order.
enum class Affinity { kInteger, kText, kBlob, kReal, kNumeric };

bool Holds(const std::string& type, const char* part) {
  return strcasestr(type.c_str(), part) != nullptr;
}

// The order of the tests decides: "FLOATING POINT" holds both "INT" and "FLOA", and comes out as
// an integer type because "INT" is tested first. A type that matches nothing, such as "DECIMAL",
// is numeric.
Affinity AffinityOf(const std::string& type) {
  if (Holds(type, "INT")) return Affinity::kInteger;
  if (Holds(type, "CHAR") || Holds(type, "CLOB") || Holds(type, "TEXT")) return Affinity::kText;
  if (type.empty() || Holds(type, "BLOB")) return Affinity::kBlob;
  if (Holds(type, "REAL") || Holds(type, "FLOA") || Holds(type, "DOUB")) return Affinity::kReal;
  return Affinity::kNumeric;
}

bool IsText(const StoredTable& table, int column) {
  const StoredColumn& stored = table.columns[column];
  return IsTextColumn(table.name, stored.name) || AffinityOf(stored.type) == Affinity::kText;
}

}  // namespace

bool IsTextColumn(const std::string& table, const std::string& column) {
  for (const TextColumn& text : kTextColumns)
    if (strcasecmp(text.table, table.c_str()) == 0 && strcasecmp(text.column, column.c_str()) == 0)
      return true;
  return false;
}

// A rowid column holds integers and a text column is bound as text, so their plans don't depend on
// the values.
bool NeedsValues(const StoredTable& table, int column) {
  return column != table.rowid_column && !IsText(table, column);
}

ColumnPlan PlanColumn(const StoredTable& table, int column, const ColumnKind& values) {
  const std::string& declared = table.columns[column].type;
  if (column == table.rowid_column) return ColumnPlan{declared, ColumnKind::kInteger, false};
  if (IsText(table, column)) return ColumnPlan{declared.empty() ? "TEXT" : declared};
  const ColumnKind::Kind kind = values.kind();
  if (declared.empty()) {
    // Indexed by the kind, so the entries must keep the order of ColumnKind's values.
    constexpr const char* kTypes[] = {"", "INTEGER", "REAL", "TEXT"};
    return ColumnPlan{kTypes[kind], kind};
  }
  // Text such as "007" would become 7 under a numeric affinity, so the column turns into TEXT;
  // blob affinity converts nothing and can stay. In a REAL column 9007199254740993 would come back
  // as 9007199254740992.
  const Affinity affinity = AffinityOf(declared);
  if (kind == ColumnKind::kText && affinity != Affinity::kBlob)
    return ColumnPlan{"TEXT", ColumnKind::kText, true};
  // A REAL column turns every integer it is given into a double, which
  // rounds one beyond 2^53.
  if (kind == ColumnKind::kInteger && affinity == Affinity::kReal && !values.integers_exact())
    return ColumnPlan{"INTEGER", ColumnKind::kInteger, true};
  return ColumnPlan{declared, kind};
}

std::string CreateTableSql(const StoredTable& table, const std::vector<ColumnPlan>& plans) {
  std::string sql = "CREATE TABLE " + QuotedName(table.name) + " (";
  // Plans and columns are matched by position, so there must be a plan for each column.
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const StoredColumn& column = table.columns[i];
    if (i > 0) sql += ", ";
    sql += QuotedName(column.name);
    if (!plans[i].type.empty()) sql += " " + plans[i].type;
    if (static_cast<int>(i) == table.rowid_column) sql += " PRIMARY KEY";
    if (column.not_null) sql += " NOT NULL";
    // Written as a quoted text whatever the type; the column's affinity turns '0' into 0 in an
    // INTEGER column.
    if (column.has_default) sql += " DEFAULT " + QuotedText(column.default_value);
  }
  return sql + ")";
}

}  // namespace vexmor
