// What a file given as a database is, checked before the engine opens it:
// the engine would turn a small file of any content into a database, and a
// user who swaps two arguments must not lose a text file that way.
#ifndef VEXMOR_DB_DATABASE_FILE_H_
#define VEXMOR_DB_DATABASE_FILE_H_

enum class DatabaseFile {
  kMissing,     // nothing at that path: the engine creates a new database
  kEmpty,       // an empty file: the engine makes it a new database
  kSqlite2,     // begins with the SQLite 2 file header
  kSqlite3,     // an SQLite 3 database, which this engine cannot read
  kOther,       // anything else, a directory included
  kUnreadable,  // exists, but cannot be read (errno tells why)
};

// Looks at the first bytes of the file at `path`.
DatabaseFile InspectDatabaseFile(const char* path);

// True when the file at `path` may be opened as a database of the given
// `role` ("mining database", "capture database"): a SQLite 2 database, or
// (when `may_create`) a missing path or an empty file. Otherwise reports
// what the file is, naming it, and returns false.
bool CheckDatabaseFile(const char* path, const char* role, bool may_create);

#endif  // VEXMOR_DB_DATABASE_FILE_H_
