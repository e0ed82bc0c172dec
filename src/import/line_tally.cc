/*
 * Counts lines of one kind but keeps the numbers of the first five at most, from which Warn builds
 * a single warning.
 */
#include "import/line_tally.h"

#include <cinttypes>
#include <string>

#include "base/log.h"

namespace vexmor {

void LineTally::Add(int64_t line) {
  if (static_cast<uint64_t>(count_) < kListed) first_[count_] = line;
  ++count_;
}

void LineTally::Warn(const char* path, const char* what, const char* why) const {
  if (count_ == 0) return;
  std::string numbers;
  for (size_t i = 0; i < kListed && static_cast<int64_t>(i) < count_; ++i) {
    if (i > 0) numbers += ", ";
    numbers += std::to_string(first_[i]);
  }
  // Seven lines show five numbers and then the dots; exactly five show no dots.
  if (count_ > static_cast<int64_t>(kListed)) numbers += ", ...";
  const char* lines = count_ == 1 ? "line" : "lines";
  LogWarning("%" PRId64 " %s of '%s' %s (%s %s): %s", count_, lines, path, what, lines,
             numbers.c_str(), why);
}

}  // namespace vexmor
