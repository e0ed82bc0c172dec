/*
 * Carries a run that writes the mining database from opening the file to the commit. Each step
 * returns a failed Status to its caller and undoes nothing itself: until Commit has succeeded,
 * leaving the object is what restores the file.
 */
#include "db/mining_update.h"

#include "base/status_line.h"
#include "db/field_catalogue.h"
#include "db/staging_file.h"
#include "file/temp_file.h"

namespace vexmor {

Status MiningUpdate::Open(const DatabaseRole& role) {
  return OpenDatabaseFile(path_, role, &database_, &created_);
}

Status MiningUpdate::ReadCatalogue(const char* status, bool* missing) {
  PrintStatus(status);
  // The catalogue reader reports its own failure, naming the file.
  const bool read =
      vexmor::ReadCatalogue(&database_, path_, *watch_, missing,
                            [this](int64_t id, const char* protocol, const char* field) {
                              keys_.Add(id, protocol, field);
                            });
  return read ? Status() : Status::Reported();
}

Status MiningUpdate::CreateStagingFiles(std::initializer_list<Staging> files) {
  VEXMOR_RETURN_IF_ERROR(FindTempDirectory(&staging_directory_));
  for (const Staging& staging : files) {
    // The first file that can't be created ends the loop; those made before it stay with the
    // caller's objects.
    if (!staging.file->Create(staging_directory_, staging.prefix))
      return Status::Failure("can't create the staging files in '%s'; '%s' left as it was",
                             staging_directory_.c_str(), path_);
  }
  return Status();
}

Status MiningUpdate::CloseStagingFiles(std::initializer_list<StagingFile*> files) {
  bool written = true;
  // Close stands left of the && so that it still runs after an earlier file has failed; the other
  // way round, the && would skip it.
  for (StagingFile* file : files) written = file->Close() && written;
  if (written) return Status();
  return Status::Failure("writing the staging files in '%s' failed; '%s' left as it was",
                         staging_directory_.c_str(), path_);
}

Status MiningUpdate::Commit() {
  // A failed commit returns before Keep, so a database that this run created is still removed.
  if (transaction_.open()) VEXMOR_RETURN_IF_ERROR(transaction_.Commit(commit_step_));
  created_.Keep();
  KeepStatusThroughInterrupts();  // a signal now comes too late to stop the run
  return Status();
}

std::string MiningUpdate::Abandon(const std::string& activity, bool interrupted) {
  return interrupted ? LeftAsItWas(activity, path_) : std::string();
}

}  // namespace vexmor
