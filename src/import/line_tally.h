// Lines of one kind in a result file, such as the lines skipped as blank:
// how many there are and the numbers of the first few, so that the import
// reports each kind once, at its end, instead of once per line.
#ifndef VEXMOR_IMPORT_LINE_TALLY_H_
#define VEXMOR_IMPORT_LINE_TALLY_H_

#include <cstddef>
#include <cstdint>

namespace vexmor {

class LineTally {
 public:
  void Add(int64_t line);
  int64_t count() const { return count_; }

  // When there are any, the warning "<count> lines of '<path>' <what>
  // (lines <numbers>): <why>", the numbers being those of the first few
  // lines, followed by ", ..." when there are more.
  void Warn(const char* path, const char* what, const char* why) const;

 private:
  static constexpr size_t kListed = 5;
  int64_t count_ = 0;
  int64_t first_[kListed] = {};
};

}  // namespace vexmor

#endif  // VEXMOR_IMPORT_LINE_TALLY_H_
