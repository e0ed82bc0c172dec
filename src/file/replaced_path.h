// A file or a folder that a command builds whole (x's SQLite 3 file and CSV
// folder): made under a temporary name beside its path, its links followed,
// and put in place only when complete, so that a failed or interrupted run
// leaves what was there as it was. Unlike ReplacedFile, whose bytes go
// through an OutputFile, the content is written by someone else (an engine,
// a writer per file) at temporary().
#ifndef VEXMOR_FILE_REPLACED_PATH_H_
#define VEXMOR_FILE_REPLACED_PATH_H_

#include <string>

#include "base/command_output.h"
#include "base/status.h"

namespace vexmor {

// The name at the end of the chain of links from `path` (`path` itself
// when it is no link), each link's text taken from the link's own
// directory when relative. A path that names no file (`exists` false) may
// end at a name with nothing there yet, which the result then takes. False
// when the chain loops or cannot be read, or ends at nothing although the
// path names a file (a deleted file behind /proc/self/fd).
bool FinalName(const char* path, bool exists, std::string* target);

class ReplacedPath : public CommandOutput {
 public:
  enum class Kind { kFile, kFolder };

  ReplacedPath() = default;
  // Removes the temporary file, or the temporary folder and the files in
  // it, unless Commit put it in place.
  ~ReplacedPath() override;
  ReplacedPath(const ReplacedPath&) = delete;
  ReplacedPath& operator=(const ReplacedPath&) = delete;

  // Makes the empty temporary file or folder beside the file or folder
  // that `path` names (or will name), with the mode of the one there or the
  // mode a new one gets. `role` names it in failures ("SQLite 3 file").
  Status Open(const char* path, Kind kind, const char* role);

  // Where the content goes until Commit.
  const std::string& temporary() const { return temporary_; }

  // Syncs a file (a folder's files are synced by their writer) and puts it
  // in place: renamed over the old file, or exchanged with the old folder,
  // which is then removed. Interrupted when a signal came first, leaving the
  // old one as it was.
  Status Commit() override;

  // The old file or folder is left as it was; the temporary one goes with
  // the object. REQUIRES: Open succeeded.
  std::string Abandon(const std::string& activity, bool interrupted) override;

 private:
  Status PutFolderInPlace();

  const char* path_ = nullptr;
  const char* role_ = nullptr;
  Kind kind_ = Kind::kFile;
  std::string target_;     // the path renamed over, its links followed
  std::string temporary_;  // empty once put in place
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_REPLACED_PATH_H_
