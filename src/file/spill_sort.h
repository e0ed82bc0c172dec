// Records of a key and a payload, both bytes, sorted by key in bounded
// memory: held in a buffer until it fills, each full buffer sorted and
// written to a spill file as a run, and the runs merged as they are read
// back, at most kFanIn at a time (more runs are first merged in groups into
// longer ones, at the file's end). Keys compare as bytes, a key before every
// longer key it begins; records of equal keys come back in the order they
// were added. The memory is the buffer and kFanIn read buffers, however many
// records there are (and one payload, however large).
#ifndef VEXMOR_FILE_SPILL_SORT_H_
#define VEXMOR_FILE_SPILL_SORT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "file/spill_file.h"

namespace vexmor {

class SpillSort {
 public:
  static constexpr size_t kFanIn = 64;

  // `what` and `prefix` name the spill file (see SpillFile); the buffer
  // holds `buffer_bytes` of records at most.
  SpillSort(const char* what, const char* prefix, size_t buffer_bytes = 4 << 20);
  ~SpillSort();
  SpillSort(const SpillSort&) = delete;
  SpillSort& operator=(const SpillSort&) = delete;

  // Starts an empty sort whose runs go to a spill file in `directory`.
  Status Start(const std::string& directory);

  // Adds a record. REQUIRES: Start succeeded, and Finish was not called
  // since.
  Status Add(std::string_view key, std::string_view payload);

  // Ends the adding; the records can then be read in order with Next.
  // `interrupted` is polled as the merges in groups go; Interrupted() when
  // it said so.
  Status Finish(bool (*interrupted)());

  // Sets *key and *payload to the next record, valid until the next call;
  // false after the last one, and on a failure (status()).
  bool Next(std::string_view* key, std::string_view* payload);
  const Status& status() const { return status_; }

  uint64_t records() const { return records_; }

 private:
  struct Run {
    uint64_t begin;
    uint64_t end;
  };
  class Cursor;

  void SortBuffer();                         // by key, equal keys in the order added
  bool Later(uint32_t a, uint32_t b) const;  // cursor a's record after cursor b's
  Status WriteRun();
  Status MergeGroup(size_t first, size_t end, bool (*interrupted)(), Run* merged);
  Status OpenCursors(size_t first, size_t end);
  bool Pop(std::string_view* key, std::string_view* payload);
  bool NextHeld(std::string_view* key, std::string_view* payload);

  size_t buffer_bytes_;
  SpillFile file_;
  std::vector<char> buffer_;       // records: key size, payload size, key, payload
  std::vector<uint32_t> offsets_;  // each record's place in buffer_
  std::vector<Run> runs_;
  std::vector<std::unique_ptr<Cursor>> cursors_;
  std::vector<uint32_t> heap_;  // cursors by their record, smallest on top
  std::string payload_;         // the payload handed out, when its cursor holds none
  int32_t popped_ = -1;         // the cursor whose record Next handed out
  size_t held_next_ = 0;        // with no run written: the next record of the buffer
  uint64_t records_ = 0;
  bool finished_ = false;
  Status status_;
};

}  // namespace vexmor

#endif  // VEXMOR_FILE_SPILL_SORT_H_
