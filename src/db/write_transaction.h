// A write transaction on a database, run through one of its queries: rolled
// back when the object goes away without a successful Commit, so that a
// command that fails or is interrupted leaves the database as it was.
#ifndef VEXMOR_DB_WRITE_TRANSACTION_H_
#define VEXMOR_DB_WRITE_TRANSACTION_H_

#include "db/query.h"

class WriteTransaction {
 public:
  // REQUIRES: `query` outlives this object (declare this after it).
  explicit WriteTransaction(Query* query) : query_(query) {}
  ~WriteTransaction() {
    if (open_) query_->Execute("ROLLBACK;");
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  // False, with the engine's message in the query's LastError, when the
  // statement fails.
  bool Begin() {
    open_ = query_->Execute("BEGIN;");
    return open_;
  }
  bool Commit() {
    if (!query_->Execute("COMMIT;")) return false;
    open_ = false;
    return true;
  }

 private:
  Query* query_;
  bool open_ = false;
};

#endif  // VEXMOR_DB_WRITE_TRANSACTION_H_
