#include "file/appended_file.h"

#include "base/status_line.h"
#include "file/temp_file.h"

namespace vexmor {

Status AppendedFile::Open() {
  tried_ = true;
  if (!output_.OpenForAppend(path_))
    return Status::Failure("writing the %s '%s' failed", role_, path_);
  opened_ = true;
  can_cut_back_ = output_.CanRewind();
  lines_ = &output_;
  if (can_cut_back_) return Status();
  VEXMOR_RETURN_IF_ERROR(FindTempDirectory(&spool_directory_));
  // The file layer says a failure to create the spool.
  if (!spool_.CreateUnnamed(spool_directory_, "vexmor-export-")) return Status::Reported();
  lines_ = &spool_;
  return Status();
}

// The spool has no name left to report; its directory stands for it.
Status AppendedFile::LinesFailure() const {
  if (lines_ == &spool_ && !spool_.ok())
    return Status::Failure("can't use the spool file in '%s'", spool_directory_.c_str());
  return Status::Reported();
}

Status AppendedFile::Commit() {
  if (lines_ == &spool_ && !spool_.CopyTo(&output_, &delivered_)) return LinesFailure();
  if (!output_.Close()) return Status::Reported();
  KeepStatusThroughInterrupts();  // the lines are in: a signal comes too late to stop the run
  return Status();
}

// An output that cannot be cut back keeps what reached it, and the line
// says how many whole lines that is; one that can is cut back to its old
// length. The file layer's report of a failed write, seek or close names
// only the descriptor: this one names the file.
std::string AppendedFile::Abandon(const std::string& activity, bool interrupted) {
  if (!tried_) return interrupted ? LeftAsItWas(activity, path_) : std::string();
  if (!opened_ && !interrupted) return std::string();  // Open's failure said it
  const bool output_failed = !output_.ok();
  output_.Discard();
  const std::string what = activity + (interrupted ? " interrupted" : " failed");
  if (!can_cut_back_)
    return what + "; " + std::to_string(delivered_) + " whole lines delivered to '" + path_ + "'";
  if (interrupted) return what + "; '" + path_ + "' left as it was";
  if (output_failed) return std::string("writing the ") + role_ + " '" + path_ + "' failed";
  return std::string();
}

}  // namespace vexmor
