// Command x: any database of the tool (any SQLite 2 file) written as one
// SQLite 3 file or as a folder of CSV files, for the tools of today.
#ifndef VEXMOR_CONVERT_EXPORT_DATABASE_H_
#define VEXMOR_CONVERT_EXPORT_DATABASE_H_

#include "base/command_args.h"

namespace vexmor {

// vexmor x <database> <out> [sqlite3|csv]
int ExportDatabase(const CommandArgs& args);

}  // namespace vexmor

#endif  // VEXMOR_CONVERT_EXPORT_DATABASE_H_
