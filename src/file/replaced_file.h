// A file that a command writes whole (f's result file, v's page): a regular
// file (or a path with nothing there) is written under a temporary name
// beside it and renamed over it only when complete, so that a failed or
// interrupted run leaves what was there as it was; anything else (a pipe, a
// FIFO, a device) is written straight to, and so is the file that standard
// output writes to, through standard output at its place (`>> file`
// appends). A symbolic link is followed: the file it names is replaced and
// the link stays (so /dev/stdout, or a link to /proc/self/fd/1, gives its
// result to whatever standard output is).
#ifndef VEXMOR_FILE_REPLACED_FILE_H_
#define VEXMOR_FILE_REPLACED_FILE_H_

#include <string>

#include "base/command_output.h"
#include "base/status.h"
#include "file/output_file.h"

namespace vexmor {

class ReplacedFile : public CommandOutput {
 public:
  // `path` and `role`, which names the file in messages ("result file",
  // "page"), must outlive the object.
  ReplacedFile(const char* path, const char* role) : path_(path), role_(role) {}
  ~ReplacedFile() override;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  Status Open();

  const char* role() const { return role_; }

  OutputFile* file() { return &file_; }

  // Closes the file and puts it in place; a failure leaves the old file as
  // it was; after a signal, it puts nothing in place. Once it succeeds, the
  // command's closing lines are written whatever signal comes (see
  // KeepStatusThroughInterrupts).
  Status Commit() override;

  // The file, as named, was left as it was; but a pipe, FIFO, device or
  // standard output's file written straight to keeps what reached it, and
  // the line says so. A write that failed before Commit was reported naming
  // the file written (a temporary name, a descriptor): the line of a failed
  // run names the file as given.
  std::string Abandon(const std::string& activity, bool interrupted) override;

 private:
  const char* path_;
  const char* role_;
  std::string target_;     // the file renamed over: the path, its links followed
  std::string temporary_;  // empty when written straight to the path
  bool straight_ = false;  // written straight to
  bool kept_ = false;      // put in place: nothing is taken back
  bool reported_ = false;  // Commit's failure named the file
  OutputFile file_;
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_REPLACED_FILE_H_
