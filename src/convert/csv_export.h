// The SQLite 2 database written as CSV after RFC 4180: one file per table
// and per view in a folder, each a header row of the column names and then
// the rows in stored order. Fields holding a comma, a double quote, CR or LF
// are quoted with their quotes doubled, rows end in CRLF, bytes pass
// through as stored, NULL is an empty field and the empty text "".
#ifndef VEXMOR_CONVERT_CSV_EXPORT_H_
#define VEXMOR_CONVERT_CSV_EXPORT_H_

#include <string>
#include <string_view>

#include "base/status.h"
#include "convert/export_counts.h"
#include "convert/stored_schema.h"

namespace vexmor {

class Database;
class OutputFile;

// Writes one field (null for NULL), no separator.
void WriteCsvField(const char* value, OutputFile* out);

// Writes every table and view of `source` into the empty folder `folder`,
// each file synced. A table whose name is changed for its file name (see
// csv_file_name.h) is named in a warning; a view that the engine cannot run
// is named in a warning and left out. Interrupted when a signal came.
Status WriteCsvFolder(Database* source, const StoredSchema& schema, const std::string& folder,
                      ExportCounts* counts);

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_CSV_EXPORT_H_
