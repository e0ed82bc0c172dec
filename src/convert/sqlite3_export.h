// The SQLite 2 database written as one SQLite 3 file: every table with its
// rows in their stored order, typed as column_plan.h says, then every index,
// view and trigger that SQLite 3 reads, all in one transaction.
#ifndef VEXMOR_CONVERT_SQLITE3_EXPORT_H_
#define VEXMOR_CONVERT_SQLITE3_EXPORT_H_

#include <string>

#include "base/status.h"
#include "convert/export_counts.h"
#include "convert/stored_schema.h"

namespace vexmor {

class Database;

// Writes `source`, whose schema is `schema`, into the new, empty SQLite 3
// file at `path`. A view, index or trigger whose text SQLite 3 refuses is
// named in a warning and left out; any other failure ends the export,
// which then leaves `path` as any mixture, for its caller to remove.
// Interrupted when a signal came.
Status WriteSqlite3(Database* source, const StoredSchema& schema, const std::string& path,
                    ExportCounts* counts);

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_SQLITE3_EXPORT_H_
