#include "db/database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_identity.h"
#include "base/status.h"
#include "db/database.h"
#include "db/result_table.h"

namespace vexmor {

namespace {

// The first bytes of every SQLite 2 file, and of every SQLite 3 file.
constexpr char kSqlite2Header[] = "** This file contains an SQLite 2.1 database **";
constexpr char kSqlite3Header[] = "SQLite format 3";

bool StartsWith(const char* bytes, size_t length, const char* header) {
  const size_t header_length = std::strlen(header) + 1;  // with its NUL
  return length >= header_length && std::memcmp(bytes, header, header_length) == 0;
}

// The engine's name for a database that lives in memory only.
constexpr char kInMemoryName[] = ":memory:";

// Ok when the engine would open `path` as a file (a name it reads as
// something else is refused, naming it). Sets *kind to what the file is.
Status CheckDatabasePath(const char* path, const DatabaseRole& role, DatabaseFile* kind) {
  if (*path == '\0') {
    return Status::Failure("%s path '' names no file", role.name);
  }
  if (std::strcmp(path, kInMemoryName) == 0) {
    return Status::Failure(
        "%s '%s' is the engine's in-memory database, which keeps nothing; to "
        "use a file of that name, give it as './%s'",
        role.name, path, path);
  }
  int error = 0;
  *kind = InspectDatabaseFile(path, &error);
  switch (*kind) {
    case DatabaseFile::kSqlite2:
      return Status();
    case DatabaseFile::kMissing:
      if (role.may_create) return Status();
      return Status::SystemFailure(ENOENT, "can't open %s '%s'", role.name, path);
    case DatabaseFile::kEmpty:
      if (role.may_create) return Status();
      return Status::Failure("%s '%s' is empty, not an SQLite 2 database", role.name, path);
    case DatabaseFile::kSqlite3:
      return Status::Failure(
          "%s '%s' is an SQLite 3 database; this tool reads and writes SQLite 2 "
          "databases only; left unchanged",
          role.name, path);
    case DatabaseFile::kOther:
      return Status::Failure("%s '%s' is not an SQLite 2 database; left unchanged", role.name,
                             path);
    case DatabaseFile::kUnreadable:
      return Status::SystemFailure(error, "can't open %s '%s'", role.name, path);
  }
  return Status::Failure("%s '%s' is of no kind known", role.name, path);
}

// Reads the schema of the open `database`, which also shows a lock held
// by another process as this file's; refuses a database holding a capture.
Status CheckHoldsNoCapture(const char* path, const DatabaseRole& role, Database* database) {
  ResultTable tables(database);
  if (!tables.Execute("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                      "AND lower(name) = 'transactions';")) {
    return Status::Failure("can't read %s '%s': %s", role.name, path, tables.LastError().c_str());
  }
  if (tables.RowCount() == 0) return Status();
  return Status::Failure(
      "%s '%s' is a capture database (it holds a transactions table); left "
      "unchanged",
      role.name, path);
}

}  // namespace

DatabaseFile InspectDatabaseFile(const char* path, int* error) {
  int ignored;
  if (error == nullptr) error = &ignored;
  struct stat info;
  if (stat(path, &info) != 0) {
    if (errno == ENOENT) return DatabaseFile::kMissing;
    *error = errno;
    return DatabaseFile::kUnreadable;
  }
  // Reading a FIFO or a terminal would wait for input or take it away.
  if (!S_ISREG(info.st_mode)) return DatabaseFile::kOther;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return DatabaseFile::kUnreadable;
  }
  char bytes[64];
  ssize_t length;
  do {
    length = read(fd, bytes, sizeof bytes);
  } while (length < 0 && errno == EINTR);
  *error = errno;
  close(fd);
  if (length < 0) return DatabaseFile::kUnreadable;
  if (length == 0) return DatabaseFile::kEmpty;
  const size_t size = static_cast<size_t>(length);
  if (StartsWith(bytes, size, kSqlite2Header)) return DatabaseFile::kSqlite2;
  if (StartsWith(bytes, size, kSqlite3Header)) return DatabaseFile::kSqlite3;
  return DatabaseFile::kOther;
}

Status CheckDatabasePath(const char* path, const DatabaseRole& role) {
  DatabaseFile kind = DatabaseFile::kMissing;
  return CheckDatabasePath(path, role, &kind);
}

NewDatabaseFile::~NewDatabaseFile() {
  if (path_.empty()) return;
  // The file the engine made, wherever a symbolic link to nothing led it;
  // such a link stays as it was.
  char* created = realpath(path_.c_str(), nullptr);
  if (created == nullptr) return;
  std::remove(created);
  std::free(created);
}

Status OpenDatabaseFile(const char* path, const DatabaseRole& role, Database* database,
                        NewDatabaseFile* created) {
  assert(created != nullptr || !role.may_create);
  DatabaseFile kind = DatabaseFile::kMissing;
  VEXMOR_RETURN_IF_ERROR(CheckDatabasePath(path, role, &kind));
  VEXMOR_RETURN_IF_ERROR(UseTempDirectoryForEngine());
  if (kind == DatabaseFile::kMissing) created->path_ = path;
  if (!database->Open(path))
    return Status::Failure("can't open %s '%s': %s", role.name, path,
                           database->LastError().c_str());
  return role.refuses_capture ? CheckHoldsNoCapture(path, role, database) : Status();
}

Status CheckDistinctFiles(const char* path, const char* role, const char* other_path,
                          const char* other_role) {
  struct stat info;
  struct stat other;
  if (stat(path, &info) != 0 || stat(other_path, &other) != 0) return Status();
  if (!SameFile(info, other)) return Status();
  return Status::Failure("%s '%s' is the %s '%s' itself; left unchanged", role, path, other_role,
                         other_path);
}

Status CheckNotADatabase(const char* path, const char* role) {
  const char* version;
  switch (InspectDatabaseFile(path)) {
    case DatabaseFile::kSqlite2:
      version = "2";
      break;
    case DatabaseFile::kSqlite3:
      version = "3";
      break;
    default:
      return Status();  // whether it can be written shows as it is opened
  }
  return Status::Failure("%s '%s' is an SQLite %s database; left unchanged", role, path, version);
}

}  // namespace vexmor
