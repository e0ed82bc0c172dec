/*
 * Writes an SQLite 3 file through one connection and its prepared statements, turning engine codes
 * into Status values. After Open, Execute runs whole SQL texts, while a statement is prepared
 * once, then bound and Run for each row. A statement reads its error texts from the database it
 * was prepared on, so that object must outlive its use.
 */
#include "db/sqlite3_database.h"

#include <sqlite3.h>

#include <cassert>

namespace vexmor {

Sqlite3Database::~Sqlite3Database() { Close(); }

Status Sqlite3Database::Open(const std::string& path) {
  assert(handle_ == nullptr);
  if (sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle; it holds the message, so it is read before
    // Close releases it.
    const Status failed = Status::Failure("%s", LastError().c_str());
    Close();
    return failed;
  }
  // With no journal the engine can't roll back, and a crash midway can corrupt the file.
  return Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
}

Status Sqlite3Database::Execute(const std::string& sql) {
  assert(handle_ != nullptr);
  char* message = nullptr;
  if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return Status();
  const Status failed =
      Status::Failure("%s", message != nullptr ? message : sqlite3_errmsg(handle_));
  sqlite3_free(message);
  return failed;
}

Status Sqlite3Database::Close() {
  if (handle_ == nullptr) return Status();
  // Statements are finalized by their owners before the close.
  if (sqlite3_close(handle_) != SQLITE_OK) {
    const Status failed = Status::Failure("%s", LastError().c_str());
    // A close refused because of unfinalized statements leaves the connection open; this call
    // defers its release until the last of them is finalized.
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
    return failed;
  }
  handle_ = nullptr;
  return Status();
}

std::string Sqlite3Database::LastError() const {
  return handle_ != nullptr ? sqlite3_errmsg(handle_) : "out of memory";
}

// Tells errors of the SQL or its data, such as a duplicate key, from those of the surroundings,
// such as a full disk. It judges the connection's latest call, so ask before making another.
bool Sqlite3Database::LastFailureIsStatements() const {
  const int code = handle_ != nullptr ? sqlite3_errcode(handle_) : SQLITE_NOMEM;
  return code == SQLITE_ERROR || code == SQLITE_CONSTRAINT;
}

Sqlite3Statement::~Sqlite3Statement() { sqlite3_finalize(statement_); }

Status Sqlite3Statement::Prepare(Sqlite3Database* database, const std::string& sql) {
  assert(database->handle_ != nullptr);
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  database_ = database;
  if (sqlite3_prepare_v2(database->handle_, sql.c_str(), static_cast<int>(sql.size()), &statement_,
                         nullptr) != SQLITE_OK)
    return Status::Failure("%s", database->LastError().c_str());
  return Status();
}

// Callers count parameters from 0, the engine from 1.
void Sqlite3Statement::BindNull(int index) { sqlite3_bind_null(statement_, index + 1); }

void Sqlite3Statement::BindInteger(int index, int64_t value) {
  sqlite3_bind_int64(statement_, index + 1, value);
}

void Sqlite3Statement::BindReal(int index, double value) {
  sqlite3_bind_double(statement_, index + 1, value);
}

void Sqlite3Statement::BindText(int index, std::string_view text) {
  // SQLITE_STATIC makes no copy: the bytes must stay unchanged until Run has returned.
  sqlite3_bind_text64(statement_, index + 1, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void Sqlite3Statement::BindBlob(int index, std::string_view bytes) {
  // A blob of no bytes binds a null pointer, which the engine stores as
  // NULL: a pointer into the view (or any non-null one) keeps it a blob.
  static const char kNoBytes = 0;
  sqlite3_bind_blob64(statement_, index + 1, bytes.empty() ? &kNoBytes : bytes.data(), bytes.size(),
                      SQLITE_STATIC);
}

Status Sqlite3Statement::Run() {
  const int rc = sqlite3_step(statement_);
  // Resetting after a failure too readies the statement for the next row, and the step's error
  // stays readable on the connection. Bindings survive it.
  sqlite3_reset(statement_);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return Status();
  return Status::Failure("%s", database_->LastError().c_str());
}

std::string QuotedName(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c;
    // Doubling keeps the quote inside the name: a"b becomes "a""b".
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

std::string QuotedText(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + '\'';
}

}  // namespace vexmor
