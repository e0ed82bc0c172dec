// The output of every command that writes the mining database (c, s, m):
// the file opened by its role, the catalogue read into a field key table,
// staging files in the temporary directory, one write transaction, and the
// line that ends a run that stopped. Each failure names the file; the
// database changes whole or not at all.
#ifndef VEXMOR_DB_MINING_UPDATE_H_
#define VEXMOR_DB_MINING_UPDATE_H_

#include <initializer_list>
#include <string>

#include "base/command_output.h"
#include "base/interrupt.h"
#include "db/database.h"
#include "db/database_file.h"
#include "db/field_key_table.h"
#include "db/write_transaction.h"

namespace vexmor {

class StagingFile;

class MiningUpdate : public CommandOutput {
 public:
  // `path` and `watch` must outlive the object.
  MiningUpdate(const char* path, const InterruptWatch* watch) : path_(path), watch_(watch) {}
  MiningUpdate(const MiningUpdate&) = delete;
  MiningUpdate& operator=(const MiningUpdate&) = delete;

  // Opens the mining database as `role` (see OpenDatabaseFile); a file the
  // open creates is removed again unless Commit succeeds.
  Status Open(const DatabaseRole& role);

  // Reads the catalogue into keys(), then prints `status` (null prints
  // nothing). A database without one is refused, unless `missing` is given:
  // then *missing is set and the table stays empty.
  Status ReadCatalogue(const char* status, bool* missing = nullptr);

  // A staging file and the prefix of its name.
  struct Staging {
    StagingFile* file;
    const char* prefix;
  };
  // Creates the files in the temporary directory.
  Status CreateStagingFiles(std::initializer_list<Staging> files);
  // Closes every one of the files, so that each reports its own failure
  // before the summary line.
  Status CloseStagingFiles(std::initializer_list<StagingFile*> files);

  // Names the commit in the report of its failure: "committing the import".
  void set_commit_step(const char* step) { commit_step_ = step; }

  // Commits the write transaction, when one was begun (c runs its own), and
  // keeps a database the open created. Once it is committed, the run is a
  // success whatever signal comes: its closing status lines are written
  // even after one.
  Status Commit() override;

  // The transaction is rolled back, and a database the open created
  // removed, as the object goes away.
  std::string Abandon(const std::string& activity, bool interrupted) override;

  const char* path() const { return path_; }
  const InterruptWatch& watch() const { return *watch_; }
  Database* database() { return &database_; }
  WriteTransaction* transaction() { return &transaction_; }
  FieldKeyTable* keys() { return &keys_; }
  const std::string& staging_directory() const { return staging_directory_; }

 private:
  const char* path_;
  // The harness's, from the start and until the transaction is rolled back
  // and a new database removed: an early signal stops the run too, and a
  // late one cannot cut the clean-up short.
  const InterruptWatch* watch_;
  const char* commit_step_ = "committing";
  NewDatabaseFile created_;  // before database_: removed after it closes
  Database database_{""};
  WriteTransaction transaction_{&database_, path_, watch_};
  FieldKeyTable keys_;
  std::string staging_directory_;
};

}  // namespace vexmor

#endif  // VEXMOR_DB_MINING_UPDATE_H_
