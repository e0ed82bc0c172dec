// The statements of a command that writes a database, run in one write
// transaction: rolled back when the object goes away without a successful
// Commit, so that a command that fails or is interrupted leaves the
// database as it was. Every failed statement returns a failure that names
// the file: "<step> in '<path>' failed: <engine message>" (while the command
// is being interrupted the harness says only that it stopped).
#ifndef VEXMOR_DB_WRITE_TRANSACTION_H_
#define VEXMOR_DB_WRITE_TRANSACTION_H_

#include <string>

#include "base/status.h"
#include "db/query.h"

namespace vexmor {

class InterruptWatch;

class WriteTransaction {
 public:
  // REQUIRES: `database`, `path` and `watch` outlive this object.
  WriteTransaction(Database* database, const char* path, const InterruptWatch* watch);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  Status Begin();
  // `step` names what is committed: "committing the import". After a
  // signal it commits nothing and returns Interrupted.
  Status Commit(const char* step);
  // Begun and not yet committed.
  bool open() const { return open_; }

  // Runs `sql`; `step` names it in the report of a failure.
  Status Run(const char* step, const std::string& sql);
  // Runs a CREATE statement; a table or index that is already there counts
  // as created.
  Status CreateUnlessExists(const char* sql);
  // Drops `table`; a table that is not there counts as dropped. Sets
  // *dropped, when given, to whether there was one.
  Status DropUnlessMissing(const char* table, const char* step, bool* dropped = nullptr);

  // The failure of `step` with the engine's `message`; for the statements a
  // command runs outside this object.
  Status Failed(const char* step, const std::string& message) const;

 private:
  Query query_;
  const char* path_;
  const InterruptWatch* watch_;
  bool open_ = false;
};

}  // namespace vexmor

#endif  // VEXMOR_DB_WRITE_TRANSACTION_H_
