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

#include "file/output_file.h"

namespace vexmor {

class InterruptWatch;

class ReplacedFile {
 public:
  ReplacedFile() = default;
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Reports a failure naming the file as `role` ("result file", "page")
  // and returns false. Both must outlive the object.
  bool Open(const char* path, const char* role);

  OutputFile* file() { return &file_; }

  // Closes the file and puts it in place; reports a failure and returns
  // false, leaving the old file as it was; after a signal, it reports
  // nothing and puts nothing in place. Once it succeeds, the command's
  // closing lines are written whatever signal comes (see
  // KeepStatusThroughInterrupts).
  bool Commit();

  // The exit status of a run that stopped before its file was put in place
  // (see UnfinishedStatus): `what` stopped, and `path`, the file as named,
  // was left as it was; but a pipe, FIFO, device or standard output's file
  // written straight to keeps what reached it, and the message says so.
  int Unfinished(const InterruptWatch& watch, const std::string& what, const char* path) const;

 private:
  const char* path_ = nullptr;
  const char* role_ = nullptr;
  std::string target_;     // the file renamed over: the path, its links followed
  std::string temporary_;  // empty when written straight to the path
  bool straight_ = false;  // written straight to
  bool kept_ = false;      // put in place: nothing is taken back
  bool reported_ = false;  // Commit reported its failure, naming the file
  OutputFile file_;
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_REPLACED_FILE_H_
