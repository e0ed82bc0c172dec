// The schema of any SQLite 2 file, read from its catalogue (sqlite_master)
// and the engine's pragmas: every table with its columns, and every index,
// view and trigger with its SQL text, in the order they were created.
#ifndef VEXMOR_CONVERT_STORED_SCHEMA_H_
#define VEXMOR_CONVERT_STORED_SCHEMA_H_

#include <string>
#include <vector>

#include "base/status.h"

namespace vexmor {

class Database;

struct StoredColumn {
  std::string name;
  std::string type;  // as declared; empty when none was
  bool not_null = false;
  bool has_default = false;
  std::string default_value;  // its text, when has_default
};

struct StoredTable {
  std::string name;
  std::vector<StoredColumn> columns;
  int rowid_column = -1;  // the INTEGER PRIMARY KEY column (the rowid), or -1
};

// An index, view or trigger. A UNIQUE or PRIMARY KEY constraint's own index
// has no SQL in the catalogue: its text here is made from its columns.
struct StoredEntry {
  std::string type;  // "index", "view" or "trigger"
  std::string name;
  std::string sql;
};

struct StoredSchema {
  std::vector<StoredTable> tables;
  std::vector<StoredEntry> entries;

  // The views' names, in order.
  std::vector<std::string> ViewNames() const;
};

// Reads the schema of the open database; the failure holds the engine's
// message.
Status ReadStoredSchema(Database* database, StoredSchema* schema);

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_STORED_SCHEMA_H_
