#include "db/mining_update.h"

#include "base/log.h"
#include "base/status_line.h"
#include "db/field_catalogue.h"
#include "db/staging_file.h"
#include "file/temp_file.h"

namespace vexmor {

bool MiningUpdate::Open(const DatabaseRole& role) {
  MoveStatusOffFile(path_);  // standard output sent to the database
  return OpenDatabaseFile(path_, role, &database_, &created_);
}

bool MiningUpdate::ReadCatalogue(const char* status, bool* missing) {
  PrintStatus(status);
  return vexmor::ReadCatalogue(&database_, path_, watch_, missing,
                               [this](int64_t id, const char* protocol, const char* field) {
                                 keys_.Add(id, protocol, field);
                               });
}

bool MiningUpdate::CreateStagingFiles(std::initializer_list<Staging> files) {
  if (!FindTempDirectory(&staging_directory_)) return false;
  for (const Staging& staging : files) {
    if (staging.file->Create(staging_directory_, staging.prefix)) continue;
    LogError("can't create the staging files in '%s'; '%s' left as it was",
             staging_directory_.c_str(), path_);
    return false;
  }
  return true;
}

bool MiningUpdate::CloseStagingFiles(std::initializer_list<StagingFile*> files) {
  bool written = true;
  for (StagingFile* file : files) written = file->Close() && written;
  if (written) return true;
  LogError("writing the staging files in '%s' failed; '%s' left as it was",
           staging_directory_.c_str(), path_);
  return false;
}

bool MiningUpdate::Commit(const char* step) {
  if (!transaction_.Commit(step)) return false;
  created_.Keep();
  KeepStatusThroughInterrupts();  // a signal now comes too late to stop the run
  return true;
}

}  // namespace vexmor
