// What a file given as a database is, checked before the engine opens it:
// the engine would turn a small file of any content into a database, and a
// user who swaps two arguments must not lose a text file that way. This is
// the one place where a command's database paths are checked and opened.
#ifndef VEXMOR_DB_DATABASE_FILE_H_
#define VEXMOR_DB_DATABASE_FILE_H_

#include <string>

#include "base/status.h"

namespace vexmor {

class Database;

enum class DatabaseFile {
  kMissing,     // nothing at that path: the engine creates a new database
  kEmpty,       // an empty file: the engine makes it a new database
  kSqlite2,     // begins with the SQLite 2 file header
  kSqlite3,     // an SQLite 3 database, which this engine cannot read
  kOther,       // anything else: a directory, a device, a FIFO, text
  kUnreadable,  // exists, but cannot be read
};

// Looks at the first bytes of the file at `path`; reads nothing but
// regular files. For kUnreadable, *error (when given) holds the system's
// error number of the failed call.
DatabaseFile InspectDatabaseFile(const char* path, int* error = nullptr);

// What a command expects of a database it opens.
struct DatabaseRole {
  const char* name;      // names the file in messages: "capture database"
  bool may_create;       // a missing path or an empty file becomes a new database
  bool refuses_capture;  // a database that holds a capture (a transactions table)
};
inline constexpr DatabaseRole kCaptureDatabase{"capture database", false, false};
// Any SQLite 2 file, only read (command x).
inline constexpr DatabaseRole kAnyDatabase{"database", false, false};
inline constexpr DatabaseRole kMiningDatabase{"mining database", true, true};
// A mining database that must already hold what earlier commands stored.
inline constexpr DatabaseRole kStoredMiningDatabase{"mining database", false, true};

// Ok when `path` may be opened as the database of `role`: not empty, not
// ":memory:", and an SQLite 2 database (or, when role.may_create, a missing
// path or an empty file). Otherwise a failure that says what the file is,
// naming it.
Status CheckDatabasePath(const char* path, const DatabaseRole& role);

// A database file that a command creates: removed when this object goes
// away, unless Keep() was called once the command succeeded, so that a
// failed command leaves no new file behind. Declare it before the Database
// on that file, so that the connection is closed first.
class NewDatabaseFile {
 public:
  NewDatabaseFile() = default;
  ~NewDatabaseFile();
  NewDatabaseFile(const NewDatabaseFile&) = delete;
  NewDatabaseFile& operator=(const NewDatabaseFile&) = delete;

  void Keep() { path_.clear(); }

 private:
  friend Status OpenDatabaseFile(const char*, const DatabaseRole&, Database*, NewDatabaseFile*);
  std::string path_;
};

// Opens `path` on `database` as the database of `role` once
// CheckDatabasePath accepts it, after pointing the engine's temporary files
// at the temporary directory; when role.refuses_capture, refuses a database
// that holds a capture. Every refusal and
// failure names the file, which is left as it was. When the open creates
// the file, `created` takes charge of it.
// REQUIRES: created != nullptr when role.may_create.
Status OpenDatabaseFile(const char* path, const DatabaseRole& role, Database* database,
                        NewDatabaseFile* created = nullptr);

// Ok unless `path` and `other_path` name the same file (by device and
// inode, whatever the path); then a failure that says that the file of
// `role` is the `other_role` itself.
Status CheckDistinctFiles(const char* path, const char* role, const char* other_path,
                          const char* other_role);

// Ok unless the file at `path`, about to have text appended as a file of
// `role`, is a database of either version, which the text would ruin; then
// a failure that says so.
Status CheckNotADatabase(const char* path, const char* role);

}  // namespace vexmor

#endif  // VEXMOR_DB_DATABASE_FILE_H_
