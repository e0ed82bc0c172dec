#include "convert/export_database.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/file_identity.h"
#include "base/interrupt.h"
#include "base/log.h"
#include "base/status.h"
#include "base/status_line.h"
#include "convert/csv_export.h"
#include "convert/sqlite3_export.h"
#include "convert/stored_schema.h"
#include "db/database.h"
#include "db/database_file.h"
#include "file/replaced_path.h"

namespace vexmor {

namespace {

struct OutputFormat {
  const char* name;
  const char* role;  // names the output in messages
  ReplacedPath::Kind kind;
};
constexpr OutputFormat kSqlite3Format{"sqlite3", "SQLite 3 file", ReplacedPath::Kind::kFile};
constexpr OutputFormat kCsvFormat{"csv", "CSV folder", ReplacedPath::Kind::kFolder};

bool EndsWith(const std::string& text, const char* end) {
  const size_t size = std::strlen(end);
  return text.size() >= size && text.compare(text.size() - size, size, end) == 0;
}

// True when the folder holds nothing but regular files named "*.csv": an
// earlier CSV export (or an empty folder), which an export may replace.
// Sets *holds_database when one of them is the file `database` (a
// database named "*.csv"), which the replacement would remove.
bool IsCsvFolder(const std::string& path, const struct stat& database, bool* holds_database) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  bool csv = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat file;
    csv = csv && EndsWith(name, ".csv") && lstat((path + "/" + name).c_str(), &file) == 0 &&
          S_ISREG(file.st_mode);
    *holds_database = *holds_database || (csv && SameFile(file, database));
  }
  closedir(dir);
  return csv;
}

// An existing output is replaced only when it is of the asked format: an
// SQLite 3 file (or an empty file) for sqlite3, a folder of CSV files for
// csv; anything else may be something the user wants kept, and so may a
// folder that holds the database itself.
Status CheckReplaceable(const char* path, const OutputFormat& format, const char* database) {
  struct stat out;
  if (stat(path, &out) != 0) return Status();
  if (format.kind == ReplacedPath::Kind::kFolder) {
    struct stat source;
    bool holds_database = false;
    const bool csv = S_ISDIR(out.st_mode) && stat(database, &source) == 0 &&
                     IsCsvFolder(path, source, &holds_database);
    if (holds_database)
      return Status::Failure("the CSV folder '%s' holds the database '%s'; left unchanged", path,
                             database);
    if (csv) return Status();
    return Status::Failure("'%s' exists and is not a folder of CSV files; left unchanged", path);
  }
  const DatabaseFile file = InspectDatabaseFile(path);
  if (!S_ISREG(out.st_mode) || (file != DatabaseFile::kSqlite3 && file != DatabaseFile::kEmpty))
    return Status::Failure("'%s' exists and is not an SQLite 3 database; left unchanged", path);
  // A journal beside the file belongs to it (a connection has it open, or
  // one crashed): SQLite 3 would play it into the new file.
  for (const char* suffix : {"-wal", "-journal"}) {
    const std::string journal = std::string(path) + suffix;
    struct stat info;
    if (lstat(journal.c_str(), &info) == 0)
      return Status::Failure(
          "'%s' has the journal '%s' beside it (it is open, or a crash left it); left unchanged",
          path, journal.c_str());
  }
  return Status();
}

const OutputFormat* FormatNamed(const char* name) {
  if (name == nullptr || std::strcmp(name, kSqlite3Format.name) == 0) return &kSqlite3Format;
  if (std::strcmp(name, kCsvFormat.name) == 0) return &kCsvFormat;
  return nullptr;
}

// Writes the output beside its path, for the run to put in place.
Status Export(Database* source, const OutputFormat& format, CommandRun* run, ExportCounts* counts) {
  const char* out_path = run->args().OutFile();
  StoredSchema schema;
  VEXMOR_RETURN_IF_ERROR(ReadStoredSchema(source, &schema));
  auto opened = std::make_unique<ReplacedPath>();
  VEXMOR_RETURN_IF_ERROR(opened->Open(out_path, format.kind, format.role));
  const ReplacedPath& out = *run->Adopt(std::move(opened));
  PrintStatus(("Writing '" + std::string(out_path) + "'...\n").c_str());
  const Status written = format.kind == ReplacedPath::Kind::kFile
                             ? WriteSqlite3(source, schema, out.temporary(), counts)
                             : WriteCsvFolder(source, schema, out.temporary(), counts);
  if (!written.ok() && !written.interrupted())
    return written.WithPrefix("can't write the " + std::string(format.role) + " '" + out_path +
                              "': ");
  return written;
}

void Report(const char* out_path, const OutputFormat& format, const ExportCounts& counts) {
  char line[256];
  if (format.kind == ReplacedPath::Kind::kFile) {
    std::snprintf(line, sizeof line,
                  "Wrote '%s': %" PRId64 " tables of %" PRId64 " rows, %" PRId64
                  " indexes, views and triggers\n",
                  out_path, counts.tables, counts.rows, counts.others);
  } else {
    std::snprintf(line, sizeof line,
                  "Wrote '%s': %" PRId64 " tables and %" PRId64 " views, %" PRId64 " rows\n",
                  out_path, counts.tables, counts.others, counts.rows);
  }
  PrintStatus(line);
}

}  // namespace

Status ExportDatabase(CommandRun* run) {
  const char* in_path = run->args().InFile();
  const char* out_path = run->args().OutFile();
  const OutputFormat* format = FormatNamed(run->args().Parameter());
  if (format == nullptr)
    return Status::Usage("the format must be sqlite3 or csv, not '%s'", run->args().Parameter());
  Database source("");
  VEXMOR_RETURN_IF_ERROR(OpenDatabaseFile(in_path, kAnyDatabase, &source));
  VEXMOR_RETURN_IF_ERROR(CheckDistinctFiles(out_path, format->role, in_path, kAnyDatabase.name));
  VEXMOR_RETURN_IF_ERROR(CheckReplaceable(out_path, *format, in_path));
  ExportCounts counts;
  VEXMOR_RETURN_IF_ERROR(Export(&source, *format, run, &counts));
  VEXMOR_RETURN_IF_ERROR(run->Commit());
  Report(out_path, *format, counts);
  return Status();
}

}  // namespace vexmor
