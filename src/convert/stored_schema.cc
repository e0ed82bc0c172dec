#include "convert/stored_schema.h"

#include <strings.h>

#include "db/query.h"
#include "db/sqlite3_database.h"

namespace vexmor {

namespace {

// The engine reports this type for a column declared without one.
constexpr char kUndeclaredType[] = "numeric";

// Turns NULL into "", so a caller that must tell the two apart tests the raw pointer as well.
std::string TextOf(const char* value) { return value != nullptr ? value : ""; }

Status Failed(const Query& query, const std::string& what) {
  return Status::Failure("can't read %s: %s", what.c_str(), query.LastError().c_str());
}

// PRAGMA table_info: cid, name, type, notnull, dflt_value, pk.
Status ReadColumns(Database* database, StoredTable* table) {
  Query query(database);
  if (!query.Execute("PRAGMA table_info(%Q);", table->name.c_str()))
    return Failed(query, "the columns of table '" + table->name + "'");
  int keys = 0;
  int key_column = -1;
  for (; !query.Eof(); query.Next()) {
    StoredColumn column;
    column.name = TextOf(query.Value(1));
    column.type = TextOf(query.Value(2));
    if (column.type == kUndeclaredType) column.type.clear();
    column.not_null = TextOf(query.Value(3)) != "0";
    // NULL means no default at all, while a default of the empty text is a non-null pointer to "".
    column.has_default = query.Value(4) != nullptr;
    column.default_value = TextOf(query.Value(4));
    if (TextOf(query.Value(5)) == "1") {
      ++keys;
      // Taken before the push below, so the size is the index this column is about to get.
      key_column = static_cast<int>(table->columns.size());
    }
    table->columns.push_back(column);
  }
  if (!query.LastError().empty()) return Failed(query, "the columns of '" + table->name + "'");
  // Only a lone key declared INTEGER is the rowid; any other key is a
  // unique index of its own.
  if (keys == 1 && strcasecmp(table->columns[key_column].type.c_str(), "INTEGER") == 0)
    table->rowid_column = key_column;
  return Status();
}

// The SQL of a constraint's index, from PRAGMA index_info: seqno, cid, name.
Status ConstraintIndexSql(Database* database, const std::string& name, const std::string& table,
                          std::string* sql) {
  Query query(database);
  if (!query.Execute("PRAGMA index_info(%Q);", name.c_str()))
    return Failed(query, "the index '" + name + "'");
  std::string columns;
  // The rows come in the order of the index's columns, which the rebuilt index has to keep.
  for (; !query.Eof(); query.Next())
    columns += (columns.empty() ? "" : ", ") + QuotedName(TextOf(query.Value(2)));
  if (!query.LastError().empty()) return Failed(query, "the index '" + name + "'");
  *sql =
      "CREATE UNIQUE INDEX " + QuotedName(name) + " ON " + QuotedName(table) + " (" + columns + ")";
  return Status();
}

}  // namespace

std::vector<std::string> StoredSchema::ViewNames() const {
  std::vector<std::string> names;
  for (const StoredEntry& entry : entries)
    if (entry.type == "view") names.push_back(entry.name);
  return names;
}

// Appends to `schema` without clearing it, so the caller passes an empty one; after a failure it
// may be partly filled.
Status ReadStoredSchema(Database* database, StoredSchema* schema) {
  Query query(database);
  if (!query.Execute("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid;"))
    return Failed(query, "the catalogue of tables");
  for (; !query.Eof(); query.Next()) {
    const std::string type = TextOf(query.Value(0));
    if (type == "table") {
      // Only the name is known here: the columns stay empty and the rowid column -1 until
      // ReadColumns has run.
      schema->tables.push_back(StoredTable{TextOf(query.Value(1)), {}, -1});
    } else if (type == "index" || type == "view" || type == "trigger") {
      schema->entries.push_back(StoredEntry{type, TextOf(query.Value(1)), TextOf(query.Value(3))});
      // The NULL is tested on the raw value because TextOf has already made it "" in the entry.
      // The entry just pushed is the one completed, and tbl_name supplies the table to index.
      if (query.Value(3) == nullptr && type == "index") {
        VEXMOR_RETURN_IF_ERROR(ConstraintIndexSql(database, schema->entries.back().name,
                                                  TextOf(query.Value(2)),
                                                  &schema->entries.back().sql));
      }
    }
  }
  if (!query.LastError().empty()) return Failed(query, "the catalogue of tables");
  for (StoredTable& table : schema->tables) VEXMOR_RETURN_IF_ERROR(ReadColumns(database, &table));
  return Status();
}

}  // namespace vexmor
