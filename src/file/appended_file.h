// A file that a command appends lines to (e's transaction file): a file
// that can be cut back takes the lines as they come and is cut back to its
// old length when the run stops; anything else (a pipe, a device) gets them
// through an unnamed spool once they are all written, so that a layout that
// sends lines back costs no second pass and the output gets each line once,
// and keeps what reached it.
#ifndef VEXMOR_FILE_APPENDED_FILE_H_
#define VEXMOR_FILE_APPENDED_FILE_H_

#include <cstdint>
#include <string>

#include "base/command_output.h"
#include "base/status.h"
#include "file/output_file.h"

namespace vexmor {

class AppendedFile : public CommandOutput {
 public:
  // `path` and `role` ("transaction file") must outlive the object.
  AppendedFile(const char* path, const char* role) : path_(path), role_(role) {}
  AppendedFile(const AppendedFile&) = delete;
  AppendedFile& operator=(const AppendedFile&) = delete;

  Status Open();

  const char* role() const { return role_; }
  // A regular file, cut back to its old length when the run stops.
  // REQUIRES: Open succeeded.
  bool can_cut_back() const { return can_cut_back_; }

  // Where the lines go: the file, or the spool. REQUIRES: Open succeeded.
  OutputFile* lines() { return lines_; }
  // Drops every line written since Open, to write them again.
  bool Rewind() { return lines_->Rewind(); }
  // The file's length when opened; 0 or less when it was empty or new.
  int64_t old_length() const { return output_.old_length(); }

  // What a failure of the lines' file (the spool, which has no name) needs
  // said; reported otherwise, by the file layer or Abandon.
  Status LinesFailure() const;

  Status Commit() override;
  std::string Abandon(const std::string& activity, bool interrupted) override;

 private:
  const char* path_;
  const char* role_;
  bool tried_ = false;         // Open was called
  bool opened_ = false;        // and opened the file
  bool can_cut_back_ = false;  // a regular file, cut back when the run stops
  OutputFile output_;
  OutputFile spool_;
  OutputFile* lines_ = nullptr;
  std::string spool_directory_;
  int64_t delivered_ = 0;  // whole lines copied from the spool to the file
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_APPENDED_FILE_H_
