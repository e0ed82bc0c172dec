// The SQLite 3 file that command x writes: one connection, its statements
// and the engine's own formatting of numbers. The rest of the tool reads and
// writes SQLite 2 through Database and Query; SQLite 3 is only ever written,
// so this layer holds nothing but what a bulk load needs.
#ifndef VEXMOR_DB_SQLITE3_DATABASE_H_
#define VEXMOR_DB_SQLITE3_DATABASE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vexmor {

class Sqlite3Database {
 public:
  Sqlite3Database() = default;
  ~Sqlite3Database();
  Sqlite3Database(const Sqlite3Database&) = delete;
  Sqlite3Database& operator=(const Sqlite3Database&) = delete;

  // Opens (creating) the file at `path` for a bulk load: no rollback journal
  // and no syncs, since the file is a temporary one that its caller puts in
  // place only once it is whole (and syncs then).
  Status Open(const std::string& path);
  // Runs every statement of `sql`; the failure holds the engine's message.
  Status Execute(const std::string& sql);
  // Closes the connection; a failure holds the engine's message.
  Status Close();

  // The engine's message for its last failure.
  std::string LastError() const;
  // True when the last failure was the statement's own (its SQL is wrong,
  // or it breaks a constraint), not the file's or the machine's (a full
  // disk, a write error, no memory).
  bool LastFailureIsStatements() const;

 private:
  friend class Sqlite3Statement;
  sqlite3* handle_ = nullptr;
};

// One prepared statement, bound and stepped row after row.
class Sqlite3Statement {
 public:
  Sqlite3Statement() = default;
  ~Sqlite3Statement();
  Sqlite3Statement(const Sqlite3Statement&) = delete;
  Sqlite3Statement& operator=(const Sqlite3Statement&) = delete;

  // REQUIRES: database is open.
  Status Prepare(Sqlite3Database* database, const std::string& sql);

  // Parameters count from 0. The bytes of a text or blob are not copied:
  // they must stay as they are until the next Run.
  void BindNull(int index);
  void BindInteger(int index, int64_t value);
  void BindReal(int index, double value);
  void BindText(int index, std::string_view text);
  // REQUIRES: !bytes.empty() (the engine would store an empty view's null
  // pointer as NULL).
  void BindBlob(int index, std::string_view bytes);

  // Runs the statement once with the parameters bound, then resets it for
  // the next row; the failure holds the engine's message.
  Status Run();

 private:
  Sqlite3Database* database_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

// `name` as an SQL identifier in double quotes, quotes doubled.
std::string QuotedName(std::string_view name);
// `text` as an SQL string literal in single quotes, quotes doubled.
std::string QuotedText(std::string_view text);

}  // namespace vexmor

#endif  // VEXMOR_DB_SQLITE3_DATABASE_H_
