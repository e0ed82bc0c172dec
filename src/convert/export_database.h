// Command x: any database of the tool (any SQLite 2 file) written as one
// SQLite 3 file or as a folder of CSV files, for the tools of today.
#ifndef VEXMOR_CONVERT_EXPORT_DATABASE_H_
#define VEXMOR_CONVERT_EXPORT_DATABASE_H_

#include "base/status.h"
#include "db/command_run.h"

namespace vexmor {

// vexmor x <database> <out> [sqlite3|csv]: the input written as the
// output, which replaces the path whole once complete (the engine's own
// ReplacedPath: a file renamed over it, a folder exchanged with it).
Status ExportDatabase(CommandRun* run);

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_EXPORT_DATABASE_H_
