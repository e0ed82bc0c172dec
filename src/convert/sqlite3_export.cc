#include "convert/sqlite3_export.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "base/interrupt.h"
#include "base/log.h"
#include "convert/column_plan.h"
#include "convert/stored_value.h"
#include "db/query.h"
#include "db/sqlite3_database.h"

namespace vexmor {

namespace {

// Rows between two looks at the interrupt flag.
constexpr int64_t kRowsPerPoll = 4096;

Status ReadFailed(const StoredTable& table, const Query& query) {
  return Status::Failure("can't read table '%s': %s", table.name.c_str(),
                         query.LastError().c_str());
}

// The first pass: the plan of every column, from its values.
Status PlanTable(Database* source, const StoredTable& table, std::vector<ColumnPlan>* plans) {
  const int columns = static_cast<int>(table.columns.size());
  std::vector<ColumnKind> kinds(columns);
  std::vector<int> looked_at;
  for (int i = 0; i < columns; ++i)
    if (NeedsValues(table, i)) looked_at.push_back(i);
  if (!looked_at.empty()) {
    Query query(source);
    if (!query.Execute("SELECT * FROM '%q';", table.name.c_str())) return ReadFailed(table, query);
    for (int64_t row = 1; !query.Eof(); query.Next(), ++row) {
      if (row % kRowsPerPoll == 0 && InterruptRequested()) return Status::Interrupted();
      for (const int i : looked_at)
        if (const char* value = query.Value(i)) kinds[i].Add(value);
    }
    if (!query.LastError().empty()) return ReadFailed(table, query);
  }
  for (int i = 0; i < columns; ++i) {
    plans->push_back(PlanColumn(table, i, kinds[i]));
    if (plans->back().retyped)
      LogWarning(
          "column '%s' of table '%s' is declared '%s' but holds %s; written as %s",
          table.columns[i].name.c_str(), table.name.c_str(), table.columns[i].type.c_str(),
          plans->back().bind == ColumnKind::kText ? "texts" : "integers that a real would round",
          plans->back().type.c_str());
  }
  return Status();
}

// False when the value is not the number the plan expects: the table was
// changed between the two passes (by another process writing the file).
bool BindValue(const char* value, ColumnKind::Kind bind, int index, Sqlite3Statement* insert) {
  if (value == nullptr) {
    insert->BindNull(index);
    return true;
  }
  const std::string_view text(value);
  const char* end = text.data() + text.size();
  if (bind == ColumnKind::kInteger) {
    int64_t integer = 0;
    const auto read = std::from_chars(text.data(), end, integer);
    insert->BindInteger(index, integer);
    return read.ec == std::errc() && read.ptr == end;
  }
  if (bind == ColumnKind::kReal) {
    double real = 0;
    const auto read = std::from_chars(text.data(), end, real);
    insert->BindReal(index, real);
    return read.ec == std::errc() && read.ptr == end;
  }
  // A text that is not UTF-8 keeps its bytes as a blob: a reader that
  // decodes texts would fail on it, or change it.
  if (IsValidUtf8(text)) {
    insert->BindText(index, text);
  } else {
    insert->BindBlob(index, text);
  }
  return true;
}

std::string InsertSql(const StoredTable& table) {
  std::string sql = "INSERT INTO " + QuotedName(table.name) + " VALUES (";
  for (size_t i = 0; i < table.columns.size(); ++i) sql += i == 0 ? "?" : ", ?";
  return sql + ")";
}

// The second pass: every row, in stored order.
Status LoadTable(Database* source, const StoredTable& table, const std::vector<ColumnPlan>& plans,
                 Sqlite3Database* target, ExportCounts* counts) {
  Sqlite3Statement insert;
  Status status = insert.Prepare(target, InsertSql(table));
  if (!status.ok()) return status.WithPrefix("can't write table '" + table.name + "': ");
  Query query(source);
  if (!query.Execute("SELECT * FROM '%q';", table.name.c_str())) return ReadFailed(table, query);
  const int columns = static_cast<int>(plans.size());
  for (; !query.Eof(); query.Next()) {
    if (++counts->rows % kRowsPerPoll == 0 && InterruptRequested()) return Status::Interrupted();
    for (int i = 0; i < columns; ++i) {
      if (!BindValue(query.Value(i), plans[i].bind, i, &insert))
        return Status::Failure(
            "table '%s' changed as it was read: column '%s' holds a value it did not hold before",
            table.name.c_str(), table.columns[i].name.c_str());
    }
    status = insert.Run();
    if (!status.ok()) return status.WithPrefix("can't write table '" + table.name + "': ");
  }
  if (!query.LastError().empty()) return ReadFailed(table, query);
  return Status();
}

Status WriteTable(Database* source, const StoredTable& table, Sqlite3Database* target,
                  ExportCounts* counts) {
  std::vector<ColumnPlan> plans;
  VEXMOR_RETURN_IF_ERROR(PlanTable(source, table, &plans));
  const Status created = target->Execute(CreateTableSql(table, plans));
  if (!created.ok()) return created.WithPrefix("can't create table '" + table.name + "': ");
  ++counts->tables;
  return LoadTable(source, table, plans, target, counts);
}

// A view is read once as it is made: SQLite 3 takes the text of a view
// whose tables or columns are missing, and fails only as it is read.
Status CreateEntry(const StoredEntry& entry, Sqlite3Database* target) {
  VEXMOR_RETURN_IF_ERROR(target->Execute(entry.sql));
  if (entry.type != "view") return Status();
  Sqlite3Statement read;
  return read.Prepare(target, "SELECT * FROM " + QuotedName(entry.name));
}

// Indexes, views and triggers come after the rows: an index is built once,
// and no trigger fires on the load. Each is made in a transaction of its
// own with a journal (in memory), so that one SQLite 3 refuses (a view it
// can't read, a unique index that the typed values break) is rolled back
// whole: without a journal a failed statement leaves what it had written,
// an index entry in the catalogue with rows missing from it. A failure of
// the file or the machine (a full disk) fails the export.
Status WriteEntries(const StoredSchema& schema, Sqlite3Database* target, ExportCounts* counts) {
  VEXMOR_RETURN_IF_ERROR(target->Execute("PRAGMA journal_mode=MEMORY;"));
  for (const StoredEntry& entry : schema.entries) {
    if (InterruptRequested()) return Status::Interrupted();
    VEXMOR_RETURN_IF_ERROR(target->Execute("BEGIN"));
    const Status status = CreateEntry(entry, target);
    if (status.ok()) {
      VEXMOR_RETURN_IF_ERROR(target->Execute("COMMIT"));
      ++counts->others;
      continue;
    }
    const std::string what = entry.type + " '" + entry.name + "'";
    if (!target->LastFailureIsStatements())
      return status.WithPrefix("can't write the " + what + ": ");
    VEXMOR_RETURN_IF_ERROR(target->Execute("ROLLBACK"));
    LogWarning("%s left out: SQLite 3 can't read it: %s", what.c_str(), status.message().c_str());
  }
  return Status();
}

}  // namespace

Status WriteSqlite3(Database* source, const StoredSchema& schema, const std::string& path,
                    ExportCounts* counts) {
  Sqlite3Database target;
  Status status = target.Open(path);
  if (status.ok()) status = target.Execute("BEGIN");
  for (size_t i = 0; status.ok() && i < schema.tables.size(); ++i)
    status = WriteTable(source, schema.tables[i], &target, counts);
  if (!status.ok()) return status;
  VEXMOR_RETURN_IF_ERROR(target.Execute("COMMIT"));
  VEXMOR_RETURN_IF_ERROR(WriteEntries(schema, &target, counts));
  return target.Close();
}

}  // namespace vexmor
