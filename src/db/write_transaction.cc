/*
 * Runs a command's SQL through one Query between BEGIN and COMMIT and reports failures as a
 * Status. The open_ flag links the calls: a successful Begin sets it, a successful Commit clears
 * it, and the destructor rolls back while it is set.
 */
#include "db/write_transaction.h"

#include "base/interrupt.h"
#include "db/database.h"

namespace vexmor {

WriteTransaction::WriteTransaction(Database* database, const char* path,
                                   const InterruptWatch* watch)
    : query_(database), path_(path), watch_(watch) {}

WriteTransaction::~WriteTransaction() {
  if (open_) query_.Execute("ROLLBACK;");
}

Status WriteTransaction::Begin() {
  open_ = query_.Execute("BEGIN;");
  return open_ ? Status() : Failed("starting a transaction", query_.LastError());
}

Status WriteTransaction::Commit(const char* step) {
  // The engine polls the flag only every so many instructions: a signal
  // during the last statements, when they are short, is heard here.
  if (watch_->Interrupted()) return Status::Interrupted();
  // An interrupt or a failed COMMIT leaves open_ true, so the destructor still rolls back.
  if (!query_.Execute("COMMIT;")) return Failed(step, query_.LastError());
  open_ = false;
  return Status();
}

Status WriteTransaction::Run(const char* step, const std::string& sql) {
  // Passing the SQL as an argument of "%s" keeps a '%' inside it from being read as a format
  // directive.
  return query_.Execute("%s", sql.c_str()) ? Status() : Failed(step, query_.LastError());
}

Status WriteTransaction::CreateUnlessExists(const char* sql) {
  if (query_.Execute("%s", sql) || SaysAlreadyExists(query_.LastError())) return Status();
  return Failed(sql, query_.LastError());
}

Status WriteTransaction::DropUnlessMissing(const char* table, const char* step, bool* dropped) {
  const bool done = query_.Execute("DROP TABLE %s;", table);
  // Also false when the drop failed for another reason, so check the Status first.
  if (dropped != nullptr) *dropped = done;
  if (done || SaysNoSuchTable(query_.LastError())) return Status();
  return Failed(step, query_.LastError());
}

Status WriteTransaction::Failed(const char* step, const std::string& message) const {
  return Status::Failure("%s in '%s' failed: %s", step, path_, message.c_str());
}

}  // namespace vexmor
