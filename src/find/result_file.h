// The result file that command f writes: a regular file (or a path with
// nothing there) is written under a temporary name beside it and renamed
// over it only when complete, so that a failed or interrupted run leaves
// what was there as it was; anything else (a pipe, a FIFO, a device) is
// written straight to.
#ifndef VEXMOR_FIND_RESULT_FILE_H_
#define VEXMOR_FIND_RESULT_FILE_H_

#include <string>

#include "file/output_file.h"

namespace vexmor {

class ResultFile {
 public:
  ResultFile() = default;
  ~ResultFile();
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;

  // Reports a failure naming the file and returns false.
  bool Open(const char* path);

  OutputFile* file() { return &file_; }

  // Closes the file and puts it in place; reports a failure and returns
  // false, leaving the old file as it was.
  bool Commit();

 private:
  const char* path_ = nullptr;
  std::string temporary_;  // empty when written straight to the path
  OutputFile file_;
};

}  // namespace vexmor

#endif  // VEXMOR_FIND_RESULT_FILE_H_
