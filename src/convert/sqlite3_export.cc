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
      LogWarning("column '%s' of table '%s' is declared '%s' but holds texts; written as TEXT",
                 table.columns[i].name.c_str(), table.name.c_str(), table.columns[i].type.c_str());
  }
  return Status();
}

void BindValue(const char* value, ColumnKind::Kind bind, int index, Sqlite3Statement* insert) {
  if (value == nullptr) return insert->BindNull(index);
  const std::string_view text(value);
  if (bind == ColumnKind::kInteger) {
    int64_t integer = 0;
    std::from_chars(text.data(), text.data() + text.size(), integer);
    return insert->BindInteger(index, integer);
  }
  if (bind == ColumnKind::kReal) {
    double real = 0;
    std::from_chars(text.data(), text.data() + text.size(), real);
    return insert->BindReal(index, real);
  }
  // A text that is not UTF-8 keeps its bytes as a blob: a reader that
  // decodes texts would fail on it, or change it.
  if (IsValidUtf8(text)) return insert->BindText(index, text);
  insert->BindBlob(index, text);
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
    for (int i = 0; i < columns; ++i) BindValue(query.Value(i), plans[i].bind, i, &insert);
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
  const Status status = read.Prepare(target, "SELECT * FROM " + QuotedName(entry.name));
  if (!status.ok()) target->Execute("DROP VIEW " + QuotedName(entry.name));
  return status;
}

// Indexes, views and triggers come after the rows: an index is built once,
// and no trigger fires on the load.
void WriteEntries(const StoredSchema& schema, Sqlite3Database* target, ExportCounts* counts) {
  for (const StoredEntry& entry : schema.entries) {
    const Status status = CreateEntry(entry, target);
    if (status.ok()) {
      ++counts->others;
      continue;
    }
    LogWarning("%s '%s' left out: SQLite 3 can't read it: %s", entry.type.c_str(),
               entry.name.c_str(), status.message().c_str());
  }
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
  WriteEntries(schema, &target, counts);
  VEXMOR_RETURN_IF_ERROR(target.Execute("COMMIT"));
  return target.Close();
}

}  // namespace vexmor
